#pragma once
// A report layout as data: the page, and numbered sections of positioned items. Section
// numbers count from 1 in the order of `sections`, header and footer included (a layout whose
// first section is its page header prints its details as sections 2, 3, ...).
//
// How a layout is printed (runtime/reports/report.h):
// - Lines and columns of items count from 1 within their section. A section is `height` lines
//   high, or as high as its items reach if that is more, and at least one line: a section
//   without items prints one empty line.
// - Text beyond the page width is not printed.
// - A field is printed through its picture ("@n5", "@d2", ...), or as stored when the picture
//   is empty (STRING fields only), in `width` columns: longer values are cut.
// - A text block prints a STRING field or memo in `lines` lines of `columns` characters. Only
//   the first lines*columns characters of the text are considered (780 for 10 x 78); they are
//   word-wrapped at blanks, a word longer than a line is cut at the line's end and goes on in
//   the next line, and a line break in the text starts a new line. What does not fit in the
//   block's lines is not printed.
// - Control characters in data print as blanks, so data never drives the printer; the only
//   printer control is a FormFeed item, which ends the page there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/field.h"

namespace zeb {

enum class ItemKind { Text, Field, TextBlock, FormFeed };

struct ReportItem {
    ItemKind kind = ItemKind::Text;
    int line = 1;
    int column = 1;
    std::string text;     // Text: the text printed
    FieldRef field;       // Field, TextBlock: the bound variable, read when the section prints
    std::string picture;  // Field: "" = as stored
    int width = 0;        // Field: printed columns (0 = the picture's width, or the field size)
    int lines = 0;        // TextBlock: lines of the block
    int columns = 0;      // TextBlock: characters per line
};

enum class SectionRole {
    Detail,  // printed when the program asks for it by number
    Header,  // printed by itself at the top of every page
    Footer,  // printed by itself at the bottom of every page, the last one included
};

struct ReportSection {
    SectionRole role = SectionRole::Detail;
    int height = 0;
    std::vector<ReportItem> items;
};

struct ReportLayout {
    int pageLength = 59;  // lines per page, header and footer included
    int pageWidth = 80;   // printed columns
    std::vector<ReportSection> sections;  // at most one Header and one Footer
};

// Items.
ReportItem textItem(int line, int column, std::string text);
ReportItem fieldItem(int line, int column, FieldRef field, std::string picture = {}, int width = 0);
ReportItem textBlockItem(int line, int column, FieldRef text, int lines, int columns);
ReportItem formFeedItem(int line, int column);

}  // namespace zeb

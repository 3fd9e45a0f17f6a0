#include "commands/export_formats.h"
#include "commands/project_dictionary_load.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

// Text that Markdown shows as it is, inside a table cell or after a label: the characters that
// would start emphasis, code, links or HTML, or end a cell, are escaped; a line break becomes
// <br> so that a memo stays in its cell.
void appendEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': case '|': case '*': case '_': case '`': case '[': case ']': case '<': case '>':
            case '#': case '~': case '&':
                out += '\\';
                out += c;
                break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "<br>";
                break;
            case '\n':
                out += "<br>";
                break;
            default:
                out += c;
        }
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

void row(std::string& out, std::initializer_list<std::string_view> cells) {
    out += '|';
    for (std::string_view cell : cells) {
        out += ' ';
        appendEscaped(out, cell);
        out += " |";
    }
    out += '\n';
}

void detail(std::string& out, std::string_view label, std::string_view value) {
    if (value.empty()) return;
    out += "- **";
    out += label;
    out += ":** ";
    appendEscaped(out, value);
    out += '\n';
}

// A heading `title`, then a table of `items` (`heading` holds its heading and alignment rows;
// `writeRow` adds one row), or a line saying there are none.
template <class Item, class WriteRow>
void table(std::string& out, std::string_view title, const std::vector<Item>& items, std::string_view heading,
           WriteRow writeRow) {
    out += "\n### ";
    out += title;
    out += "\n\n";
    if (items.empty()) {
        out += "No " + lower(title) + ".\n";
        return;
    }
    out += heading;
    for (const Item& item : items) writeRow(item);
}

void structureSection(std::string& out, const model::DictionaryStructure& s) {
    out += "\n## ";
    out += s.name.empty() ? std::string("(no name)") : escaped(s.name);
    out += "\n\n";
    detail(out, "Description", s.description);
    detail(out, "Category", s.category);
    detail(out, "Active", s.status ? "yes" : "no");
    detail(out, "Narrative", s.narrative);

    table(out, "Elements", s.elements,
          "| Element | Description | Data type | Format | Length | Column | Used | Use | Rules | Comments |\n"
          "|---|---|---|---|---:|---:|---|---|---|---|\n",
          [&](const model::DictionaryElement& e) {
              row(out, {e.name, e.description, e.dataType, e.format, formatNumber(e.length), formatNumber(e.column),
                        e.fieldUsed ? "yes" : "no", e.use, e.rules, e.comments});
          });
    table(out, "Keys", s.keys,
          "| Key | Description | Element | Order | Type | Comments |\n"
          "|---|---|---|---|---|---|\n",
          [&](const model::DictionaryKey& k) { row(out, {k.name, k.description, k.element, k.order, k.type, k.comments}); });
}

}  // namespace

std::string exportMarkdown(const model::ProjectDictionary& d) {
    std::string out = "# Project " + formatNumber(d.number) + ": " + escaped(d.name) + "\n";
    if (d.structures.empty()) out += "\nNo structures.\n";
    for (const model::DictionaryStructure& s : d.structures) structureSection(out, s);
    return out;
}

}  // namespace zeb::commands

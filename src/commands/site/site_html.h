#pragma once
// The pieces every page of the documentation site is made of: escaped text, page frames with
// the search box, tables with header cells, and the file names of the pages. Everything that
// came from the dictionary or a database passes through htmlText before it is written, so no
// name can add markup, a script or a link of its own.
#include <string>
#include <string_view>
#include <vector>

namespace zeb::commands::site {

// Text for an element's content or a double-quoted attribute: & < > " ' as entities, control
// characters (but line breaks) as blanks.
std::string htmlText(std::string_view text);

// A multi-line text (a narrative, a memo) as paragraphs of escaped text, line breaks kept.
std::string htmlParagraphs(std::string_view text);

// The file name of a structure's page within its project's folder: the name itself where it is
// made of ASCII letters, digits, '-' and '_' and no other structure of the project has it but
// for case; otherwise what is left of it followed by a short hash of the whole name, so that the
// name is stable from one run to the next and two structures never share a page.
std::string structurePageName(std::string_view name, const std::vector<std::string>& allNames);

struct PageFrame {
    std::string title;      // the page's <title> and <h1>
    std::string root;       // the way back to the site's top folder: "" or "../"
    std::vector<std::pair<std::string, std::string>> trail;  // links above the heading: {href, text}
};

// A whole page: head with the style sheet, the trail, the search box, `body` inside <main>,
// the search script at the end.
std::string page(const PageFrame& frame, const std::string& body);

// A table with a caption, header cells and rows of cells already made of HTML.
struct HtmlTable {
    std::string caption;
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
};
std::string htmlTable(const HtmlTable& table);

std::string link(std::string_view href, std::string_view text);  // text is escaped here

}  // namespace zeb::commands::site

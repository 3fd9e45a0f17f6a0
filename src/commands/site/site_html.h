#pragma once
// The pieces every page of the documentation site is made of: escaped text, page frames with
// the search box, tables with header cells, and the file names of the pages. Everything that
// came from the dictionary or a database passes through htmlText before it is written, so no
// name can add markup, a script or a link of its own.
#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zeb::commands::site {

// Text for an element's content or a double-quoted attribute: & < > " ' as entities, control
// characters (but line breaks) as blanks. appendHtml adds it to `out`.
void appendHtml(std::string& out, std::string_view text);
std::string htmlText(std::string_view text);

// A multi-line text (a narrative, a memo) as paragraphs of escaped text, line breaks kept.
std::string htmlParagraphs(std::string_view text);

// The file names of the pages of a project's structures (`names`, in order) within its folder:
// a name itself where it is made of ASCII letters, digits, '-' and '_' and no other structure
// of the project has it but for case; otherwise what is left of it followed by a short hash of
// the whole name, so that a page keeps its name from one run to the next and two structures
// never share a page.
std::vector<std::string> structurePageNames(const std::vector<std::string>& names);

struct PageFrame {
    std::string title;      // the page's <title> and <h1>
    std::string root;       // the way back to the site's top folder: "" or "../"
    std::vector<std::pair<std::string, std::string>> trail;  // links above the heading: {href, text}
};

// A whole page: head with the style sheet, the trail, the search box, `body` inside <main>,
// the search script at the end.
std::string page(const PageFrame& frame, const std::string& body);

// A table with a caption and header cells, written row by row straight into a page: the first
// cell of each row is the row's header cell.
class HtmlTable {
public:
    HtmlTable(std::string& out, std::string_view caption, std::initializer_list<std::string_view> headings);
    HtmlTable& text(std::string_view text);   // a cell of text, escaped here
    HtmlTable& html(std::string_view html);   // a cell of HTML made already
    HtmlTable& link(std::string_view href, std::string_view text);
    void endRow();
    void end();                                // after the last row

private:
    HtmlTable& cell(bool open);
    std::string& out_;
    std::size_t cells_ = 0;  // in the current row
};

std::string link(std::string_view href, std::string_view text);  // text is escaped here

}  // namespace zeb::commands::site

#include "runtime/reports/text_block.h"

#include <algorithm>

#include "runtime/text/strings.h"
#include "runtime/text/word_wrap.h"

namespace zeb {

namespace {

void skipBlanks(std::string_view& text) {
    const auto first = text.find_first_not_of(' ');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
}

// A search for the one character rather than find_first_of("\r\n"), which asks memchr about
// the two line-break characters for every character of the text.
std::size_t findLineBreak(std::string_view text) {
    const auto found = std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
    return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// Greedy word wrap of one paragraph; a word longer than a line is cut at the line's end.
void wrapParagraph(std::string_view paragraph, std::size_t columns, std::size_t lines, std::vector<std::string_view>& out) {
    paragraph = clip(paragraph);
    if (paragraph.empty()) {
        out.emplace_back();
        return;
    }
    while (!paragraph.empty() && out.size() < lines) {
        if (paragraph.size() <= columns) {
            out.emplace_back(paragraph);
            return;
        }
        const std::size_t cut = wrapCut(paragraph, columns);
        out.emplace_back(clip(paragraph.substr(0, cut)));
        paragraph.remove_prefix(cut);
        skipBlanks(paragraph);
    }
}

}  // namespace

const std::vector<std::string_view>& TextBlockWrapper::wrap(std::string_view text, std::size_t lines, std::size_t columns) {
    rows_.clear();
    if (lines == 0 || columns == 0) return rows_;
    text = text.substr(0, std::min(text.size(), lines * columns));
    text = clip(text);
    // Controls become blanks once for the whole text; the line breaks stay to split it.
    printable_.assign(text);
    // A choice without branches, which the compiler turns into a loop over many characters at
    // a time: every record's text passes here.
    for (char& c : printable_) c = c == '\r' || c == '\n' ? c : printableChar(c);
    std::string_view rest = printable_;
    while (rows_.size() < lines) {
        const auto lineBreak = findLineBreak(rest);
        wrapParagraph(rest.substr(0, lineBreak), columns, lines, rows_);
        if (lineBreak == std::string_view::npos) break;
        const bool crlf = rest[lineBreak] == '\r' && lineBreak + 1 < rest.size() && rest[lineBreak + 1] == '\n';
        rest.remove_prefix(lineBreak + (crlf ? 2 : 1));
    }
    if (rows_.size() == 1 && rows_.front().empty()) rows_.clear();
    return rows_;
}

std::vector<std::string> wrapTextBlock(std::string_view text, std::size_t lines, std::size_t columns) {
    TextBlockWrapper wrapper;
    const auto& rows = wrapper.wrap(text, lines, columns);
    return {rows.begin(), rows.end()};
}

}  // namespace zeb

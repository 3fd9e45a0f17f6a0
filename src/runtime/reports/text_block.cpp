#include "runtime/reports/text_block.h"

#include <algorithm>

#include "runtime/text/strings.h"

namespace zeb {

std::string printable(std::string_view text) {
    std::string out{text};
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = ' ';
    }
    return out;
}

namespace {

void skipBlanks(std::string_view& text) {
    const auto first = text.find_first_not_of(' ');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
}

// Greedy word wrap of one paragraph; a word longer than a line is cut at the line's end.
void wrapParagraph(std::string_view paragraph, std::size_t columns, std::size_t lines, std::vector<std::string>& out) {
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
        std::size_t cut = columns;
        if (paragraph[columns] != ' ') {
            const auto blank = paragraph.substr(0, columns).find_last_of(' ');
            if (blank != std::string_view::npos && blank > 0) cut = blank;
        }
        out.emplace_back(clip(paragraph.substr(0, cut)));
        paragraph.remove_prefix(cut);
        skipBlanks(paragraph);
    }
}

}  // namespace

std::vector<std::string> wrapTextBlock(std::string_view text, std::size_t lines, std::size_t columns) {
    std::vector<std::string> out;
    if (lines == 0 || columns == 0) return out;
    text = text.substr(0, std::min(text.size(), lines * columns));
    text = clip(text);
    while (out.size() < lines) {
        const auto lineBreak = text.find_first_of("\r\n");
        std::string_view paragraph = text.substr(0, lineBreak);
        wrapParagraph(printable(paragraph), columns, lines, out);
        if (lineBreak == std::string_view::npos) break;
        const bool crlf = text[lineBreak] == '\r' && lineBreak + 1 < text.size() && text[lineBreak + 1] == '\n';
        text.remove_prefix(lineBreak + (crlf ? 2 : 1));
    }
    if (out.size() == 1 && out.front().empty()) out.clear();
    return out;
}

}  // namespace zeb

#pragma once
// Laying out a text in a block of lines: the rules are those of report_layout.h.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Control characters become blanks (line breaks in text blocks start new lines instead):
// data never drives the printer.
inline char printableChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f ? ' ' : c;
}

// At most `lines` lines of at most `columns` characters each, without trailing blanks.
std::vector<std::string> wrapTextBlock(std::string_view text, std::size_t lines, std::size_t columns);

// The same wrapping for a report that wraps a text block for every record: it keeps its
// buffers from one text to the next, so wrapping allocates nothing once they have grown.
class TextBlockWrapper {
public:
    // The lines, as views valid until the next wrap().
    const std::vector<std::string_view>& wrap(std::string_view text, std::size_t lines, std::size_t columns);
    // Where a line of the last wrap() starts in its text.
    std::size_t offsetOf(std::string_view row) const {
        return row.empty() ? 0 : static_cast<std::size_t>(row.data() - printable_.data());
    }

private:
    std::string printable_;
    std::vector<std::string_view> rows_;
};

}  // namespace zeb

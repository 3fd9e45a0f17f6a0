#pragma once
// The one rule by which text wraps at blanks, on the screen (text boxes) and in reports (text
// blocks): a line of a paragraph longer than `columns` ends before the last blank that leaves
// its words whole; a word longer than a line is cut at the line's end. The blanks at the cut
// belong to neither line's text.
#include <cstddef>
#include <string_view>

namespace zeb {

// How many characters of `paragraph` (longer than `columns`) the line takes.
inline std::size_t wrapCut(std::string_view paragraph, std::size_t columns) {
    if (paragraph[columns] != ' ') {
        const auto blank = paragraph.substr(0, columns).find_last_of(' ');
        if (blank != std::string_view::npos && blank > 0) return blank;
    }
    return columns;
}

}  // namespace zeb

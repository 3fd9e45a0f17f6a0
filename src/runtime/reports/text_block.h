#pragma once
// Laying out a text in a block of lines: the rules are those of report_layout.h.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Control characters other than line breaks become blanks: data never drives the printer.
std::string printable(std::string_view text);

// At most `lines` lines of at most `columns` characters each, without trailing blanks.
std::vector<std::string> wrapTextBlock(std::string_view text, std::size_t lines, std::size_t columns);

}  // namespace zeb

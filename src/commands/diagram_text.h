#pragma once
// Text as the diagram formats (DBML, Mermaid) write it.
#include <string>
#include <string_view>

namespace zeb::commands {

bool isAsciiLetter(char c);
bool isAsciiDigit(char c);

// A name both formats take without quotes: an ASCII letter or underscore, then letters, digits
// and underscores.
bool isPlainIdentifier(std::string_view name);

// Line breaks become blanks, since a diagram's note or comment is one line; other characters a
// terminal acts upon are written out (printable()).
std::string oneLine(std::string_view text);

}  // namespace zeb::commands

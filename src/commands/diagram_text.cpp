/*
 * Tests characters and names against fixed ASCII ranges, independent of the locale, and flattens
 * text to a single line.
 */
#include "commands/diagram_text.h"

#include "runtime/text/printable.h"

namespace zeb::commands {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || !(isAsciiLetter(name.front()) || name.front() == '_')) return false;
    for (const char c : name)
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == '_')) return false;
    return true;
}

std::string oneLine(std::string_view text) {
    std::string out;
    // Each break character is replaced singly, so a CR LF pair leaves two blanks.
    for (const char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
    return printable(out);
}

}  // namespace zeb::commands

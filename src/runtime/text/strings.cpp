/*
 * Blank and case helpers that work byte by byte, with the space as the only blank, so tabs and
 * line ends count as text. Trimming narrows a view into the caller's bytes and lives no longer
 * than they do. Padding and case changes build new strings.
 */
#include "runtime/text/strings.h"

namespace zeb {
namespace {

std::string_view trimLeading(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // substr(npos) would throw, so an all-blank text gives an empty view.
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view trim(std::string_view text) { return clip(trimLeading(text)); }

std::string centre(std::string_view text, std::size_t width) {
    const std::string_view core = trim(text);
    if (core.size() >= width) return std::string{core.substr(0, width)};
    // Width 8 and a core of 3 give left = 2, leaving 3 blanks on the right.
    const std::size_t left = (width - core.size()) / 2;
    std::string out(width, ' ');
    out.replace(left, core.size(), core);
    return out;
}

std::string leftJustify(std::string_view text) { return fit(trimLeading(text), text.size()); }

std::string fit(std::string_view text, std::size_t width) {
    std::string out{text.substr(0, width)};
    out.resize(width, ' ');
    return out;
}

std::string upper(std::string_view text) {
    std::string out{text};
    for (char& c : out) c = asciiUpper(c);
    return out;
}

std::string lower(std::string_view text) {
    std::string out{text};
    for (char& c : out) c = asciiLower(c);
    return out;
}

bool beginsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // Keeps text[i] in range below; an empty prefix matches every text.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (asciiLower(text[i]) != asciiLower(prefix[i])) return false;
    return true;
}

bool isNumeric(std::string_view text) {
    std::string_view t = clip(trimLeading(text));
    // Drops one sign only: in "+-5" the loop meets the "-" and refuses it.
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (char c : t) {
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // False for a lone sign or point, which pass the loop.
    return digit;
}

}  // namespace zeb

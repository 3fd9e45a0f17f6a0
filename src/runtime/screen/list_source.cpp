/*
 * Defaults for a line source that cannot shift, with a linear prefix search over count() and
 * line() that ignores ASCII case and leading blanks.
 */
#include "runtime/screen/list_source.h"


namespace zeb {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int ListSource::shift(int) { return 0; }

int ListSource::locate(std::string_view prefix, int first) {
    if (prefix.empty()) return 0;
    const int n = count();
    for (int i = first < 1 ? 1 : first; i <= n; ++i) {
        const std::string text = line(i);
        std::size_t at = text.find_first_not_of(' ');
        // This length test keeps text[at + k] in range below; "ab" finds "  Abc" but never "  a".
        if (at == std::string::npos || text.size() - at < prefix.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < prefix.size() && same; ++k)
            same = asciiLower(text[at + k]) == asciiLower(prefix[k]);
        if (same) return i;
    }
    return 0;
}

}  // namespace zeb

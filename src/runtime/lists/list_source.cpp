/*
 * Fallbacks for a source holding all its lines: shifting moves nothing, and locating scans forward
 * from `first`.
 */
#include "runtime/lists/list_source.h"

#include "runtime/text/strings.h"

namespace zeb {
int ListSource::shift(int) { return 0; }

int ListSource::locate(std::string_view prefix, int first) {
    if (prefix.empty()) return 0;
    const int n = count();
    for (int i = first < 1 ? 1 : first; i <= n; ++i) {
        const std::string text = line(i);
        const std::size_t at = text.find_first_not_of(' ');
        // A blank or empty line gives npos, for which substr would throw, so it is skipped first.
        if (at != std::string::npos && beginsWithIgnoringCase(std::string_view(text).substr(at), prefix)) return i;
    }
    return 0;
}

}  // namespace zeb

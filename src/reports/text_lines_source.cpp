#include "reports/text_lines_source.h"

#include <limits>

#include "runtime/core/cp437.h"

int TextLinesSource::count() {
    const std::size_t n = lines_.count();
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(n);
}

std::string TextLinesSource::line(int n) {
    if (n < 1) return {};
    const auto text = lines_.line(static_cast<std::size_t>(n - 1));
    return text ? zeb::cp437::fromUtf8(*text) : std::string{};
}

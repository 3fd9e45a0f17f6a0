#include "reports/text_lines_source.h"

#include <limits>

#include "runtime/core/cp437.h"

int TextLinesSource::count() {
    const std::size_t n = index_.count();
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(n);
}

std::string TextLinesSource::line(int n) {
    if (n < 1) return {};
    const auto text = this->text(static_cast<std::size_t>(n - 1));
    return text ? zeb::cp437::fromUtf8(*text) : std::string{};
}

std::optional<std::string_view> TextLinesSource::text(std::size_t index) {
    if (index >= index_.count()) return std::nullopt;
    // The group read is read again when the line is not in it: another group, or the last
    // group, which has grown since while the file loads.
    if (index < firstLine_ || index - firstLine_ >= lines_.size()) {
        const zeb::LineIndex::Group group = index_.groupOf(index);
        firstLine_ = group.firstLine;
        if (file_.readLines(group.begin, group.end, group.lines, bytes_, lines_) != zeb::Status::Ok) {
            forget();
            return std::nullopt;
        }
        if (index - firstLine_ >= lines_.size()) return std::nullopt;  // the file has shrunk
    }
    return lines_[index - firstLine_];
}

void TextLinesSource::forget() {
    firstLine_ = 0;
    lines_.clear();
    bytes_.clear();
}

/*
 * Finds the byte range of a line's group and makes room for further group starts under the memory
 * cap.
 */
#include "runtime/textfile/line_index.h"

#include <algorithm>
#include <new>

namespace zeb {

void LineIndex::clear() {
    starts_ = {};
    count_ = 0;
    end_ = 0;
}

LineIndex::Group LineIndex::groupOf(std::size_t index) const {
    const std::size_t group = index / kLinesPerGroup;
    Group g;
    g.firstLine = group * kLinesPerGroup;
    // With 130 lines, index 129 falls in group 2: firstLine is 128, lines is 2, and end_ closes
    // the range.
    g.lines = std::min(kLinesPerGroup, count_ - g.firstLine);
    g.begin = starts_[group];
    g.end = group + 1 < starts_.size() ? starts_[group + 1] : end_;
    return g;
}

Status LineIndex::grow() {
    const std::size_t wanted = std::max<std::size_t>(1024, 2 * starts_.capacity());
    const std::size_t most = maxBytes_ / sizeof(std::uint64_t);
    const std::size_t capacity = std::min(wanted, most);
    // A cap of 8000 bytes gives most = 1000, so growth fails once 1000 starts are held.
    if (capacity <= starts_.size()) return setStatus(Status::NoMemory);
    try {
        starts_.reserve(capacity);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::NoMemory);
    }
    return setStatus(Status::Ok);
}

}  // namespace zeb

/*
 * Keeps a copy of a file's record and memo bytes, to be put back or compared later.
 */
#include "model/saved_record.h"

#include <algorithm>

void SavedRecord::copyFrom(const zeb::RecordBuffers& buffers) {
    // The smaller size limits each copy, so neither side is overrun; saved bytes beyond a shorter
    // buffer keep their earlier values.
    std::copy_n(buffers.record.begin(), std::min(buffers.record.size(), record_.size()), record_.begin());
    std::copy_n(buffers.memo.begin(), std::min(buffers.memo.size(), memo_.size()), memo_.begin());
}

void SavedRecord::copyTo(const zeb::RecordBuffers& buffers) const {
    std::copy_n(record_.begin(), std::min(buffers.record.size(), record_.size()), buffers.record.begin());
    std::copy_n(memo_.begin(), std::min(buffers.memo.size(), memo_.size()), buffers.memo.begin());
}

bool SavedRecord::sameRecord(const zeb::RecordBuffers& buffers) const {
    return zeb::sameBytes(record_, buffers.record);
}

bool SavedRecord::sameMemo(const zeb::RecordBuffers& buffers) const {
    return zeb::sameBytes(memo_, buffers.memo);
}

/*
 * Stores each saved record with its memo as one flat entry, the memo directly behind the record,
 * in a list addressed by position. Every write goes through entryOf, and load cuts an entry apart
 * at the same offset, recordSize_, so the two must change together.
 */
#include "model/update_snapshots.h"

#include <algorithm>
#include <span>

UpdateSnapshots::UpdateSnapshots(const zeb::RecordLayout& layout, std::size_t maxBytes)
    : recordSize_(layout.recordSize), memoSize_(layout.memo.size),
      list_(layout.recordSize + layout.memo.size, {}, maxBytes) {}

std::vector<std::byte> UpdateSnapshots::entryOf(const SavedRecord& saved) const {
    std::vector<std::byte> entry(recordSize_ + memoSize_);
    std::copy(saved.record().begin(), saved.record().end(), entry.begin());
    std::copy(saved.memo().begin(), saved.memo().end(), entry.begin() + static_cast<std::ptrdiff_t>(recordSize_));
    return entry;
}

zeb::Status UpdateSnapshots::insert(std::size_t position, const SavedRecord& saved) {
    return list_.insertAt(position, entryOf(saved));
}

// putBack takes no position: it writes over the current entry, which the get before it selects.
// The bytes read are discarded, and a failed get leaves before anything is written.
zeb::Status UpdateSnapshots::overwrite(std::size_t position, const SavedRecord& saved) {
    std::vector<std::byte> entry(recordSize_ + memoSize_);
    if (const zeb::Status s = list_.get(position, entry); s != zeb::Status::Ok) return s;
    return list_.putBack(entryOf(saved));
}

zeb::Status UpdateSnapshots::load(std::size_t position, SavedRecord& saved) {
    std::vector<std::byte> entry(recordSize_ + memoSize_);
    if (const zeb::Status s = list_.get(position, entry); s != zeb::Status::Ok) return s;
    const std::span<std::byte> all(entry);
    saved.copyFrom(zeb::RecordBuffers{all.first(recordSize_), all.subspan(recordSize_, memoSize_)});
    return zeb::Status::Ok;
}

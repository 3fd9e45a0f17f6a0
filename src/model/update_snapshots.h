#pragma once
// The snapshot list of a single-record form: entries of (saved record, memo copy). Entry 1 is
// the baseline the user started from (or the version last re-read after a conflict); entry 2
// holds the user's values of the latest commit attempt. Each attempt is inserted at position 2,
// so older attempts move down and are never read again.
#include <cstddef>
#include <vector>

#include "model/saved_record.h"
#include "runtime/core/status.h"
#include "runtime/lists/memory_list.h"
#include "runtime/records/layout.h"

class UpdateSnapshots {
public:
    // `maxBytes` caps the memory the list may take (MemoryList::kUnlimited: only the machine's).
    UpdateSnapshots(const zeb::RecordLayout& layout, std::size_t maxBytes);

    // Insert the saved pair as entry `position` (1 or 2); NoMemory when the list cannot grow.
    zeb::Status insert(std::size_t position, const SavedRecord& saved);
    // Write the saved pair over entry `position`.
    zeb::Status overwrite(std::size_t position, const SavedRecord& saved);
    // Load entry `position` into the saved pair.
    zeb::Status load(std::size_t position, SavedRecord& saved);
    void clear() { list_.clear(); }
    std::size_t count() const { return list_.count(); }

private:
    std::vector<std::byte> entryOf(const SavedRecord& saved) const;

    std::size_t recordSize_;
    std::size_t memoSize_;
    zeb::MemoryList list_;
};

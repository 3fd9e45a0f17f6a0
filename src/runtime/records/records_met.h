#pragma once
// The records a pass over a file has met. A loop that reads a file in key order until the end
// must not trust the file to end it: a damaged index, or a file another tool wrote, can hand a
// record back a second time, and a pass that meets it again stops instead of running for ever.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/records/record_file.h"

namespace zeb {

class RecordsMet {
public:
    // Ok, remembering the file's current record, when the pass has not met it before;
    // KeysInvalid naming the file and the record when it has (the last status says so).
    Status meet(RecordFile& file);
    // The same for a caller that has the current record's position at hand.
    Status meet(const RecordFile& file, const std::string& position);
    // Remembers a record by its position: true when the pass had not met it before.
    bool remember(std::string_view position);

private:
    // Every record of a pass comes here, so the positions met are kept without an allocation for
    // each: their bytes one after the other, where each one ends, and an open-addressing table
    // of eight-byte slots (part of the hash, and which position) that stays small enough for
    // the processor's caches when a pass meets a hundred thousand records.
    struct Slot {
        std::uint32_t tag = 0;   // the hash's upper half
        std::uint32_t which = 0;  // 1 + the position's number; 0: the slot is free
    };
    std::string_view positionMet(std::uint32_t n) const;  // the n-th position met, from 0
    void grow();

    std::string bytes_;
    std::vector<std::uint32_t> ends_;  // where each position's bytes end
    std::vector<Slot> slots_;
};

}  // namespace zeb

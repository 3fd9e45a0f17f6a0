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
    // Remembers a record by its position: true when the pass had not met it before.
    bool remember(std::string_view position);

private:
    // Every record of a pass comes here, so the positions met are kept without an allocation for
    // each: their bytes one after the other, and an open-addressing table of their hashes.
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t at = 0;
        std::uint32_t size = 0;
        bool used = false;
    };
    void grow();

    std::string bytes_;
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace zeb

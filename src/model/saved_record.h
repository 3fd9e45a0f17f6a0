#pragma once
// A SAV: copy: the byte image of one file's record and memo, taken from its buffers to be
// compared with or put back into them later.
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "runtime/records/layout.h"
#include "runtime/records/record_file.h"

class SavedRecord {
public:
    explicit SavedRecord(const zeb::RecordLayout& layout)
        : record_(layout.recordSize), memo_(layout.memo.size) {}
    explicit SavedRecord(const zeb::RecordFile& file) : SavedRecord(file.layout()) {}

    void copyFrom(const zeb::RecordBuffers& buffers);  // take record and memo
    void copyTo(const zeb::RecordBuffers& buffers) const;  // put record and memo back
    bool sameRecord(const zeb::RecordBuffers& buffers) const;  // record bytes equal
    bool sameMemo(const zeb::RecordBuffers& buffers) const;    // memo bytes equal
    bool same(const zeb::RecordBuffers& buffers) const { return sameRecord(buffers) && sameMemo(buffers); }

    std::span<const std::byte> record() const { return record_; }
    std::span<const std::byte> memo() const { return memo_; }
    // The saved record as its struct, e.g. saved.as<ProjectRecord>().PROJECT_NO.
    template <class Record>
    Record as() const {
        static_assert(std::is_trivially_copyable_v<Record>);
        Record r;
        std::memcpy(&r, record_.data(), sizeof r < record_.size() ? sizeof r : record_.size());
        return r;
    }

private:
    std::vector<std::byte> record_;
    std::vector<std::byte> memo_;
};

#pragma once
// Where the lines of a text file lie, so that a viewer can show any of them without holding
// the file's text: only every 64th line's byte offset is kept (a file of three million short
// lines needs less than 400 KB), and the lines of one such group are read again from the file
// when they are needed (TextFile::readLines).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/core/status.h"

namespace zeb {

class LineIndex {
public:
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t kLinesPerGroup = 64;

    // `maxBytes` caps memoryBytes(), so that running out of memory can be shown on purpose.
    explicit LineIndex(std::size_t maxBytes = kUnlimited) : maxBytes_(maxBytes) {}

    // Adds the next line of the file, which starts at byte `start`; the line after it starts
    // at `next`. Ok (the status left as it was), or NoMemory with the index unchanged. Inline,
    // since it runs for every line of a file being loaded; making room is done apart.
    Status add(std::uint64_t start, std::uint64_t next) {
        if (count_ % kLinesPerGroup == 0) {
            if (starts_.size() == starts_.capacity() && grow() != Status::Ok) return Status::NoMemory;
            starts_.push_back(start);
        }
        ++count_;
        end_ = next;
        return Status::Ok;
    }
    void clear();

    std::size_t count() const { return count_; }

    // The group of lines that holds line `index` (from 0; below count()): its first line, how
    // many lines it has now, and the bytes of the file they take.
    struct Group {
        std::size_t firstLine = 0;
        std::size_t lines = 0;
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
    };
    Group groupOf(std::size_t index) const;

    std::size_t memoryBytes() const { return starts_.capacity() * sizeof(std::uint64_t); }

private:
    Status grow();

    std::vector<std::uint64_t> starts_;  // where lines 0, 64, 128, ... start
    std::size_t count_ = 0;
    std::uint64_t end_ = 0;  // where the line after the last one starts
    std::size_t maxBytes_;
};

}  // namespace zeb

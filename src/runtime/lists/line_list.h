#pragma once
// The lines of a text file held in memory for viewing. Memory stays close to the size of the
// text itself: lines are packed one after the other, each behind its length, in large blocks,
// and only every 64th line's place is remembered. A file of short report lines costs a few
// per cent over its size; even a file of nothing but line ends stays below 1.5 times its size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/status.h"

namespace zeb {

class LineList {
public:
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    // `maxBytes` caps memoryBytes(), so that running out of memory can be shown on purpose.
    explicit LineList(std::size_t maxBytes = kUnlimited) : maxBytes_(maxBytes) {}

    // Adds a line (without its line end). Ok, or NoMemory with the list unchanged.
    // Inline, since it runs for every line of a file being loaded; making room is done apart.
    Status append(std::string_view line) {
        const std::size_t need = prefixSize(line.size()) + line.size();
        const bool newPlace = count_ % kLinesPerPlace == 0;
        const bool newBlock = blocks_.empty() || blocks_.back().room() < need;
        // Room is made first, then the line written: a failure leaves the list as it was.
        if ((newPlace && places_.size() == places_.capacity()) || newBlock) {
            if (makeRoom(need, newBlock) != Status::Ok) return Status::NoMemory;
        }
        Block& block = blocks_.back();
        if (newPlace)
            places_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size())});
        char* text = writePrefix(block.extend(need), line.size());
        std::copy(line.begin(), line.end(), text);
        ++count_;
        return setStatus(Status::Ok);
    }
    void clear();

    std::size_t count() const { return count_; }
    // Line `index`, counted from 0; nullopt past the end. The view stays valid until clear().
    std::optional<std::string_view> line(std::size_t index) const;

    // The memory the list holds, in bytes. Kept as a running total: append() needs it for
    // every line, and adding up the blocks each time made loading a large file slow.
    std::size_t memoryBytes() const { return bytesHeld_; }

private:
    static constexpr std::size_t kLinesPerPlace = 64;

    // Each line is stored behind its length, written in 7-bit groups, lowest first; the high
    // bit of a byte tells that another one follows.
    static std::size_t prefixSize(std::size_t length) {
        std::size_t n = 1;
        for (; length >= 0x80; length >>= 7) ++n;
        return n;
    }
    static char* writePrefix(char* p, std::size_t length) {
        for (; length >= 0x80; length >>= 7) *p++ = static_cast<char>(0x80 | (length & 0x7f));
        *p++ = static_cast<char>(length);
        return p;
    }

    // A piece of memory the lines are packed into: from the heap while the list is small, and
    // mapped in huge pages once it is large (see line_list.cpp).
    class Block {
    public:
        // An empty block of `capacity` bytes, or nullopt when the memory cannot be had.
        static std::optional<Block> fromHeap(std::size_t capacity);
        static std::optional<Block> mapped(std::size_t capacity);

        Block(Block&& other) noexcept;
        Block& operator=(Block&& other) noexcept;
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block();

        const char* data() const { return data_; }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        std::size_t room() const { return capacity_ - size_; }
        // Appends `n` bytes; the caller has made sure they fit.
        char* extend(std::size_t n) { return data_ + std::exchange(size_, size_ + n); }

    private:
        Block(char* data, std::size_t capacity, bool isMapped) : data_(data), capacity_(capacity), isMapped_(isMapped) {}
        void release();

        char* data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
        bool isMapped_ = false;
    };

    Status makeRoom(std::size_t need, bool newBlock);

    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
    };

    std::vector<Block> blocks_;
    std::vector<Place> places_;  // where lines 0, 64, 128, ... start
    std::size_t count_ = 0;
    std::size_t maxBytes_;
    std::size_t bytesHeld_ = 0;  // capacities of blocks_ and places_ with their blocks
};

}  // namespace zeb

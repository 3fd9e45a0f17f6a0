#pragma once
// In-memory lists of fixed-size entries (work lists, picker lists), addressed the way the
// program's procedures count: positions from 1 to count(). Every operation leaves its status
// through setStatus and returns it:
//   Ok; NoMemory (8) when memory or the list's byte budget runs out (the list is unchanged);
//   NoRecord (33) for a position outside 1..count(); RecordNotFound (35) when no entry has the
//   key asked for; InvalidRequest (93) for an entry of the wrong size, a keyed operation on a
//   list without key, or put back / delete with no current entry.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "runtime/core/status.h"

namespace zeb {

// One field of the entry that belongs to the key: its byte position and size.
struct KeyPart {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// Orders two entries: < 0, 0 or > 0 like memcmp.
using EntryCompare = std::function<int(const std::byte* a, const std::byte* b)>;

// The order of a keyed list: key parts compared byte by byte, one after the other, or a
// comparator of the caller's (needed for numbers, whose bytes do not sort like their values).
class ListKey {
public:
    ListKey() = default;  // no key: entries stay where they were put
    ListKey(std::vector<KeyPart> parts);
    ListKey(EntryCompare compare);

    bool empty() const { return !compare_ && parts_.empty(); }
    int compare(const std::byte* a, const std::byte* b) const;
    // The key must lie inside an entry of this size.
    bool fits(std::size_t entrySize) const;

private:
    std::vector<KeyPart> parts_;
    EntryCompare compare_;
};

class MemoryList {
public:
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    // `maxBytes` caps the bytes the entries may take (count() * entrySize), so that running out
    // of memory can be shown on purpose; without it only the machine sets the limit.
    explicit MemoryList(std::size_t entrySize, ListKey key = {}, std::size_t maxBytes = kUnlimited);

    std::size_t entrySize() const { return entrySize_; }
    std::size_t count() const { return order_.size(); }
    // The position of the entry most recently read, added or put back; 0 when there is none.
    std::size_t current() const { return current_; }

    // Removes every entry; no entry is current afterwards.
    Status clear();
    Status append(std::span<const std::byte> entry);
    // Inserts before the entry now at `position`; count() + 1 appends.
    Status insertAt(std::size_t position, std::span<const std::byte> entry);
    // Inserts after the last entry whose key is not greater, so equal keys keep their order.
    Status addInKeyOrder(std::span<const std::byte> entry);
    // The same for an entry that `fill` writes straight into the list's room for it (entrySize
    // bytes), saving the copy of one composed elsewhere. `fill` is not called when there is no
    // room (NoMemory, the list unchanged).
    Status addInKeyOrderWith(const std::function<void(std::span<std::byte>)>& fill);

    // Copies the entry at `position` into `out` (entrySize bytes) and makes it current.
    Status get(std::size_t position, std::span<std::byte> out);
    // Finds the first entry whose key equals the key of `probe`, copies it into `out` and makes
    // it current. `probe` and `out` may be the same buffer.
    Status getByKey(std::span<const std::byte> probe, std::span<std::byte> out);
    // The position of the first entry whose key equals the key of `probe`, 0 when none (or the
    // list has no key); nothing is copied and the current entry stays. `hint` is where the
    // caller expects it (0: nowhere): a right hint is confirmed with two comparisons, a wrong
    // one costs two comparisons more than none.
    std::size_t firstWithKey(std::span<const std::byte> probe, std::size_t hint = 0) const;
    // Writes `bytes` over part of the entry at `position`, from byte `offset`, without moving
    // it: for fields outside the key, such as marks. InvalidRequest, with nothing written, when
    // the part lies outside the entry or the write would put the entry out of key order.
    Status overwrite(std::size_t position, std::size_t offset, std::span<const std::byte> bytes);
    // Writes `entry` over the current entry; in a keyed list that is in key order it then
    // moves to its place in that order and stays current there.
    Status putBack(std::span<const std::byte> entry);
    // Deletes the current entry; afterwards no entry is current.
    Status deleteCurrent();

    // The bytes of the entry at `position` without copying or changing the current entry, for
    // drawing a list; empty for a position outside 1..count().
    std::span<const std::byte> view(std::size_t position) const;

private:
    // Entries stay in the slot they were given; the order is a vector of slot numbers, so an
    // insert or a move shifts four bytes per entry instead of whole entries. The slots live in
    // blocks that never move, so a growing list copies no entry: block 0 holds the first
    // firstBlock_ slots and every later block as many as all blocks before it.
    struct FreeBlock {
        void operator()(std::byte* p) const;
    };
    using Block = std::unique_ptr<std::byte[], FreeBlock>;
    std::size_t blockOf(std::uint32_t slot) const { return static_cast<std::size_t>(std::bit_width(slot / firstBlock_)); }
    std::uint32_t firstSlotOf(std::size_t block) const {
        return block == 0 ? 0 : static_cast<std::uint32_t>(firstBlock_ << (block - 1));
    }
    std::size_t slotsIn(std::size_t block) const { return block == 0 ? firstBlock_ : firstBlock_ << (block - 1); }
    std::byte* slot(std::uint32_t n) const {
        const std::size_t b = blockOf(n);
        return blocks_[b].get() + (n - firstSlotOf(b)) * entrySize_;
    }
    std::byte* at(std::size_t position) const { return slot(order_[position - 1]); }
    bool wrongSize(std::size_t size) const { return size != entrySize_ || entrySize_ == 0; }
    Status place(std::size_t position, const std::byte* entry);
    // Room for one more entry in slot count(), which it leaves unwritten: Ok or NoMemory.
    Status makeRoom();
    // Enters the entry written in slot count() at `position`.
    void enter(std::size_t position);
    // The position at which an entry with this key goes: after every entry not greater.
    std::size_t keyPosition(const std::byte* entry) const;
    // Whether the entry at `position` is in key order with its neighbours.
    bool inOrderAt(std::size_t position) const;

    std::size_t entrySize_;
    std::size_t firstBlock_;  // slots in block 0
    ListKey key_;
    std::size_t maxBytes_;
    std::vector<Block> blocks_;         // count() slots in use, in no particular order
    std::vector<std::uint32_t> order_;  // the slot of each position
    std::size_t current_ = 0;
    // False once an entry was put out of key order (append or insertAt): lookups then search
    // the whole list instead of halving it.
    bool ordered_ = true;
};

}  // namespace zeb

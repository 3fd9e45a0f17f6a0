#include "runtime/lists/memory_list.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <new>
#include <stdexcept>

namespace zeb {

ListKey::ListKey(std::vector<KeyPart> parts) : parts_(std::move(parts)) {}
ListKey::ListKey(EntryCompare compare) : compare_(std::move(compare)) {}

int ListKey::compare(const std::byte* a, const std::byte* b) const {
    if (compare_) return compare_(a, b);
    for (const KeyPart& part : parts_) {
        if (const int c = std::memcmp(a + part.offset, b + part.offset, part.size); c != 0) return c;
    }
    return 0;
}

bool ListKey::fits(std::size_t entrySize) const {
    for (const KeyPart& part : parts_)
        if (part.offset > entrySize || part.size > entrySize - part.offset) return false;
    return true;
}

namespace {
// The first block takes about this many bytes, so that a short list stays small.
constexpr std::size_t kFirstBlockBytes = 16 * 1024;
// Blocks come from malloc without a hint for transparent huge pages: the hint made a large list
// load a little faster on average here, but each huge page could stall its first touch for
// milliseconds while the kernel compacted memory for it, and opening a list of 100,000 entries
// then took anything from 80 ms to a second; without it, steadily about 130 ms.
std::byte* allocateBlock(std::size_t bytes) { return static_cast<std::byte*>(std::malloc(bytes)); }

// Room for one more element, growing by half again when full: reserving exactly one more each
// time would copy the whole vector on every insert.
template <class T>
void reserveOneMore(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 2 + 16);
}
}  // namespace

MemoryList::MemoryList(std::size_t entrySize, ListKey key, std::size_t maxBytes)
    : entrySize_(entrySize),
      firstBlock_(std::max<std::size_t>(1, kFirstBlockBytes / std::max<std::size_t>(1, entrySize))),
      key_(key.fits(entrySize) ? std::move(key) : ListKey{}),
      maxBytes_(maxBytes) {}

void MemoryList::FreeBlock::operator()(std::byte* p) const { std::free(p); }

Status MemoryList::clear() {
    blocks_.clear();  // gives the memory back; cannot fail
    blocks_.shrink_to_fit();
    order_ = std::vector<std::uint32_t>{};
    current_ = 0;
    ordered_ = true;
    return setStatus(Status::Ok);
}

Status MemoryList::append(std::span<const std::byte> entry) { return insertAt(count() + 1, entry); }

Status MemoryList::insertAt(std::size_t position, std::span<const std::byte> entry) {
    if (wrongSize(entry.size())) return setStatus(Status::InvalidRequest);
    if (position < 1 || position > count() + 1) return setStatus(Status::NoRecord);
    const Status s = place(position, entry.data());
    if (s == Status::Ok && !key_.empty() && !inOrderAt(position)) ordered_ = false;
    return s;
}

Status MemoryList::addInKeyOrder(std::span<const std::byte> entry) {
    if (wrongSize(entry.size()) || key_.empty()) return setStatus(Status::InvalidRequest);
    return place(keyPosition(entry.data()), entry.data());
}

Status MemoryList::addInKeyOrderWith(const std::function<void(std::span<std::byte>)>& fill) {
    if (entrySize_ == 0 || key_.empty()) return setStatus(Status::InvalidRequest);
    if (const Status s = makeRoom(); s != Status::Ok) return s;
    std::byte* entry = slot(static_cast<std::uint32_t>(count()));
    fill({entry, entrySize_});
    enter(keyPosition(entry));
    return setStatus(Status::Ok);
}

Status MemoryList::place(std::size_t position, const std::byte* entry) {
    if (const Status s = makeRoom(); s != Status::Ok) return s;
    // Blocks never move, so `entry` may be one of this list's own entries.
    std::memmove(slot(static_cast<std::uint32_t>(count())), entry, entrySize_);
    enter(position);
    return setStatus(Status::Ok);
}

Status MemoryList::makeRoom() {
    if (count() + 1 > maxBytes_ / entrySize_ || count() >= UINT32_MAX) return setStatus(Status::NoMemory);
    const auto free = static_cast<std::uint32_t>(count());
    try {
        // Room is made before anything changes, so a failure leaves the list as it was.
        reserveOneMore(order_);
        if (blockOf(free) == blocks_.size()) {
            reserveOneMore(blocks_);
            const std::size_t slots = slotsIn(blocks_.size());
            if (slots > SIZE_MAX / entrySize_) return setStatus(Status::NoMemory);
            Block block{allocateBlock(slots * entrySize_)};
            if (!block) return setStatus(Status::NoMemory);
            blocks_.push_back(std::move(block));
        }
    } catch (const std::bad_alloc&) {
        return setStatus(Status::NoMemory);
    } catch (const std::length_error&) {  // more than a vector can address
        return setStatus(Status::NoMemory);
    }
    return Status::Ok;
}

void MemoryList::enter(std::size_t position) {
    const auto free = static_cast<std::uint32_t>(count());
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(position - 1), free);  // room made beforehand
    current_ = position;
}

std::size_t MemoryList::keyPosition(const std::byte* entry) const {
    // Entries usually arrive in key order, as a file is read: one comparison places them last.
    if (ordered_ && (count() == 0 || key_.compare(at(count()), entry) <= 0)) return count() + 1;
    if (ordered_) {
        std::size_t low = 1, high = count() + 1;  // the answer lies in [low, high]
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (key_.compare(at(mid), entry) <= 0) low = mid + 1; else high = mid;
        }
        return low;
    }
    for (std::size_t p = 1; p <= count(); ++p)
        if (key_.compare(at(p), entry) > 0) return p;
    return count() + 1;
}

bool MemoryList::inOrderAt(std::size_t position) const {
    if (position > 1 && key_.compare(at(position - 1), at(position)) > 0) return false;
    if (position < count() && key_.compare(at(position), at(position + 1)) > 0) return false;
    return true;
}

Status MemoryList::get(std::size_t position, std::span<std::byte> out) {
    if (wrongSize(out.size())) return setStatus(Status::InvalidRequest);
    if (position < 1 || position > count()) return setStatus(Status::NoRecord);
    std::memcpy(out.data(), at(position), entrySize_);
    current_ = position;
    return setStatus(Status::Ok);
}

std::size_t MemoryList::firstWithKey(std::span<const std::byte> probe, std::size_t hint) const {
    if (wrongSize(probe.size()) || key_.empty()) return 0;
    if (ordered_ && hint >= 1 && hint <= count() && key_.compare(at(hint), probe.data()) == 0 &&
        (hint == 1 || key_.compare(at(hint - 1), probe.data()) < 0))
        return hint;
    if (!ordered_) {
        for (std::size_t p = 1; p <= count(); ++p)
            if (key_.compare(at(p), probe.data()) == 0) return p;
        return 0;
    }
    std::size_t low = 1, high = count() + 1;  // first entry not less than the probe
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (key_.compare(at(mid), probe.data()) < 0) low = mid + 1; else high = mid;
    }
    return low <= count() && key_.compare(at(low), probe.data()) == 0 ? low : 0;
}

Status MemoryList::getByKey(std::span<const std::byte> probe, std::span<std::byte> out) {
    if (wrongSize(probe.size()) || wrongSize(out.size()) || key_.empty())
        return setStatus(Status::InvalidRequest);
    const std::size_t found = firstWithKey(probe);
    if (found == 0) return setStatus(Status::RecordNotFound);
    std::memmove(out.data(), at(found), entrySize_);
    current_ = found;
    return setStatus(Status::Ok);
}

Status MemoryList::overwrite(std::size_t position, std::size_t offset, std::span<const std::byte> bytes) {
    if (position < 1 || position > count()) return setStatus(Status::NoRecord);
    if (offset > entrySize_ || bytes.size() > entrySize_ - offset) return setStatus(Status::InvalidRequest);
    std::byte* part = at(position) + offset;
    if (key_.empty() || !ordered_) {
        std::memmove(part, bytes.data(), bytes.size());
        return setStatus(Status::Ok);
    }
    std::vector<std::byte> before(part, part + bytes.size());
    std::memmove(part, bytes.data(), bytes.size());
    if (inOrderAt(position)) return setStatus(Status::Ok);
    std::memcpy(part, before.data(), before.size());
    return setStatus(Status::InvalidRequest);
}

Status MemoryList::putBack(std::span<const std::byte> entry) {
    if (wrongSize(entry.size()) || current_ == 0) return setStatus(Status::InvalidRequest);
    std::memmove(at(current_), entry.data(), entrySize_);
    if (key_.empty() || !ordered_ || inOrderAt(current_)) return setStatus(Status::Ok);
    // Move the entry to its place by rotating the slot numbers in between; no memory is
    // needed, so a put back cannot fail half-way.
    auto orderAt = [&](std::size_t p) { return order_.begin() + static_cast<std::ptrdiff_t>(p - 1); };
    if (current_ > 1 && key_.compare(at(current_ - 1), at(current_)) > 0) {
        std::size_t target = current_ - 1;  // first earlier entry that is greater
        while (target > 1 && key_.compare(at(target - 1), at(current_)) > 0) --target;
        std::rotate(orderAt(target), orderAt(current_), orderAt(current_ + 1));
        current_ = target;
    } else {
        std::size_t target = current_ + 1;  // last later entry that is not greater
        while (target < count() && key_.compare(at(target + 1), at(current_)) <= 0) ++target;
        std::rotate(orderAt(current_), orderAt(current_ + 1), orderAt(target + 1));
        current_ = target;
    }
    return setStatus(Status::Ok);
}

Status MemoryList::deleteCurrent() {
    if (current_ == 0) return setStatus(Status::InvalidRequest);
    const std::uint32_t freed = order_[current_ - 1];
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(current_ - 1));
    // Keep the slots dense: the last slot moves into the freed one.
    const auto last = static_cast<std::uint32_t>(order_.size());
    if (freed != last) {
        std::memcpy(slot(freed), slot(last), entrySize_);
        *std::find(order_.begin(), order_.end(), last) = freed;
    }
    if (last == firstSlotOf(blocks_.size() - 1)) blocks_.pop_back();  // its last slot just emptied
    current_ = 0;
    return setStatus(Status::Ok);
}

std::span<const std::byte> MemoryList::view(std::size_t position) const {
    if (position < 1 || position > count()) return {};
    return {at(position), entrySize_};
}

}  // namespace zeb

#include "runtime/lists/memory_list.h"

#include <algorithm>
#include <cstring>
#include <functional>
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

MemoryList::MemoryList(std::size_t entrySize, ListKey key, std::size_t maxBytes)
    : entrySize_(entrySize), key_(key.fits(entrySize) ? std::move(key) : ListKey{}), maxBytes_(maxBytes) {}

Status MemoryList::clear() {
    slots_ = std::vector<std::byte>{};  // gives the memory back; cannot fail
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

Status MemoryList::place(std::size_t position, const std::byte* entry) {
    if (count() + 1 > maxBytes_ / entrySize_ || count() >= UINT32_MAX) return setStatus(Status::NoMemory);
    const auto slot = static_cast<std::uint32_t>(count());
    try {
        order_.reserve(count() + 1);
        // The entry may be a view of one of this list's own entries: copy it out before the
        // storage moves under it.
        std::vector<std::byte> own;
        const std::byte* begin = slots_.data();
        const std::byte* end = begin + slots_.size();
        if (std::less_equal<const std::byte*>{}(begin, entry) && std::less<const std::byte*>{}(entry, end)) {
            own.assign(entry, entry + entrySize_);
            entry = own.data();
        }
        slots_.insert(slots_.end(), entry, entry + entrySize_);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::NoMemory);
    } catch (const std::length_error&) {  // more than a vector can address
        return setStatus(Status::NoMemory);
    }
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(position - 1), slot);  // room reserved above
    current_ = position;
    return setStatus(Status::Ok);
}

std::size_t MemoryList::keyPosition(const std::byte* entry) const {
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

Status MemoryList::getByKey(std::span<const std::byte> probe, std::span<std::byte> out) {
    if (wrongSize(probe.size()) || wrongSize(out.size()) || key_.empty())
        return setStatus(Status::InvalidRequest);
    std::size_t found = 0;
    if (ordered_) {
        std::size_t low = 1, high = count() + 1;  // first entry not less than the probe
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (key_.compare(at(mid), probe.data()) < 0) low = mid + 1; else high = mid;
        }
        if (low <= count() && key_.compare(at(low), probe.data()) == 0) found = low;
    } else {
        for (std::size_t p = 1; p <= count() && found == 0; ++p)
            if (key_.compare(at(p), probe.data()) == 0) found = p;
    }
    if (found == 0) return setStatus(Status::RecordNotFound);
    std::memmove(out.data(), at(found), entrySize_);
    current_ = found;
    return setStatus(Status::Ok);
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
        std::memcpy(slots_.data() + freed * entrySize_, slots_.data() + last * entrySize_, entrySize_);
        *std::find(order_.begin(), order_.end(), last) = freed;
    }
    slots_.resize(last * entrySize_);  // shrinking: cannot fail
    current_ = 0;
    return setStatus(Status::Ok);
}

std::span<const std::byte> MemoryList::view(std::size_t position) const {
    if (position < 1 || position > count()) return {};
    return {at(position), entrySize_};
}

}  // namespace zeb

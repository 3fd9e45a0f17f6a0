#include "runtime/lists/line_list.h"

#include <algorithm>
#include <new>

namespace zeb {
namespace {

constexpr std::size_t kLinesPerPlace = 64;
// Blocks start small so that a short file costs little, and grow with the text up to 1 MiB,
// where the room left unused at a block's end stops mattering.
constexpr std::size_t kMinBlock = 4 * 1024;
constexpr std::size_t kMaxBlock = 1024 * 1024;

std::size_t prefixSize(std::size_t length) {
    std::size_t n = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++n;
    }
    return n;
}

void writePrefix(std::vector<char>& block, std::size_t length) {
    while (length >= 0x80) {
        block.push_back(static_cast<char>(0x80 | (length & 0x7f)));
        length >>= 7;
    }
    block.push_back(static_cast<char>(length));
}

std::size_t readPrefix(const char* p, std::size_t& length) {
    length = 0;
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(p[n++]);
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return n;
    }
}

}  // namespace

void LineList::clear() {
    blocks_ = {};
    places_ = {};
    count_ = 0;
    bytesHeld_ = 0;
}

Status LineList::append(std::string_view line) {
    const std::size_t need = prefixSize(line.size()) + line.size();
    if (need > UINT32_MAX) return setStatus(Status::NoMemory);
    const bool newBlock = blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need;
    const bool newPlace = count_ % kLinesPerPlace == 0;
    auto room = [&] { return bytesHeld_ < maxBytes_ ? maxBytes_ - bytesHeld_ : 0; };
    try {
        // Make room first, then write: a failure leaves the list as it was.
        if (newPlace && places_.size() == places_.capacity()) {
            const std::size_t more = std::max<std::size_t>(16, places_.capacity());
            if (more * sizeof(Place) > room()) return setStatus(Status::NoMemory);
            const std::size_t before = places_.capacity();
            places_.reserve(before + more);
            bytesHeld_ += (places_.capacity() - before) * sizeof(Place);
        }
        if (newBlock) {
            if (blocks_.size() >= UINT32_MAX) return setStatus(Status::NoMemory);
            const std::size_t slot = blocks_.size() == blocks_.capacity()
                                         ? std::max<std::size_t>(4, blocks_.capacity()) * sizeof(std::vector<char>)
                                         : 0;
            if (need + slot > room()) return setStatus(Status::NoMemory);
            const std::size_t preferred = std::clamp(bytesHeld_, kMinBlock, kMaxBlock);
            const std::size_t capacity = std::max(need, std::min(preferred, room() - slot));
            if (slot != 0) {
                const std::size_t before = blocks_.capacity();
                blocks_.reserve(before + slot / sizeof(std::vector<char>));
                bytesHeld_ += (blocks_.capacity() - before) * sizeof(std::vector<char>);
            }
            std::vector<char> block;
            block.reserve(capacity);
            const std::size_t blockBytes = block.capacity();
            blocks_.push_back(std::move(block));
            bytesHeld_ += blockBytes;
        }
    } catch (const std::bad_alloc&) {
        return setStatus(Status::NoMemory);
    }
    std::vector<char>& block = blocks_.back();
    if (newPlace)
        places_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size())});
    // Within the capacity reserved above: these never allocate.
    writePrefix(block, line.size());
    block.insert(block.end(), line.begin(), line.end());
    ++count_;
    return setStatus(Status::Ok);
}

std::optional<std::string_view> LineList::line(std::size_t index) const {
    if (index >= count_) return std::nullopt;
    Place at = places_[index / kLinesPerPlace];
    for (std::size_t skip = index % kLinesPerPlace;; --skip) {
        const std::vector<char>& block = blocks_[at.block];
        std::size_t length = 0;
        const std::size_t prefix = readPrefix(block.data() + at.offset, length);
        if (skip == 0) return std::string_view{block.data() + at.offset + prefix, length};
        at.offset += static_cast<std::uint32_t>(prefix + length);
        if (at.offset == block.size()) at = {at.block + 1, 0};
    }
}

}  // namespace zeb

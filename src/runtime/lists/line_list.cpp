#include "runtime/lists/line_list.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace zeb {
namespace {

// Blocks start small so that a short file costs little, and grow with the text up to 1 MiB,
// where the room left unused at a block's end stops mattering.
constexpr std::size_t kMinBlock = 4 * 1024;
constexpr std::size_t kMaxBlock = 1024 * 1024;
// Past this much text the list takes whole huge pages, mapped on their own: filling a large
// file's lines into 4 KiB pages spent a quarter of the loading on page faults. Smaller lists
// stay on the heap, where a short file costs little.
constexpr std::size_t kMappedFrom = 16 * 1024 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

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

std::optional<LineList::Block> LineList::Block::fromHeap(std::size_t capacity) {
    auto* data = static_cast<char*>(std::malloc(capacity));
    if (data == nullptr) return std::nullopt;
    return Block{data, capacity, false};
}

// `capacity`, a multiple of kHugePage, mapped at a huge-page boundary so that every page of it
// can be a huge one. Without huge pages (madvise fails) the block still works, in small pages.
std::optional<LineList::Block> LineList::Block::mapped(std::size_t capacity) {
    const std::size_t span = capacity + kHugePage;
    void* area = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return std::nullopt;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(area, aligned - start);
    if (const std::size_t after = start + span - (aligned + capacity); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + capacity), after);
    auto* data = reinterpret_cast<char*>(aligned);
    ::madvise(data, capacity, MADV_HUGEPAGE);
    return Block{data, capacity, true};
}

LineList::Block::Block(Block&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      isMapped_(other.isMapped_) {}

LineList::Block& LineList::Block::operator=(Block&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        isMapped_ = other.isMapped_;
    }
    return *this;
}

LineList::Block::~Block() { release(); }

void LineList::Block::release() {
    if (data_ == nullptr) return;
    if (isMapped_)
        ::munmap(data_, capacity_);
    else
        std::free(data_);
    data_ = nullptr;
}

void LineList::clear() {
    blocks_ = std::vector<Block>{};
    places_ = {};
    count_ = 0;
    bytesHeld_ = 0;
}

// Room for the next line's place and, when `newBlock`, a block of at least `need` bytes.
Status LineList::makeRoom(std::size_t need, bool newBlock) {
    if (need > UINT32_MAX) return setStatus(Status::NoMemory);
    auto room = [&] { return bytesHeld_ < maxBytes_ ? maxBytes_ - bytesHeld_ : 0; };
    try {
        if (count_ % kLinesPerPlace == 0 && places_.size() == places_.capacity()) {
            const std::size_t more = std::max<std::size_t>(16, places_.capacity());
            if (more * sizeof(Place) > room()) return setStatus(Status::NoMemory);
            const std::size_t before = places_.capacity();
            places_.reserve(before + more);
            bytesHeld_ += (places_.capacity() - before) * sizeof(Place);
        }
        if (!newBlock) return Status::Ok;
        if (blocks_.size() >= UINT32_MAX) return setStatus(Status::NoMemory);
        const std::size_t slot =
            blocks_.size() == blocks_.capacity() ? std::max<std::size_t>(4, blocks_.capacity()) * sizeof(Block) : 0;
        if (need + slot > room()) return setStatus(Status::NoMemory);
        const std::size_t available = room() - slot;
        const std::size_t mappedSize = (need + kHugePage - 1) / kHugePage * kHugePage;
        // A budget too tight for a whole huge page still takes what fits, from the heap.
        std::optional<Block> block =
            bytesHeld_ >= kMappedFrom && mappedSize <= available
                ? Block::mapped(mappedSize)
                : Block::fromHeap(std::max(need, std::min(std::clamp(bytesHeld_, kMinBlock, kMaxBlock), available)));
        if (!block) return setStatus(Status::NoMemory);
        if (slot != 0) {
            const std::size_t before = blocks_.capacity();
            blocks_.reserve(before + slot / sizeof(Block));
            bytesHeld_ += (blocks_.capacity() - before) * sizeof(Block);
        }
        bytesHeld_ += block->capacity();
        blocks_.push_back(std::move(*block));
    } catch (const std::bad_alloc&) {
        return setStatus(Status::NoMemory);
    }
    return Status::Ok;
}

std::optional<std::string_view> LineList::line(std::size_t index) const {
    if (index >= count_) return std::nullopt;
    Place at = places_[index / kLinesPerPlace];
    for (std::size_t skip = index % kLinesPerPlace;; --skip) {
        const Block& block = blocks_[at.block];
        std::size_t length = 0;
        const std::size_t prefix = readPrefix(block.data() + at.offset, length);
        if (skip == 0) return std::string_view{block.data() + at.offset + prefix, length};
        at.offset += static_cast<std::uint32_t>(prefix + length);
        if (at.offset == block.size()) at = {at.block + 1, 0};
    }
}

}  // namespace zeb

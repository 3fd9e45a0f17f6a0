#include "runtime/records/records_met.h"

#include <functional>

namespace zeb {

Status RecordsMet::meet(RecordFile& file) {
    const std::string position = file.position();
    if (remember(position)) return Status::Ok;
    return setStatus(Status::KeysInvalid, file.name(),
                     "record " + position + " came a second time in key order; reading stopped");
}

bool RecordsMet::remember(std::string_view position) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    const std::uint64_t hash = std::hash<std::string_view>{}(position);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.used) {
            slot = {hash, bytes_.size(), static_cast<std::uint32_t>(position.size()), true};
            bytes_.append(position);
            ++count_;
            return true;
        }
        if (slot.hash == hash && std::string_view(bytes_).substr(slot.at, slot.size) == position) return false;
    }
}

// Twice the slots (a power of two, at least twice the positions), the positions placed again.
void RecordsMet::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

}  // namespace zeb

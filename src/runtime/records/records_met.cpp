/*
 * Remembers the record positions a pass has met and turns a repeated one into KeysInvalid. Both
 * forms of meet end in remember, which probes the slot table and appends a new position's bytes to
 * bytes_ and its end to ends_; slots refer to positions by number, so growing the table moves no
 * text.
 */
#include "runtime/records/records_met.h"

#include <functional>

namespace zeb {

Status RecordsMet::meet(RecordFile& file) { return meet(file, file.position()); }

Status RecordsMet::meet(const RecordFile& file, const std::string& position) {
    if (remember(position)) return Status::Ok;
    return setStatus(Status::KeysInvalid, file.name(),
                     "record " + position + " came a second time in key order; reading stopped");
}

std::string_view RecordsMet::positionMet(std::uint32_t n) const {
    const std::uint32_t begin = n == 0 ? 0 : ends_[n - 1];
    return std::string_view(bytes_).substr(begin, ends_[n] - begin);
}

bool RecordsMet::remember(std::string_view position) {
    // Growing at half full keeps a free slot in the table, without which the probe below would not
    // end. The first call makes 64 slots; with 32 positions met, the next call finds 2 * 33 > 64
    // and doubles them to 128.
    if (2 * (ends_.size() + 1) > slots_.size()) grow();
    const std::uint64_t hash = std::hash<std::string_view>{}(position);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.which == 0) {
            bytes_.append(position);
            ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
            slot = {tag, static_cast<std::uint32_t>(ends_.size())};
            return true;
        }
        // Equal tags may still belong to different positions, so the bytes decide.
        if (slot.tag == tag && positionMet(slot.which - 1) == position) return false;
    }
}

// Twice the slots (a power of two, at least twice the positions), the positions placed again.
void RecordsMet::grow() {
    const std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.which == 0) continue;
        const std::uint64_t hash = std::hash<std::string_view>{}(positionMet(slot.which - 1));
        std::size_t i = hash & mask;
        while (slots_[i].which != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

}  // namespace zeb

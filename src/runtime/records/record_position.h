#pragma once
// The position of a record, as the record-file services hand it out: its record id as text.
#include <charconv>
#include <cstdint>
#include <string>

namespace zeb {

inline std::string positionText(std::int64_t id) { return std::to_string(id); }

// The record id a position names; false when the text is no position.
inline bool parsePosition(const std::string& position, std::int64_t& id) {
    const auto [end, ec] = std::from_chars(position.data(), position.data() + position.size(), id);
    return ec == std::errc{} && end == position.data() + position.size() && !position.empty();
}

}  // namespace zeb

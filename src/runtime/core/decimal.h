#pragma once
// Signed packed decimal with 2 decimal places. The first nibble is the sign (0 positive,
// 0xD negative), the remaining nibbles are the digits, most significant first: 3 bytes hold
// 5 digits, so values from -999.99 to 999.99.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zeb {

// The value in hundredths; nullopt when the bytes hold a nibble that is not a digit or sign.
std::optional<std::int64_t> loadDecimalHundredths(const std::byte* p, std::size_t size);
// false (and the bytes unchanged) when the value does not fit.
bool storeDecimalHundredths(std::byte* p, std::size_t size, std::int64_t hundredths);
std::int64_t maxDecimalHundredths(std::size_t size);

}  // namespace zeb

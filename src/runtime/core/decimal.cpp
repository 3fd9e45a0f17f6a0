/*
 * Packs a count of hundredths into sign and digit nibbles and unpacks it again. Nibble 0 is the
 * sign, and the size * 2 - 1 nibbles after it are digits. Storing checks the range before it
 * writes; loading checks each nibble as it reads.
 */
#include "runtime/core/decimal.h"

#include <vector>

namespace zeb {
namespace {
constexpr unsigned kPositive = 0x0;
constexpr unsigned kNegative = 0xD;

unsigned nibble(const std::byte* p, std::size_t i) {
    const auto b = std::to_integer<unsigned>(p[i / 2]);
    return i % 2 == 0 ? b >> 4 : b & 0x0F;
}
}  // namespace

std::int64_t maxDecimalHundredths(std::size_t size) {
    std::int64_t max = 0;
    // One 9 per digit nibble, so 3 bytes give 99999; up to 9 bytes (17 digits) fit the result.
    for (std::size_t i = 1; i < size * 2; ++i) max = max * 10 + 9;
    return max;
}

std::optional<std::int64_t> loadDecimalHundredths(const std::byte* p, std::size_t size) {
    const unsigned sign = nibble(p, 0);
    if (sign != kPositive && sign != kNegative) return std::nullopt;
    std::int64_t value = 0;
    for (std::size_t i = 1; i < size * 2; ++i) {
        const unsigned digit = nibble(p, i);
        if (digit > 9) return std::nullopt;
        value = value * 10 + digit;
    }
    return sign == kNegative ? -value : value;
}

bool storeDecimalHundredths(std::byte* p, std::size_t size, std::int64_t hundredths) {
    const bool negative = hundredths < 0;
    // Negating as unsigned also covers the lowest 64-bit value, which has no positive counterpart.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths) : hundredths;
    if (magnitude > static_cast<std::uint64_t>(maxDecimalHundredths(size))) return false;
    std::vector<unsigned> nibbles(size * 2, 0);
    nibbles[0] = negative && magnitude != 0 ? kNegative : kPositive;
    // Filled from the last digit back: -1234 in 3 bytes becomes D0 12 34.
    for (std::size_t i = size * 2 - 1; i >= 1; --i) {
        nibbles[i] = static_cast<unsigned>(magnitude % 10);
        magnitude /= 10;
    }
    for (std::size_t i = 0; i < size; ++i) p[i] = std::byte(static_cast<unsigned char>((nibbles[2 * i] << 4) | nibbles[2 * i + 1]));
    return true;
}

}  // namespace zeb

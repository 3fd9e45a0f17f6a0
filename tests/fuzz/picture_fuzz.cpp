// The picture parser on any picture and any typed text, into every kind of field: formatting
// keeps the width, and a number stored under a number picture is exactly the number typed.
//
// Input: one byte choosing the field, then the picture text, a NUL, and the typed text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/text/picture.h"

namespace {

using zeb::FieldType;

// The typed text as a whole number of 10^-scale units, or nullopt past 30 digits.
std::optional<__int128> typedValue(std::string_view t, int scale) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    __int128 v = 0;
    int digits = 0, decimals = -1;
    for (char c : t) {
        if (c == '.') {
            decimals = 0;
            continue;
        }
        if (decimals >= 0 && ++decimals > scale) {
            if (c != '0') return std::nullopt;  // more decimals than the field keeps
            continue;
        }
        v = v * 10 + (c - '0');
        if (v != 0 && ++digits > 30) return std::nullopt;
    }
    for (int d = decimals < 0 ? 0 : decimals; d < scale; ++d) v *= 10;
    return negative ? -v : v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view input{reinterpret_cast<const char*>(data) + 1, size - 1};
    const auto nul = input.find('\0');
    const std::string_view pictureText = input.substr(0, nul);
    const std::string_view typed = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
    const auto picture = zeb::parsePicture(pictureText);
    if (!picture) return 0;
    if (picture->width < 1 || picture->width > 255) std::abort();

    const FieldType types[] = {FieldType::Real, FieldType::LongDate, FieldType::Byte, FieldType::String,
                               FieldType::Decimal};
    const FieldType type = types[data[0] % 5];
    const std::size_t sizes[] = {8, 4, 1, 1 + (data[0] >> 3) % 40u, 1 + (data[0] >> 3) % 9u};
    const std::size_t fieldSize = sizes[data[0] % 5];
    std::vector<std::byte> bytes(fieldSize, std::byte{0x20});
    if (type == FieldType::Decimal) zeb::storeDecimalHundredths(bytes.data(), fieldSize, 0);
    if (type == FieldType::Real) zeb::storeReal(bytes.data(), 0.0);
    const zeb::FieldRef field{bytes.data(), type, fieldSize};

    if (zeb::formatField(*picture, field).size() != static_cast<std::size_t>(picture->width)) std::abort();
    const std::vector<std::byte> before = bytes;
    const bool stored = zeb::parseInto(*picture, typed, field);
    if (!stored && bytes != before) std::abort();  // a refused value leaves the field as it was
    if (zeb::formatField(*picture, field).size() != static_cast<std::size_t>(picture->width)) std::abort();

    // What a number picture stored into a whole or packed field is the value typed, exactly.
    if (stored && picture->kind == zeb::PictureKind::Number) {
        std::optional<__int128> held;
        std::optional<__int128> wanted;
        if (type == FieldType::Decimal) {
            if (const auto h = zeb::loadDecimalHundredths(bytes.data(), fieldSize)) held = *h;
            wanted = typedValue(typed, 2);
        } else if (type == FieldType::Byte) {
            held = std::to_integer<int>(bytes[0]);
            wanted = typedValue(typed, 0);
        } else if (type == FieldType::LongDate) {
            held = zeb::loadLong(bytes.data());
            wanted = typedValue(typed, 0);
        }
        if (held && (!wanted || *held != *wanted)) std::abort();
    }
    return 0;
}

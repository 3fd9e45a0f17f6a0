#pragma once
// A field of a record buffer, seen as typed bytes. Record buffers are packed byte images, so a
// field may sit at any offset: values move in and out through memcpy, never through a typed
// reference to the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zeb {

enum class FieldType {
    Real,      // 8-byte IEEE double
    LongDate,  // 32-bit signed day number (see date.h), 0 = no date
    Byte,      // 8-bit unsigned
    String,    // exactly `size` code page 437 bytes, blank padded, no terminator
    Decimal,   // signed packed decimal, `size` bytes, 2 decimal places
};

struct FieldRef {
    std::byte* data = nullptr;
    FieldType type = FieldType::String;
    std::size_t size = 0;
};

inline double loadReal(const std::byte* p) { double v; std::memcpy(&v, p, sizeof v); return v; }
inline void storeReal(std::byte* p, double v) { std::memcpy(p, &v, sizeof v); }
inline std::int32_t loadLong(const std::byte* p) { std::int32_t v; std::memcpy(&v, p, sizeof v); return v; }
inline void storeLong(std::byte* p, std::int32_t v) { std::memcpy(p, &v, sizeof v); }

// A STRING field's bytes as text (with its padding) and assignment with blank padding / cut.
inline std::string_view stringOf(const std::byte* p, std::size_t size) {
    return {reinterpret_cast<const char*>(p), size};
}
inline void assignString(std::byte* p, std::size_t size, std::string_view text) {
    const std::size_t n = text.size() < size ? text.size() : size;
    if (n > 0) std::memcpy(p, text.data(), n);  // an empty view may have no data at all
    std::memset(p + n, ' ', size - n);
}

// A STRING field or memo of a record struct as text (with its padding), and assignment with
// blank padding or cut.
template <std::size_t N>
std::string_view text(const char (&field)[N]) {
    return {field, N};
}
template <std::size_t N>
void setText(char (&field)[N], std::string_view value) {
    assignString(reinterpret_cast<std::byte*>(field), N, value);
}

// Field references to variables of the program, for controls and report items.
inline FieldRef realField(double& value) {
    return {reinterpret_cast<std::byte*>(&value), FieldType::Real, sizeof value};
}
inline FieldRef dateField(std::int32_t& dayNumber) {
    return {reinterpret_cast<std::byte*>(&dayNumber), FieldType::LongDate, sizeof dayNumber};
}
inline FieldRef byteField(std::uint8_t& value) {
    return {reinterpret_cast<std::byte*>(&value), FieldType::Byte, sizeof value};
}
inline FieldRef stringField(char* bytes, std::size_t size) {
    return {reinterpret_cast<std::byte*>(bytes), FieldType::String, size};
}
template <std::size_t N>
FieldRef stringField(char (&bytes)[N]) {
    return stringField(bytes, N);
}
// A string of the program taken as a fixed field of its present length.
inline FieldRef stringField(std::string& text) { return stringField(text.data(), text.size()); }

}  // namespace zeb

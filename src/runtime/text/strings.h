#pragma once
// String helpers shared by the whole program. Texts are code page 437 bytes; only the ASCII
// letters have case.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zeb {

// Whether every byte is below 0x80, eight bytes at a time (the last eight overlapping the
// ones before; a shorter text four, two and one at a time): every text read from or written
// to a file, and every report line, passes here.
inline bool isAscii(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t seen = 0;
    const auto take = [&seen](const char* at, auto word) {
        std::memcpy(&word, at, sizeof word);
        seen |= word;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) take(p + i, std::uint64_t{});
        take(p + n - 8, std::uint64_t{});
    } else {
        if (n & 4) take(p, std::uint32_t{});
        if (n & 2) take(p + (n & 4), std::uint16_t{});
        if (n & 1) take(p + (n & 6), std::uint8_t{});
    }
    return (seen & 0x8080808080808080ull) == 0;
}

// The text without its trailing blanks. Every memo passes here with its blank padding, so a
// long blank tail is skipped eight bytes at a time.
inline std::string_view clip(std::string_view text) {
    static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t size = text.size();
    while (size >= 8 && std::memcmp(text.data() + size - 8, kBlanks, 8) == 0) size -= 8;
    while (size > 0 && text[size - 1] == ' ') --size;
    return text.substr(0, size);
}

// The text without its leading and trailing blanks.
std::string_view trim(std::string_view text);

// The text without leading and trailing blanks, centred in exactly `width` characters (the
// odd blank goes to the right). A text whose trimmed length reaches `width` is cut to it, so
// a text with no surrounding blanks that is exactly `width` long stays unchanged.
std::string centre(std::string_view text, std::size_t width);

// The text without its leading blanks, padded with blanks to its original length.
std::string leftJustify(std::string_view text);

// Exactly `width` characters: the text cut, or padded on the right with blanks.
std::string fit(std::string_view text, std::size_t width);

// ASCII letters in upper (lower) case; every other byte unchanged.
inline char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string upper(std::string_view text);
std::string lower(std::string_view text);
// Whether `text` begins with `prefix`, ASCII letters compared without their case.
bool beginsWithIgnoringCase(std::string_view text, std::string_view prefix);

// True when the text, without surrounding blanks, is a number: an optional sign, digits and
// at most one decimal point, with at least one digit ("2", "-12.5", " 7 "). A blank text is not
// numeric.
bool isNumeric(std::string_view text);

}  // namespace zeb

#pragma once
// String helpers shared by the whole program. Texts are code page 437 bytes; only the ASCII
// letters have case.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zeb {

// Whether every byte is below 0x80, eight bytes at a time: every text read from or written to
// a file, and every report line, passes here.
inline bool isAscii(std::string_view text) {
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        seen |= word;
    }
    for (; i < text.size(); ++i) seen |= static_cast<unsigned char>(text[i]);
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

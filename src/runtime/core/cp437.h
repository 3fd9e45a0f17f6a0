#pragma once
// Code page 437, the character set of record buffers and of the screen model.
#include <cstddef>
#include <string>
#include <string_view>

namespace zeb::cp437 {

// The glyph a byte shows on screen: control bytes are drawn as their PC glyphs (0x01 is a
// smiling face, 0x07 a bullet, ...); byte 0 shows as a blank.
char32_t glyph(unsigned char byte);

// Storage form: a lossless mapping of all 256 bytes to UTF-8. Bytes below 0x80 stay themselves
// (so line breaks in memos stay line breaks for other tools); 0x80..0xFF become their PC letters.
std::string toUtf8(std::string_view bytes);
// The same, appended to `out`.
void appendUtf8(std::string& out, std::string_view bytes);
// Whether `utf8` is the storage form of `byte` (toUtf8 of it), exactly.
bool isStorageFormOf(char byte, std::string_view utf8);
// The inverse of toUtf8; it also accepts the on-screen glyphs of control bytes. A character that
// code page 437 lacks becomes a letter or sign that looks like it ("Ø" an "O", an en dash a "-",
// curly quotes plain ones), or '?' when there is none ("€", "日").
std::string fromUtf8(std::string_view utf8);

// The character of `utf8` that starts at byte `at` (below its size): `byte` gets the byte it
// reads as, as fromUtf8 reads it; returns its length in bytes (1 for a byte that is no UTF-8).
std::size_t readCharacter(std::string_view utf8, std::size_t at, char& byte);

// Where the run of ASCII bytes of `text` starting at `from` ends. Text is mostly ASCII, which
// both directions copy unchanged, so whole runs can be copied at once instead of byte by byte.
std::size_t asciiRunEnd(std::string_view text, std::size_t from);

// The byte of a character typed as a code point: itself below 0x80, its PC letter's byte from
// 0x80 on; -1 when code page 437 has no such letter.
int byteOf(char32_t cp);

// One code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace zeb::cp437

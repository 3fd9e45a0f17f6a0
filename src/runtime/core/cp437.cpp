/*
 * Converts text between code page 437 bytes and Unicode by way of two glyph tables and one reverse
 * map built from them. Going to UTF-8, a byte from 0x80 up is looked up in a table and encoded;
 * coming back, a sequence is decoded to a code point and found in the reverse map, with a
 * similar-looking character as the fallback. Both directions first copy whole ASCII runs, so
 * control bytes pass through as themselves and their glyphs matter only for display and for
 * reading text in.
 */
#include "runtime/core/cp437.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace zeb::cp437 {
namespace {

constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte - 0x80, so order is meaning: entry 30 (U+20A7) belongs to byte 0x9E.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr char32_t kDeleteGlyph = 0x2302;

// Built on the first call and shared afterwards. Byte 0 is left out because its glyph is the
// blank, which is the character of byte 0x20.
const std::unordered_map<char32_t, unsigned char>& reverseTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (int b = 0; b < 128; ++b) t.emplace(kHigh[b], static_cast<unsigned char>(0x80 + b));
        for (int b = 1; b < 32; ++b) t.emplace(kLowGlyphs[b], static_cast<unsigned char>(b));
        t.emplace(kDeleteGlyph, 0x7F);
        return t;
    }();
    return table;
}

}  // namespace

std::size_t asciiRunEnd(std::string_view text, std::size_t from) {
    // Eight bytes at a time while none of them has its high bit set.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    // The bound keeps each eight-byte copy inside the text. A word with a high bit set ends this
    // loop without moving `from`; the byte loop below then finds the exact place and also handles
    // a tail shorter than eight bytes.
    for (std::uint64_t word; from + sizeof word <= text.size(); from += sizeof word) {
        std::memcpy(&word, text.data() + from, sizeof word);
        if (word & kHighBits) break;
    }
    while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80) ++from;
    return from;
}

int byteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    const auto& table = reverseTable();
    const auto found = table.find(cp);
    // The map also holds the glyphs of control bytes and of 0x7F. Those count as not found here:
    // U+263A maps to 0x01 and so gives -1.
    return found == table.end() || found->second < 0x80 ? -1 : found->second;
}

char32_t glyph(unsigned char byte) {
    if (byte < 0x20) return kLowGlyphs[byte];
    if (byte == 0x7F) return kDeleteGlyph;
    if (byte >= 0x80) return kHigh[byte - 0x80];
    return byte;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20A7 takes this branch: its top 4, middle 6 and low 6 bits become E2 82 A7.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf8(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t run = asciiRunEnd(bytes, i);
        out.append(bytes.substr(i, run - i));
        i = run;
        // A run that ends before the text does has stopped at a byte of 0x80 or more, so the index
        // cannot be negative, and consuming that byte guarantees progress.
        if (i < bytes.size()) appendUtf8(out, kHigh[static_cast<unsigned char>(bytes[i++]) - 0x80]);
    }
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    appendUtf8(out, bytes);
    return out;
}

bool isStorageFormOf(char byte, std::string_view utf8) {
    const auto b = static_cast<unsigned char>(byte);
    // A control byte matches only itself, not its on-screen glyph: 0x01 is not matched by the
    // UTF-8 of U+263A.
    if (b < 0x80) return utf8.size() == 1 && utf8[0] == byte;
    std::string form;  // two or three bytes: no allocation
    appendUtf8(form, kHigh[b - 0x80]);
    return utf8 == form;
}

namespace {

// A letter or sign of code page 437 that looks like `cp` (its letter without the accent, a
// plain dash or quote), or '?' when there is none; for characters code page 437 lacks.
char lookAlike(char32_t cp) {
    // U+00C0..U+00FF and U+0100..U+017F, the Latin letters of western and central Europe.
    static constexpr std::string_view kLatin1 = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUY?saaaaaaaceeeeiiiidnooooo/ouuuuy?y";
    static constexpr std::string_view kLatinExtendedA =
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    // Each string holds one character per code point of its range, so adding or dropping one would
    // shift all that follow. U+0141 is entry 0x41 of the second string, an 'L'.
    if (cp >= 0xC0 && cp < 0x100) return kLatin1[cp - 0xC0];
    if (cp >= 0x100 && cp < 0x180) return kLatinExtendedA[cp - 0x100];
    switch (cp) {
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return '-';
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: return '\'';
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: return '"';
        case 0x2039: return '<';
        case 0x203A: return '>';
        case 0x2044: return '/';
        case 0x2026: return '.';
        case 0x02C6: return '^';
        case 0x02DC: return '~';
        case 0x2022: return '\xF9';  // the small bullet
        default: return '?';
    }
}

}  // namespace

std::size_t readCharacter(std::string_view utf8, std::size_t at, char& byte) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
        byte = static_cast<char>(lead);
        return 1;
    }
    // A continuation byte (0x80..0xBF) in lead position gets length 1, which the next check treats
    // as invalid.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t cp = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
    // Testing the length first keeps the loop from reading past the end when a sequence is cut
    // short.
    bool valid = length > 1 && at + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto cont = static_cast<unsigned char>(utf8[at + k]);
        if ((cont & 0xC0) != 0x80) valid = false;
        // E2 82 A7 builds up as 0x02, 0x82, 0x20A7, which the map turns into byte 0x9E.
        cp = (cp << 6) | (cont & 0x3F);
    }
    if (!valid) {
        byte = '?';
        // Only one byte is skipped, so reading resumes right after the bad lead; a cut-off E2 82
        // becomes two question marks.
        return 1;
    }
    const auto& table = reverseTable();
    const auto found = table.find(cp);
    byte = found == table.end() ? lookAlike(cp) : static_cast<char>(found->second);
    return length;
}

std::string fromUtf8(std::string_view utf8) {
    std::string out;
    // Every character yields exactly one byte, so the result never outgrows this room.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t run = asciiRunEnd(utf8, i);
        out.append(utf8.substr(i, run - i));
        i = run;
        // readCharacter needs a position below the size, and the ASCII run may have reached the
        // end.
        if (i == utf8.size()) break;
        char byte;
        i += readCharacter(utf8, i, byte);
        out += byte;
    }
    return out;
}

}  // namespace zeb::cp437

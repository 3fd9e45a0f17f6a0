// Code page 437 and UTF-8: every byte goes there and back unchanged, and a character the code
// page lacks is read as one that looks like it, or '?'.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/cp437.h"

namespace zeb {
namespace {

TEST(Cp437, EveryByteGoesToUtf8AndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(all, cp437::fromUtf8(cp437::toUtf8(all)));
}

// The ASCII run is found eight bytes at a time: a byte with its high bit set is found wherever it
// stands, at the start, inside or at the end of a word of eight, in texts of every length.
TEST(Cp437, AnAsciiRunEndsAtTheFirstHighByteWhereverItStands) {
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string ascii(length, 'a');
        EXPECT_EQ(cp437::asciiRunEnd(ascii, 0), length);
        for (std::size_t at = 0; at < length; ++at) {
            std::string text = ascii;
            text[at] = '\x82';
            for (std::size_t from = 0; from <= at; ++from)
                EXPECT_EQ(cp437::asciiRunEnd(text, from), at) << "length " << length << ", high byte at " << at;
            EXPECT_EQ(cp437::asciiRunEnd(text, at + 1), length);
            // The run and the conversion agree: the letter becomes its two bytes, the rest stays.
            std::string out = "x";
            cp437::appendUtf8(out, text);
            EXPECT_EQ(out, "x" + std::string(at, 'a') + "\xC3\xA9" + std::string(length - at - 1, 'a'));
        }
    }
}

TEST(Cp437, TheStorageFormOfAByteIsItsUtf8AndNothingElse) {
    struct Case {
        char byte;
        std::string utf8;
        bool storageForm;
    } cases[] = {
        {'a', "a", true},
        {'\x82', "\xC3\xA9", true},        // e-acute
        {'\xE1', "\xC3\x9F", true},        // sharp s
        {'\x82', "e", false},               // its look-alike
        {'-', "\xE2\x80\x93", false},      // an en dash reads as '-' but is not its form
        {'a', "ab", false},
        {'\x82', "\xC3\xA9x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437::isStorageFormOf(c.byte, c.utf8), c.storageForm) << static_cast<int>(static_cast<unsigned char>(c.byte));
}

TEST(Cp437, ACharacterTheCodePageLacksReadsAsALookAlikeOrAQuestionMark) {
    struct Case {
        const char* utf8;
        const char* read;
    } cases[] = {
        {"\xC3\x98resund", "Oresund"},                   // Ø
        {"\xC3\x86r\xC3\xB8", "\x92ro"},                 // Æ is in the code page, ø is not
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xA2" "dz"},  // Łódź: ó is in it
        {"\xC5\xA0" "koda \xC4\x8C" "esk\xC3\xA1", "Skoda Cesk\xA0"},
        {"a \xE2\x80\x93 b \xE2\x80\x94 c", "a - b - c"},
        {"\xE2\x80\x9C" "quoted\xE2\x80\x9D \xE2\x80\x98" "it\xE2\x80\x99" "s\xE2\x80\x99", "\"quoted\" 'it's'"},
        {"5 \xE2\x82\xAC", "5 ?"},                       // no euro sign, nothing like it
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},              // one cell for each character
        {"bad \xFF byte", "bad ? byte"},                 // not UTF-8 at all
    };
    for (const Case& c : cases) EXPECT_EQ(c.read, cp437::fromUtf8(c.utf8)) << c.utf8;
}

}  // namespace
}  // namespace zeb

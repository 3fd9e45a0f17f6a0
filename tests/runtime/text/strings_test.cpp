/*
 * Checks helpers for fixed-width, blank-padded text: trimming, centring, justifying, fitting,
 * upper case and tests of content. Most are compared with literal results; clip and isAscii are
 * also swept over lengths 0 to 40, because they handle several bytes at once. The tests share no
 * state and can run in any order.
 */
#include "runtime/text/strings.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(StringsTest, ClipCutsOnlyTrailingBlanks) {
    EXPECT_EQ(clip("  abc  "), "  abc");
    EXPECT_EQ(clip("abc"), "abc");
    EXPECT_EQ(clip("    "), "");
    EXPECT_EQ(clip(""), "");
}

// clip and isAscii read eight bytes at a time: every length, and a blank or a high byte at
// every position, against the byte-by-byte reading.
TEST(StringsTest, ClipAndIsAsciiAgreeWithAByteByByteReadingAtEveryLengthAndPosition) {
    for (std::size_t size = 0; size <= 40; ++size) {
        // mark runs one past the last position on purpose: when it equals size no letter is
        // placed, and the all-blank string must clip to nothing.
        for (std::size_t mark = 0; mark <= size; ++mark) {
            std::string text(size, ' ');
            if (mark < size) text[mark] = 'x';  // one letter, blanks around it
            // Everything up to and including the letter stays: with size 10 and the letter at
            // position 3, four characters are kept.
            const std::size_t kept = mark < size ? mark + 1 : 0;
            EXPECT_EQ(clip(text).size(), kept) << size << " " << mark;

            std::string ascii(size, 'a');
            EXPECT_TRUE(isAscii(ascii)) << size;
            if (mark < size) {
                // 0x80 and 0xff are the lowest and highest bytes outside ASCII, 0x7f the last one
                // inside. They overwrite the same position in turn, so only one byte ever differs
                // from the letters around it.
                ascii[mark] = '\x80';
                EXPECT_FALSE(isAscii(ascii)) << size << " " << mark;
                ascii[mark] = '\xff';
                EXPECT_FALSE(isAscii(ascii)) << size << " " << mark;
                ascii[mark] = '\x7f';
                EXPECT_TRUE(isAscii(ascii)) << size << " " << mark;
            }
        }
    }
}

TEST(StringsTest, CentreTrimsThenCentresInTheWidth) {
    struct Case { std::string_view text; std::size_t width; std::string_view expected; };
    // The text is trimmed first, then the spare width is halved: abcd in 7 leaves three blanks,
    // one to the left and two to the right.
    const Case cases[] = {
        {"abc", 7, "  abc  "},
        {"abcd", 7, " abcd  "},       // the odd blank goes right
        {"  ab      ", 6, "  ab  "},  // surrounding blanks do not count
        {"", 4, "    "},
        {"       ", 3, "   "},
        {"abcdef", 6, "abcdef"},      // exactly the width: unchanged
        {"abcdefgh", 6, "abcdef"},    // longer: cut
        {"x", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(centre(c.text, c.width), c.expected) << "'" << c.text << "'";
}

TEST(StringsTest, CentreOfAFullMessageLine) {
    const std::string full(45, 'x');
    EXPECT_EQ(centre(full, 45), full);
    // The message has 25 letters and blanks, so 20 of the 45 places are spare, ten on each side.
    // Its padding up to 45 must be trimmed first, or the text would count as full and stay at the
    // left.
    std::string padded = "Procedure Not Yet Defined";
    padded.resize(45, ' ');
    EXPECT_EQ(centre(padded, 45), std::string(10, ' ') + "Procedure Not Yet Defined" + std::string(10, ' '));
}

TEST(StringsTest, LeftJustifyKeepsTheLength) {
    // The three leading blanks move to the end, so the result is still eight characters long.
    EXPECT_EQ(leftJustify("   lpt2 "), "lpt2    ");
    EXPECT_EQ(leftJustify("abc"), "abc");
    EXPECT_EQ(leftJustify("   "), "   ");
}

TEST(StringsTest, FitCutsOrPads) {
    EXPECT_EQ(fit("abcdef", 3), "abc");
    EXPECT_EQ(fit("ab", 4), "ab  ");
    EXPECT_EQ(fit("", 2), "  ");
}

TEST(StringsTest, UpperChangesOnlyAsciiLetters) {
    // The text includes the characters that lie just outside A to Z and a to z in ASCII, so a
    // range test that is off by one would show.
    EXPECT_EQ(upper("lpt2 az{}@[`"), "LPT2 AZ{}@[`");
    EXPECT_EQ(upper("\x81\xa4"), "\x81\xa4");  // PC accented letters stay as they are
}

TEST(StringsTest, IsNumeric) {
    struct Case { std::string_view text; bool numeric; };
    // At least one digit is needed; a sign or a point alone is no number. Blanks may surround the
    // number but not split it.
    const Case cases[] = {
        {"2", true},    {"0", true},     {"-12.5", true}, {"+3", true},  {" 7 ", true},
        {".5", true},   {"5.", true},    {"", false},     {" ", false},  {"X", false},
        {"-", false},   {".", false},    {"1.2.3", false}, {"1 2", false}, {"12a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isNumeric(c.text), c.numeric) << "'" << c.text << "'";
}

TEST(StringsTest, FourthCharacterOfAPortName) {
    // substr counts from zero, so position 3 is the fourth character. For a port name without a
    // number that character is a blank, which is not numeric.
    EXPECT_TRUE(isNumeric(std::string_view{"LPT2"}.substr(3, 1)));
    EXPECT_FALSE(isNumeric(std::string_view{"LPTX"}.substr(3, 1)));
    EXPECT_FALSE(isNumeric(std::string_view{"LPT "}.substr(3, 1)));
}

}  // namespace
}  // namespace zeb

/*
 * Checks the path from picture text to shown text and back into field bytes. Most tests are
 * tables: the picture goes through pic, the value through formatNumber, formatField or parseInto,
 * and the outcome is compared with literal text or with the bytes read back. Fields owns the raw
 * bytes, and the FieldRefs it hands out point into them. Tests of refused input first store a
 * known value, so that a refusal can be seen to leave the field as it was.
 */
#include "runtime/text/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace zeb {
namespace {

// A picture that does not parse marks the test failed and yields a default Picture, so the caller
// goes on instead of reading an empty optional. EXPECT is used because the ASSERT macros only work
// in functions that return void.
Picture pic(std::string_view text) {
    const auto p = parsePicture(text);
    EXPECT_TRUE(p) << text;
    return p.value_or(Picture{});
}

// One field of each type in its own bytes, as a record buffer would hold them.
struct Fields {
    // The arrays start as zero bytes. Their sizes must match the lengths given in the FieldRefs
    // below, or a store would run past its array.
    std::array<std::byte, 8> realBytes{};
    std::array<std::byte, 4> dateBytes{};
    std::array<std::byte, 1> byteBytes{};
    std::array<std::byte, 3> decimalBytes{};
    std::array<std::byte, 10> stringBytes{};

    // Each FieldRef points into this object, so a Fields must outlive the references taken from
    // it.
    FieldRef real() { return {realBytes.data(), FieldType::Real, 8}; }
    FieldRef date() { return {dateBytes.data(), FieldType::LongDate, 4}; }
    FieldRef byte() { return {byteBytes.data(), FieldType::Byte, 1}; }
    FieldRef decimal() { return {decimalBytes.data(), FieldType::Decimal, 3}; }
    FieldRef string() { return {stringBytes.data(), FieldType::String, 10}; }
};

TEST(PictureTest, ParsesThePicturesOfTheProgram) {
    struct Case { std::string_view text; Picture expected; };
    // The tag letter may be upper or lower case. A zero in front of the width selects zero
    // padding, with or without the at sign, so N05 and @n05 are the same picture. The width counts
    // every character shown: @n6.2 is six in all, including the point and two decimals. For @d2
    // the width is 10, the length of mm/dd/yyyy.
    const Case cases[] = {
        {"@n5", {PictureKind::Number, 5, 0}},     {"@n3", {PictureKind::Number, 3, 0}},
        {"@n6", {PictureKind::Number, 6, 0}},     {"@n6.2", {PictureKind::Number, 6, 2}},
        {"@N6.2", {PictureKind::Number, 6, 2}},   {"@d2", {PictureKind::Date, 10, 0}},
        {"@D2", {PictureKind::Date, 10, 0}},      {"@s20", {PictureKind::String, 20, 0}},
        {"@s15", {PictureKind::String, 15, 0}},   {"@S80", {PictureKind::String, 80, 0}},
        {"@s255", {PictureKind::String, 255, 0}}, {"N05", {PictureKind::ZeroPadded, 5, 0}},
        {"@n05", {PictureKind::ZeroPadded, 5, 0}}, {"@n3.1", {PictureKind::Number, 3, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePicture(c.text), c.expected) << c.text;
}

TEST(PictureTest, RefusesWhatIsNoPicture) {
    // String widths run from 1 to 255, so 0 and 256 are refused. Decimals need room for the point
    // and one digit before it: @n3.1 just fits with 1 + 1 + 1, while @n2.1 is one short and @n6.5
    // would need seven. Anything left over after a complete picture refuses the whole text.
    for (std::string_view text : {"", "@", "@n", "@s", "@s0", "@s256", "@s1000", "@n6.5", "@n2.1",
                                  "@n6.", "@nx", "@s20x", "@d1", "@d", "@x5", "s20", "N", "N0",
                                  "@n-5", "@n6.2.1"})
        EXPECT_FALSE(parsePicture(text)) << text;
}

TEST(PictureTest, FormatsNumbers) {
    struct Case { std::string_view picture; double value; std::string_view expected; };
    // The sign takes one of the places: -1234 fills five, -12345 does not fit and shows hashes.
    // Halves round away from zero, so 12.5 gives 13 and -12.5 gives -13. The width is judged after
    // rounding: 999.996 becomes 1000.00, seven characters, and overflows @n6.2. A negative value
    // that rounds to zero loses its sign. A date picture shows blanks for zero and for a number
    // that is not whole.
    const Case cases[] = {
        {"@n5", 42, "   42"},       {"@n5", 0, "    0"},        {"@n5", 99999, "99999"},
        {"@n5", 100000, "#####"},   {"@n5", -1234, "-1234"},    {"@n5", -12345, "#####"},
        {"@n5", 12.5, "   13"},     {"@n5", -12.5, "  -13"},    {"@n5", 12.49, "   12"},
        {"@n3", 7, "  7"},          {"@n3", 999, "999"},        {"@n3", 1000, "###"},
        {"@n6", 123456, "123456"},  {"@n6.2", 999.99, "999.99"}, {"@n6.2", 0, "  0.00"},
        {"@n6.2", 1.5, "  1.50"},   {"@n6.2", -1.5, " -1.50"},  {"@n6.2", 0.005, "  0.01"},
        {"@n6.2", -0.001, "  0.00"}, {"@n6.2", 999.996, "######"}, {"@n6.2", 1000, "######"},
        {"N05", 1, "00001"},        {"N05", 99999, "99999"},    {"N05", 100000, "#####"},
        {"N05", 0, "00000"},        {"N05", -42, "-0042"},      {"@n5", 1e300, "#####"},
        {"@d2", 81512, "02/29/2024"}, {"@d2", 0, "          "}, {"@d2", 2.5, "          "},
        {"@s8", 12.5, "12.5    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(pic(c.picture), c.value), c.expected) << c.picture << " " << c.value;
}

TEST(PictureTest, NotANumberShowsHashes) {
    // Neither value has digits to show, and converting one to an integer would be undefined. The
    // number of hashes still follows the width of the picture, five and six here.
    EXPECT_EQ(formatNumber(pic("@n5"), std::numeric_limits<double>::quiet_NaN()), "#####");
    EXPECT_EQ(formatNumber(pic("@n6.2"), std::numeric_limits<double>::infinity()), "######");
}

TEST(PictureTest, FormatsEveryFieldType) {
    Fields f;
    storeReal(f.realBytes.data(), 7);
    EXPECT_EQ(formatField(pic("@n5"), f.real()), "    7");

    // These are the outermost dates that typed input accepts as well: ParsesTypedDates refuses
    // 12/31/1800 and 1/1/10000, the days just outside.
    storeLong(f.dateBytes.data(), *dayNumber(1801, 1, 1));
    EXPECT_EQ(formatField(pic("@d2"), f.date()), "01/01/1801");
    storeLong(f.dateBytes.data(), *dayNumber(9999, 12, 31));
    EXPECT_EQ(formatField(pic("@d2"), f.date()), "12/31/9999");
    // No date is shown as blanks in the full width of ten, so whatever stands beside the field
    // keeps its column.
    storeLong(f.dateBytes.data(), kNoDate);
    EXPECT_EQ(formatField(pic("@d2"), f.date()), std::string(10, ' '));
    storeLong(f.dateBytes.data(), -7);  // a damaged date shows no date, not garbage
    EXPECT_EQ(formatField(pic("@d2"), f.date()), std::string(10, ' '));

    // The largest byte value. Read as a signed byte it would show as -1.
    f.byteBytes[0] = std::byte{255};
    EXPECT_EQ(formatField(pic("@n3"), f.byte()), "255");

    // 99999 hundredths, which is 999.99, is as much as the three-byte field takes; the parsing
    // test below shows 1000.00 refused.
    ASSERT_TRUE(storeDecimalHundredths(f.decimalBytes.data(), 3, 99999));
    EXPECT_EQ(formatField(pic("@n6.2"), f.decimal()), "999.99");
    ASSERT_TRUE(storeDecimalHundredths(f.decimalBytes.data(), 3, -149));
    EXPECT_EQ(formatField(pic("@n6.2"), f.decimal()), " -1.49");
    EXPECT_EQ(formatField(pic("@n5"), f.decimal()), "   -1");  // rounded once, not 1.49 -> 1.5 -> 2
    EXPECT_EQ(formatField(pic("@s8"), f.decimal()), "-1.49   ");
    // These bytes hold no valid decimal. The field must show hashes in the width of the picture,
    // not a number made up from them.
    f.decimalBytes = {std::byte{0xAB}, std::byte{0xCD}, std::byte{0xEF}};
    EXPECT_EQ(formatField(pic("@n6.2"), f.decimal()), "######");

    // Nine letters in ten bytes leave one stored blank. The twelve-wide picture below adds two
    // more, which gives three.
    assignString(f.stringBytes.data(), 10, "Milestone");
    EXPECT_EQ(formatField(pic("@s5"), f.string()), "Miles");         // shown narrower than stored
    EXPECT_EQ(formatField(pic("@s12"), f.string()), "Milestone   ");  // wider: blank padded
}

TEST(PictureTest, ParsesTypedNumbersIntoAReal) {
    struct Case { std::string_view picture, typed; bool ok; double stored; };
    // Typed text is judged by its value as the picture would show it, not by its own length. Under
    // @n6.2 the text 1000 would become 1000.00, seven characters, and is refused, while -99.99
    // fills exactly six. Blanks around the number, leading zeros and a plus sign do not matter,
    // and no text at all means zero. 12.0 passes a picture without decimals because nothing is
    // lost; 12.5 would lose its half.
    const Case cases[] = {
        {"@n5", "42", true, 42},        {"@n5", " 42 ", true, 42},     {"@n5", "99999", true, 99999},
        {"@n5", "00042", true, 42},     {"@n5", "-1234", true, -1234}, {"@n5", "", true, 0},
        {"@n5", "   ", true, 0},        {"@n5", "+7", true, 7},        {"@n5", "12.0", true, 12},
        {"@n5", "100000", false, 0},    {"@n5", "-12345", false, 0},   {"@n5", "12.5", false, 0},
        {"@n5", "abc", false, 0},       {"@n5", "1 2", false, 0},      {"@n5", "-", false, 0},
        {"@n5", ".", false, 0},         {"@n5", "1e3", false, 0},      {"@n5", "--1", false, 0},
        {"@n6.2", "999.99", true, 999.99}, {"@n6.2", "1.5", true, 1.5}, {"@n6.2", ".25", true, 0.25},
        {"@n6.2", "12.", true, 12},     {"@n6.2", "-99.99", true, -99.99},
        {"@n6.2", "1000", false, 0},    {"@n6.2", "1.234", false, 0},  {"@n6.2", "-999.99", false, 0},
        {"@n3", "999", true, 999},      {"@n3", "1000", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " '" << c.typed << "'");
        Fields f;
        // 555 is the value of no case, so it cannot be mistaken for something that parseInto
        // stored.
        storeReal(f.realBytes.data(), 555);
        EXPECT_EQ(parseInto(pic(c.picture), c.typed, f.real()), c.ok);
        EXPECT_DOUBLE_EQ(loadReal(f.realBytes.data()), c.ok ? c.stored : 555);  // unchanged when refused
    }
}

TEST(PictureTest, ParsesTypedNumbersIntoADecimalWithinItsRange) {
    struct Case { std::string_view picture, typed; bool ok; std::int64_t hundredths; };
    // Both the picture and the field set limits here. The long numbers are chosen for what a
    // 64-bit count of hundredths would do with them: 184467440737095517 times 100 is 84 more than
    // 2 to the power 64, so a wrapped product would be 84 and would be stored as a
    // harmless-looking 0.84. 92233720368547759 times 100 passes the signed limit only. The last
    // row shows that a wide picture still takes a value that fits.
    const Case cases[] = {
        {"@n6.2", "999.99", true, 99999}, {"@n6.2", "0.01", true, 1},   {"@n6.2", "-99.5", true, -9950},
        {"@n6.2", "", true, 0},           {"@n6.2", "1.999", false, 0}, {"@n6.2", "x", false, 0},
        {"@n8.2", "1000.00", false, 0},   // the picture allows it, three bytes do not
        {"@n8.3", "1.005", false, 0},     // the field keeps only hundredths
        // Wide pictures allow more digits than any field holds; none may wrap round.
        {"@n22.2", "184467440737095517", false, 0},
        {"@n22.2", "-184467440737095517", false, 0},
        {"@n22.2", "99999999999999999.9", false, 0},
        {"@n22.2", "92233720368547759", false, 0},
        {"@n22.2", "1844674407370955.17", false, 0},
        {"@n22.2", "999.99", true, 99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " '" << c.typed << "'");
        Fields f;
        // Stops the case if the starting value cannot be stored, since the check for an unchanged
        // field would then mean nothing. No case stores 42.42.
        ASSERT_TRUE(storeDecimalHundredths(f.decimalBytes.data(), 3, 4242));
        EXPECT_EQ(parseInto(pic(c.picture), c.typed, f.decimal()), c.ok);
        EXPECT_EQ(loadDecimalHundredths(f.decimalBytes.data(), 3), c.ok ? c.hundredths : 4242);
    }
}

TEST(PictureTest, ParsesTypedNumbersIntoAByte) {
    Fields f;
    EXPECT_TRUE(parseInto(pic("@n3"), "255", f.byte()));
    EXPECT_EQ(f.byteBytes[0], std::byte{255});
    // -1 fits the three places and 256 fits the five, so it is the range of the byte, 0 to 255,
    // that refuses them. The 255 stored before must survive both.
    EXPECT_FALSE(parseInto(pic("@n3"), "-1", f.byte()));
    EXPECT_FALSE(parseInto(pic("@n5"), "256", f.byte()));
    EXPECT_EQ(f.byteBytes[0], std::byte{255});
    // Empty text stores zero, as it does for the other number fields, and counts as accepted.
    EXPECT_TRUE(parseInto(pic("@n3"), "", f.byte()));
    EXPECT_EQ(f.byteBytes[0], std::byte{0});
}

TEST(PictureTest, ParsesTypedDates) {
    struct Case { std::string_view typed; bool ok; int year, month, day; };
    // Month and day take one or two digits, the year two or four. Two-digit years turn at 50: 49
    // is 2049 and 50 is 1950. The date must exist in the calendar, so 02/29 passes for 2024 and
    // fails for 2023. Only slashes separate the parts, there must be exactly three, and none may
    // be empty.
    const Case cases[] = {
        {"02/29/2024", true, 2024, 2, 29}, {"2/9/2024", true, 2024, 2, 9},  {" 12/31/9999 ", true, 9999, 12, 31},
        {"01/01/1801", true, 1801, 1, 1},  {"3/4/49", true, 2049, 3, 4},    {"3/4/50", true, 1950, 3, 4},
        {"3/4/00", true, 2000, 3, 4},      {"3/4/99", true, 1999, 3, 4},
        {"02/29/2023", false, 0, 0, 0},    {"13/01/2024", false, 0, 0, 0},  {"00/10/2024", false, 0, 0, 0},
        {"04/31/2024", false, 0, 0, 0},    {"12/31/1800", false, 0, 0, 0},  {"1/1/10000", false, 0, 0, 0},
        {"1/1/202", false, 0, 0, 0},       {"1-1-2024", false, 0, 0, 0},    {"1/1", false, 0, 0, 0},
        {"a/b/cdef", false, 0, 0, 0},      {"1/1/2024/5", false, 0, 0, 0},  {"001/1/2024", false, 0, 0, 0},
        {"1//2024", false, 0, 0, 0},       {"-1/1/2024", false, 0, 0, 0},
    };
    // No accepted row is 1 January 2000, so a date that was stored can be told from one that was
    // left alone.
    const std::int32_t before = *dayNumber(2000, 1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.typed << "'");
        Fields f;
        storeLong(f.dateBytes.data(), before);
        EXPECT_EQ(parseInto(pic("@d2"), c.typed, f.date()), c.ok);
        // The refused rows carry zeros for the date, so dayNumber is asked, and its optional read,
        // only for the accepted ones.
        const std::int32_t expected = c.ok ? *dayNumber(c.year, c.month, c.day) : before;
        EXPECT_EQ(loadLong(f.dateBytes.data()), expected);
    }
}

TEST(PictureTest, BlankDateClearsTheDate) {
    Fields f;
    storeLong(f.dateBytes.data(), *dayNumber(2000, 1, 1));
    // Blanks are an accepted input that clears the field, unlike a malformed date, which is
    // refused and leaves the old date standing.
    EXPECT_TRUE(parseInto(pic("@d2"), "          ", f.date()));
    EXPECT_EQ(loadLong(f.dateBytes.data()), kNoDate);
    EXPECT_EQ(formatField(pic("@d2"), f.date()), std::string(10, ' '));
}

TEST(PictureTest, DateRoundTripsThroughItsText) {
    Fields f;
    ASSERT_TRUE(parseInto(pic("@d2"), "7/4/1976", f.date()));
    const std::string shown = formatField(pic("@d2"), f.date());
    EXPECT_EQ(shown, "07/04/1976");
    // The field is cleared in between, so the last check can only pass if the second parse stored
    // the date again.
    storeLong(f.dateBytes.data(), kNoDate);
    ASSERT_TRUE(parseInto(pic("@d2"), shown, f.date()));
    EXPECT_EQ(loadLong(f.dateBytes.data()), *dayNumber(1976, 7, 4));
}

TEST(PictureTest, StringsAreStoredBlankPaddedAndCut) {
    Fields f;
    // The picture allows 40 characters and the field holds ten. Text that is too long is cut to
    // the field and still accepted, whereas a number too large for its field is refused.
    EXPECT_TRUE(parseInto(pic("@s40"), "Alpha", f.string()));
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), "Alpha     ");
    EXPECT_TRUE(parseInto(pic("@s40"), "A much longer text", f.string()));
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), "A much lon");
    EXPECT_TRUE(parseInto(pic("@s40"), " Numeric", f.string()));  // a leading blank is kept
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), " Numeric  ");
    // The whole field is overwritten, so nothing of the earlier text is left behind.
    EXPECT_TRUE(parseInto(pic("@s40"), "", f.string()));
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), "          ");
}

TEST(PictureTest, NumberAndDatePicturesOverAStringFieldStoreTheCheckedText) {
    Fields f;
    // A string field receives the text in the form of the picture, without its leading blanks: 1.5
    // is stored as 1.50 and 1/2/2003 as 01/02/2003, which just fills the ten bytes. Text that is
    // no number is refused and the stored text stays.
    EXPECT_TRUE(parseInto(pic("@n6.2"), "1.5", f.string()));
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), "1.50      ");
    EXPECT_FALSE(parseInto(pic("@n6.2"), "abc", f.string()));
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), "1.50      ");
    EXPECT_TRUE(parseInto(pic("@d2"), "1/2/2003", f.string()));
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), "01/02/2003");
    // Into a number field empty text would store zero, but here it must not become 00000. The view
    // is default constructed, so its pointer is null and only its size may be relied on.
    EXPECT_TRUE(parseInto(pic("N05"), std::string_view{}, f.string()));  // nothing typed: blanks
    EXPECT_EQ(stringOf(f.stringBytes.data(), 10), "          ");
}

}  // namespace
}  // namespace zeb

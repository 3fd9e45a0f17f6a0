// What a terminal sends, byte by byte, and the keys it makes: the sequences of xterm, VT220
// and the Linux console, split anywhere; Escape alone after its delay; Alt+letter; unknown and
// unfinished sequences dropped; bracketed paste; characters code page 437 lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/cp437.h"
#include "runtime/screen/key_parser.h"
#include "runtime/screen/monochrome.h"

namespace zeb {
namespace {

// The keys of `input`, fed one byte at a time; a '|' stands for the escape delay running out,
// a '/' for the end of what the terminal sent in one read.
std::vector<KeyCode> keysOf(KeyParser& parser, std::string_view input) {
    // Keys collect in one vector in the order the parser makes them, whether feed, expire or
    // endOfRead adds them. The two marker characters are consumed here, so a case cannot send a
    // literal '|' or '/' to the parser.
    std::vector<KeyEvent> events;
    for (char c : input) {
        if (c == '|') {
            parser.expire(events);
        } else if (c == '/') {
            parser.endOfRead(events);
        } else {
            // char may be signed. Without the cast a byte above 0x7F would turn negative and reach
            // the parser as a different value.
            parser.feed(static_cast<unsigned char>(c), events);
        }
    }
    std::vector<KeyCode> codes;
    for (const KeyEvent& e : events) codes.push_back(e.code);
    return codes;
}

// Starts from a fresh parser, so nothing half read leaks from one case into the next. Tests that
// go on with the same parser, or ask for pending() or inPaste(), use the overload above.
std::vector<KeyCode> keysOf(std::string_view input) {
    KeyParser parser;
    return keysOf(parser, input);
}

struct SequenceCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Converted to a string_view up to the first zero byte, so a sequence containing a zero byte
    // cannot be written here.
    const char* bytes;
    std::vector<KeyCode> keys;
};

class TerminalSequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TerminalSequences, MakeTheirKeys) { EXPECT_EQ(keysOf(GetParam().bytes), GetParam().keys); }

// Some literals are split after \x1b because a hex escape swallows every hex digit that follows:
// "\x1ba" would be one oversized character, not Escape and 'a'. Dropped sequences end in a plain
// 'x' to show exactly where the parser resumes; in "\x1b[M !!x" the three bytes after M belong to
// the mouse report, and typing starts at 'x'.
INSTANTIATE_TEST_SUITE_P(
    Keys, TerminalSequences,
    ::testing::Values(
        SequenceCase{"Vt220Home", "\x1b[1~", {key::Home}},
        SequenceCase{"Vt220Insert", "\x1b[2~", {key::Insert}},
        SequenceCase{"Vt220Delete", "\x1b[3~", {key::Delete}},
        SequenceCase{"Vt220End", "\x1b[4~", {key::End}},
        SequenceCase{"Vt220PgUp", "\x1b[5~", {key::PgUp}},
        SequenceCase{"Vt220PgDn", "\x1b[6~", {key::PgDn}},
        SequenceCase{"RxvtHomeEnd", "\x1b[7~\x1b[8~", {key::Home, key::End}},
        SequenceCase{"XtermHomeEnd", "\x1b[H\x1b[F\x1bOH\x1bOF", {key::Home, key::End, key::Home, key::End}},
        SequenceCase{"ShiftTab", "\x1b[Z", {key::ShiftTab}},
        SequenceCase{"ArrowsBothModes", "\x1b[A\x1b[B\x1bOC\x1bOD", {key::Up, key::Down, key::Right, key::Left}},
        SequenceCase{"ModifiedArrow", "\x1b[1;5A", {key::Up}},
        SequenceCase{"Ss3F1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key::fn(1), key::fn(2), key::fn(3), key::fn(4)}},
        SequenceCase{"LinuxF1ToF5", "\x1b[[A\x1b[[B\x1b[[E", {key::fn(1), key::fn(2), key::fn(5)}},
        SequenceCase{"Vt220F5ToF12",
                     "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                     {key::fn(5), key::fn(6), key::fn(10), key::fn(11), key::fn(12)}},
        SequenceCase{"OldXtermF1", "\x1b[11~", {key::fn(1)}},
        SequenceCase{"KeypadEnter", "\x1bOM", {key::Enter}},
        SequenceCase{"AltLetter", "\x1b" "a\x1bX", {key::alt('a'), key::alt('x')}},
        SequenceCase{"TextAroundASequence", "a\x1b[3~b", {'a', key::Delete, 'b'}},
        SequenceCase{"ControlKeys", "\r\n\t\x08\x7f\x01", {key::Enter, key::Enter, key::Tab, key::Backspace, key::Backspace}},
        SequenceCase{"UnknownTildeDropped", "\x1b[99~x", {'x'}},
        SequenceCase{"UnknownFinalDropped", "\x1b[5q\x1b[?1;2cx", {'x'}},
        SequenceCase{"SgrMouseDropped", "\x1b[<0;10;5Mx", {'x'}},
        SequenceCase{"X10MouseDropped", "\x1b[M !!x", {'x'}},
        SequenceCase{"AltDigitDropped", "\x1b" "5x", {'x'}},
        SequenceCase{"PasteEndWithoutAStartDropped", "\x1b[201~x\x1b[200~y\x1b[201~\x1b[201~z",
                     {'x', key::PasteStart, 'y', key::PasteEnd, 'z'}},
        SequenceCase{"UnfinishedSequenceDroppedAfterTheDelay", "\x1b[1|x\x1b[|y", {'x', 'y'}},
        SequenceCase{"LoneEscapeAfterTheDelay", "\x1b|x", {key::Esc, 'x'}},
        SequenceCase{"EscapeTwice", "\x1b\x1b|", {key::Esc, key::Esc}},
        SequenceCase{"EscapeOAfterTheDelayIsAltO", "\x1bO|", {key::alt('o')}},
        SequenceCase{"EscapeThenSequence", "\x1b\x1b[2~", {key::Esc, key::Insert}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyParser, ASequenceSplitAnywhereMakesOneKeyAndNoEscapeOnTheWay) {
    const std::string bytes = "\x1b[15~";
    // The five bytes are cut after 1, 2, 3 and 4, so both halves hold something. At 1 the first
    // half is a bare Escape, which must stay pending because neither the delay nor the end of a
    // read is signalled.
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        KeyParser parser;
        EXPECT_TRUE(keysOf(parser, bytes.substr(0, split)).empty()) << split;
        EXPECT_TRUE(parser.pending()) << split;
        // The same parser takes the rest, so the key can only come from state kept between the two
        // calls.
        EXPECT_EQ(keysOf(parser, bytes.substr(split)), std::vector<KeyCode>{key::fn(5)}) << split;
        EXPECT_FALSE(parser.pending());
    }
}

TEST(KeyParser, ALoneEscapeWaitsForItsDelay) {
    KeyParser parser;
    EXPECT_TRUE(keysOf(parser, "\x1b").empty());
    EXPECT_TRUE(parser.pending());
    // This call feeds no byte at all; the Escape key comes from expire alone.
    EXPECT_EQ(keysOf(parser, "|"), std::vector<KeyCode>{key::Esc});
    EXPECT_FALSE(parser.pending());
}

// Escape is Alt only together with its letter in one read: a letter in the next read, however
// soon, is typed after the Escape key. A sequence begun in one read ends in the next.
TEST(KeyParser, WhatArrivesInOneReadDecidesWhetherEscapeIsAlt) {
    struct Case {
        const char* reads;
        std::vector<KeyCode> keys;
    };
    // Where Escape is the last byte before '/', as in "\x1b[A/\x1b/", endOfRead has to deliver the
    // key itself, since neither a byte nor the delay follows. In "\x1b[/15~/" the same call must
    // leave the sequence alone, for its '[' has already arrived.
    const Case cases[] = {
        {"\x1b" "c/", {key::alt('c')}},
        {"\x1b/c/", {key::Esc, 'c'}},
        {"\x1b/\x1b" "c/", {key::Esc, key::alt('c')}},
        {"\x1b\x1b/", {key::Esc, key::Esc}},
        {"a\x1b/x/", {'a', key::Esc, 'x'}},
        {"\x1b[/15~/", {key::fn(5)}},
        {"\x1b[A/\x1b/", {key::Up, key::Esc}},
    };
    for (const Case& c : cases) EXPECT_EQ(keysOf(c.reads), c.keys) << c.reads;
}

TEST(KeyParser, PastedTextIsTextAndItsLineBreaksAreNoEnter) {
    KeyParser parser;
    // Inside the paste "\r\n" gives one PasteBreak and so does a lone "\n", the tab becomes a
    // blank, and both the Delete sequence and the expired Escape leave no key. The '\r' after the
    // end marker is Enter again.
    EXPECT_EQ(keysOf(parser, "\x1b[200~ab\r\ncd\ne\tf\x1b[3~\x1b|g\x1b[201~\r"),
              (std::vector<KeyCode>{key::PasteStart, 'a', 'b', key::PasteBreak, 'c', 'd', key::PasteBreak, 'e', ' ',
                                    'f', 'g', key::PasteEnd, key::Enter}));
    EXPECT_FALSE(parser.inPaste());
}

TEST(KeyParser, LettersOfCodePage437AreTypedAndOthersAreNotStorable) {
    struct Case {
        // A whole character, not a byte of its UTF-8 form: feed is handed code points here.
        char32_t typed;
        KeyCode key;
    };
    // "ø" and "€" are not in code page 437; "é", "£" and "½" are.
    for (const Case c : {Case{U'é', 0x82}, Case{U'£', 0x9C}, Case{U'½', 0xAB}, Case{U'ø', key::NotStorable},
                         Case{U'€', key::NotStorable}, Case{U'日', key::NotStorable}, Case{U'☺', key::NotStorable}}) {
        KeyParser parser;
        std::vector<KeyEvent> out;
        parser.feed(c.typed, out);
        // A character that cannot be stored still yields one event, so the user's key is not lost
        // without a trace. The assertion also guards out[0] below against an empty vector.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].code, c.key) << static_cast<std::uint32_t>(c.typed);
    }
}

// Without colours, the pairs of colours that tell the user something must still differ.
TEST(Monochrome, TheHighlightTheFocusAndHotLettersStayVisible) {
    struct Pair {
        const char* what;
        // Text attributes: the high digit is the background colour and the low digit the
        // foreground.
        std::uint8_t plain, marked;
    };
    // Some pairs differ in background, such as 0x1F and 0x4F, others in the letter's colour alone,
    // such as 0x1F and 0x1E. A mapping that looked at the background only would make the focused
    // entry vanish.
    for (const Pair p : {Pair{"list highlight", 0x1F, 0x4F}, Pair{"idle list highlight", 0x1F, 0x71},
                         Pair{"focused button", 0x30, 0x1F}, Pair{"focused entry", 0x1F, 0x1E},
                         Pair{"pointed radio", 0x70, 0x1F}, Pair{"button hot letter", 0x30, 0x34},
                         Pair{"menu bar entry", 0x70, 0x07}, Pair{"menu hot letter", 0x70, 0x74}})
        EXPECT_NE(monochrome(p.plain), monochrome(p.marked)) << p.what;
    // The comparisons above would also hold with the two looks swapped, so the direction is fixed
    // here.
    EXPECT_TRUE(monochrome(0x4F).reverse) << "the highlighted list line is in reverse video";
    EXPECT_FALSE(monochrome(0x1F).reverse);
}

}  // namespace
}  // namespace zeb

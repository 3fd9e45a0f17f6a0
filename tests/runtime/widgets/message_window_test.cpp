/*
 * Checks how message text is cut into lines, and how the window showing them is laid out,
 * acknowledged and removed. showMessageWindow returns only once it is acknowledged, so its input
 * is queued first. The layout test uses a recording screen, which keeps the picture from each
 * wait, because the window is gone by the time the call returns. The other window tests need only
 * the state afterwards and use the headless screen.
 */
#include "runtime/widgets/message_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/screen/headless_backend.h"
#include "runtime/screen/screen.h"
#include "support/recording_screen.h"

namespace zeb {
namespace {

TEST(MessageLines, SplitsAtLineFeedCarriageReturnAndPlainLineFeed) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // A line feed ends a line and a carriage return is dropped, so both kinds of ending give the
    // same result. An ending after the last line adds no empty line.
    const std::vector<Case> cases = {
        {"LF CR endings", "Cause: x\n\rFile : PROJECT\n\rError: 2 - not found\n\r",
         {"Cause: x", "File : PROJECT", "Error: 2 - not found"}},
        {"plain LF", "one\ntwo\n", {"one", "two"}},
        {"no ending on the last line", "one\n\rtwo", {"one", "two"}},
        {"an empty line stays", "one\n\r\n\rtwo\n\r", {"one", "", "two"}},
        {"a stray CR is not shown", "a\rb\n", {"ab"}},
        {"empty text", "", {}},
    };
    // A width of 74 is more than any line here needs, so no wrapping interferes.
    for (const Case& c : cases) EXPECT_EQ(messageLines(c.text, 74), c.lines) << c.name;
}

TEST(MessageLines, WrapsLongLinesBetweenWords) {
    // "aaa bbb" fills the width of 7 exactly, and the space at the break is dropped.
    EXPECT_EQ(messageLines("aaa bbb ccc\n\r", 7), (std::vector<std::string>{"aaa bbb", "ccc"}));
    // A word longer than the width is cut into pieces of 4.
    EXPECT_EQ(messageLines("abcdefghij\n\r", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

class MessageWindowTest : public ::testing::Test {
protected:
    // The window positions expected below follow from these three lines and the 32 characters of
    // the longest.
    const std::string text = "Cause: Record could not be ADDed\n\rFile : PROJECT\n\rError: 40 - duplicate key\n\r";
};

TEST_F(MessageWindowTest, ShowsTheLinesInAFrameSizedToTheTextWithAnOkButton) {
    test::RecordingBackend& backend = test::useRecordingScreen();
    backend.press(key::Enter);
    showMessageWindow(text);
    ASSERT_EQ(backend.waits().size(), 1u);
    const test::RecordingBackend::Wait& w = backend.waits()[0];
    const int cause = w.rowOf("Cause: Record could not be ADDed");
    ASSERT_GT(cause, 0);
    EXPECT_EQ(w.rowOf("File : PROJECT"), cause + 1);
    EXPECT_EQ(w.rowOf("Error: 40 - duplicate key"), cause + 2);
    const int left = w.colOf(cause, "Cause:");
    EXPECT_EQ(w.colOf(cause + 1, "File"), left);
    EXPECT_EQ(w.colOf(cause + 2, "Error"), left);
    // Sized to the widest line (32 characters) and centred on the screen.
    const int width = 32 + 6;
    // Three columns on each side of the text make the width 38, which puts the frame at column (80
    // - 38) / 2 + 1 = 22.
    const int frameLeft = left - 3;
    EXPECT_EQ(frameLeft, (80 - width) / 2 + 1);
    // Eight rows start at row 17 / 2 + 1 = 9 in integer division, so the text begins on row 11 and
    // OK stands on row 15.
    EXPECT_EQ(cause - 2, (25 - 8) / 2 + 1);
    EXPECT_EQ(w.cell(cause - 2, frameLeft).ch, 0xC9);
    EXPECT_EQ(w.cell(cause - 2, frameLeft + width - 1).ch, 0xBB);
    EXPECT_EQ(w.cell(cause + 5, frameLeft).ch, 0xC8);
    EXPECT_EQ(w.cell(cause + 5, frameLeft + width).ch, ' ');  // nothing beyond the frame
    EXPECT_EQ(w.rowOf("OK"), cause + 4);
    EXPECT_EQ(w.rowOf("&"), 0);
    EXPECT_EQ(w.rowOf("\r"), 0);
}

TEST_F(MessageWindowTest, EachAcknowledgementClosesItAndRestoresTheScreen) {
    struct Case {
        const char* name;
        KeyEvent event;
    };
    // The three-line text makes a window of 8 rows by 38 columns at row 9, column 22; its
    // button stands on row 15 from column 38.
    const std::vector<Case> cases = {
        {"Enter", {key::Enter}},         {"Escape", {key::Esc}},
        {"hot letter", {'o'}},           {"Alt+hot letter", {key::alt('o')}},
        {"click on OK", {key::MouseClick, 15, 40}},
    };
    for (const Case& c : cases) {
        HeadlessBackend& script = useHeadlessScreen();
        Screen& s = screen();
        // Each row gets its own letter, from 'B' on row 1 to 'Z' on row 25, so rows put back in
        // the wrong place show up.
        for (int row = 1; row <= 25; ++row) s.text(row, 1, std::string(80, static_cast<char>('A' + row)), 0x1F);
        const std::vector<Cell> before = s.save(1, 1, 25, 80);
        if (key::isMouse(c.event.code))
            script.click(c.event.row, c.event.col);
        else
            script.press(c.event.code);
        showMessageWindow(text);
        EXPECT_EQ(s.save(1, 1, 25, 80), before) << c.name;
        EXPECT_TRUE(script.scriptEmpty()) << c.name;
    }
}

TEST_F(MessageWindowTest, OtherKeysDoNotCloseIt) {
    HeadlessBackend& backend = useHeadlessScreen();
    // If one of the first three keys closed the window, the rest would stay in the script and the
    // last check would fail.
    backend.press('x').press(key::Down).press(key::Tab).press(key::Enter);
    showMessageWindow("Hello\n\r");
    EXPECT_TRUE(backend.scriptEmpty());
}

}  // namespace
}  // namespace zeb

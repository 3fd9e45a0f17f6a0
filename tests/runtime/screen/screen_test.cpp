// The screen model, the headless backend and the key services.
#include <gtest/gtest.h>

#include <string>

#include "runtime/screen/headless_backend.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/window.h"

namespace zeb {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    // Must be declared before `s`: members are initialised in order, so the headless backend is in
    // place before the screen is fetched.
    HeadlessBackend& hb = useHeadlessScreen();
    Screen& s = screen();
};

TEST_F(ScreenTest, TextIsClippedAtTheRightEdgeAndReadBackAsBytesAndGlyphs) {
    // Columns 78, 79 and 80 are left on the row, so "abc" fits and the rest must not wrap to the
    // next row.
    s.text(3, 78, "abcdef", 0x1f);
    s.put(3, 1, Cell{0xDB, 0x70});
    s.put(3, 2, Cell{0x07, 0x70});  // a control byte: drawn as its glyph
    s.refresh();
    EXPECT_EQ(hb.bytesAt(3, 78, 3), "abc");
    EXPECT_EQ(hb.cell(3, 78), (Cell{'a', 0x1f}));
    // rowText gives UTF-8, in which each of these two glyphs takes three bytes; hence 6 for two
    // cells.
    EXPECT_EQ(hb.rowText(3).substr(0, 6), "\u2588\u2022");
    EXPECT_EQ(hb.cell(0, 1), Cell{});  // outside the screen: blank
}

TEST_F(ScreenTest, FiftyLinesOnlyWhereTheDeviceHasThem) {
    EXPECT_FALSE(s.canUse50());
    EXPECT_FALSE(s.setLines(50));
    EXPECT_EQ(s.lines(), 25);
    EXPECT_FALSE(s.setLines(43));

    hb.setDeviceSize(60, 132);
    EXPECT_TRUE(s.canUse50());
    // Written while the screen has 25 lines and not yet refreshed, so the change to 50 has to
    // carry the text over.
    s.text(25, 1, "kept", 0x07);
    ASSERT_TRUE(s.setLines(50));
    s.text(50, 1, "bottom", 0x07);
    s.refresh();
    EXPECT_EQ(hb.lines(), 50);
    EXPECT_EQ(hb.bytesAt(25, 1, 4), "kept");
    EXPECT_EQ(hb.bytesAt(50, 1, 6), "bottom");
    ASSERT_TRUE(s.setLines(25));
    EXPECT_FALSE(s.inside(26, 1));
}

TEST_F(ScreenTest, PauseRunsOutWithoutAKeyAndAKeyEndsItEarlyWithoutBeingPassedOn) {
    hb.idle();
    EXPECT_FALSE(s.pause(300));
    // pause counts in hundredths of a second: 300 of them are 3000 ms on the backend's own clock.
    EXPECT_EQ(hb.elapsedMs(), 3000);

    hb.press('x').press('y');
    EXPECT_TRUE(s.pause(300));
    EXPECT_EQ(s.takeKey(), 'y');  // 'x' ended the pause and is gone
}

TEST_F(ScreenTest, PressedKeysComeBeforeTypedOnesAndSetTheLastKey) {
    hb.press(key::Down);
    // The program's own keys form a queue ahead of the script: Enter and Tab come out in the order
    // pressed, before the Down scripted earlier.
    s.pressKey(key::Enter);
    s.pressKey(key::Tab);
    EXPECT_TRUE(s.keyWaiting());
    EXPECT_EQ(s.takeKey(), key::Enter);
    EXPECT_EQ(s.lastKey(), key::Enter);
    EXPECT_EQ(s.takeKey(), key::Tab);
    EXPECT_EQ(s.takeKey(), key::Down);
    // Replaces the last key without putting one in the queue, as the empty queue below confirms.
    s.setLastKey(key::Insert);
    EXPECT_EQ(s.lastKey(), key::Insert);
    EXPECT_FALSE(s.keyWaiting());
}

TEST_F(ScreenTest, KeyWaitingFindsNothingDuringAnIdleMoment) {
    hb.idle().press('a');
    // This look uses up the idle moment, so the same question finds 'a' the next time.
    EXPECT_FALSE(s.keyWaiting());
    EXPECT_TRUE(s.keyWaiting());
    EXPECT_EQ(s.takeKey(), 'a');
}

TEST_F(ScreenTest, ActionsRunInScriptOrderWhenTheProgramNextWaitsForAKey) {
    std::string log;
    hb.press('a').then([&] { log += "1"; }).press('b').then([&] {
        log += "2";
        hb.press('c');  // an action may go on with the script
    });
    EXPECT_EQ(s.takeKey(), 'a');
    // Taking 'a' does not run the action behind it; the next wait does, before it delivers 'b'.
    EXPECT_EQ(log, "");
    EXPECT_EQ(s.takeKey(), 'b');
    EXPECT_EQ(log, "1");
    EXPECT_EQ(s.takeKey(), 'c');
    EXPECT_EQ(log, "12");
    EXPECT_TRUE(hb.scriptEmpty());
}

TEST_F(ScreenTest, LookingForAKeyOrAPauseDoesNotRunAnAction) {
    bool ran = false;
    hb.then([&] { ran = true; }).press('a');
    EXPECT_FALSE(s.keyWaiting());  // the key after the action is not there yet
    // The action at the head of the script hides 'a', so the pause runs its full length.
    EXPECT_FALSE(s.pause(300));
    EXPECT_EQ(hb.elapsedMs(), 3000);
    EXPECT_FALSE(ran);
    EXPECT_EQ(s.takeKey(), 'a');
    EXPECT_TRUE(ran);
}

TEST_F(ScreenTest, AnExhaustedScriptThrowsInsteadOfBlocking) {
    hb.press('a');
    EXPECT_EQ(s.takeKey(), 'a');
    EXPECT_THROW(s.takeKey(), ScriptExhausted);
    EXPECT_FALSE(s.keyWaiting());  // looking is not waiting
}

TEST_F(ScreenTest, ClosingWindowsRestoresWhatWasBeneathInStackOrder) {
    Window backdrop(25, 80, Placement::at(1, 1), 0x1f);
    backdrop.open();
    const auto before = hb.region(1, 1, 25, 80);
    EXPECT_EQ(hb.cell(10, 10), (Cell{' ', 0x1f}));

    // Centred on 25 by 80: row (25 - 9) / 2 + 1 = 9 and column (80 - 53) / 2 + 1 = 14. The text at
    // 3, 5 inside the box then lands on row 11, column 18.
    Window box(9, 53);  // centred
    box.text(3, 5, "hello");
    box.open();
    EXPECT_EQ(box.screenRow(), 9);
    EXPECT_EQ(box.screenCol(), 14);
    EXPECT_EQ(hb.bytesAt(11, 18, 5), "hello");

    {
        Window top(3, 10, Placement::at(11, 18));
        top.open();
        EXPECT_EQ(hb.bytesAt(11, 18, 5), "     ");
    }  // an open window closes when it goes
    EXPECT_EQ(hb.bytesAt(11, 18, 5), "hello");
    box.close();
    EXPECT_EQ(hb.region(1, 1, 25, 80), before);
    // region compares characters only, so the colour underneath is checked separately.
    EXPECT_EQ(hb.cell(11, 18), (Cell{' ', 0x1f}));
}

TEST_F(ScreenTest, BlockFramesBoxesAndTeesLandOnTheirCells) {
    // Placed at 1, 1, so positions in the window and on the screen are the same.
    Window w(12, 48, Placement::at(1, 1));
    w.repeat(1, 1, 0xDB, 48, 0x70);
    // Ten cells down from row 2 end at row 11, which leaves row 12 blank.
    w.repeatDown(2, 1, 0xDB, 10, 0x74);
    // The tees are row 4 on the left edge, column 10 on the bottom edge and column 20 on the top
    // edge, counted in the window and not from the box's corner.
    w.box(2, 3, 6, 46, BoxTees{{4}, {10}, {20}});
    w.text(2, 5, "Destination:");  // interrupts the box's top edge
    // One row of two cells from column 2; the second one covers column 3.
    w.cells(8, 2, 1, 2, {Cell{0xDF, 0x4e}, Cell{0xDC, 0x12}});
    w.open();
    EXPECT_EQ(hb.bytesAt(1, 1, 48), std::string(48, '\xDB'));
    EXPECT_EQ(hb.cell(11, 1), (Cell{0xDB, 0x74}));
    EXPECT_EQ(hb.cell(12, 1), (Cell{' ', 0x70}));
    EXPECT_EQ(hb.bytesAt(2, 3, 14), "\xDA\xC4" "Destination:");
    EXPECT_EQ(hb.cell(2, 20), (Cell{0xC2, 0x70}));
    EXPECT_EQ(hb.cell(2, 46), (Cell{0xBF, 0x70}));
    EXPECT_EQ(hb.cell(4, 3), (Cell{0xC3, 0x70}));
    EXPECT_EQ(hb.cell(5, 3), (Cell{0xB3, 0x70}));
    EXPECT_EQ(hb.bytesAt(6, 9, 3), "\xC4\xC1\xC4");
    EXPECT_EQ(hb.cell(6, 3), (Cell{0xC0, 0x70}));
    EXPECT_EQ(hb.cell(6, 46), (Cell{0xD9, 0x70}));
    EXPECT_EQ(hb.cell(8, 3), (Cell{0xDC, 0x12}));
}

}  // namespace
}  // namespace zeb

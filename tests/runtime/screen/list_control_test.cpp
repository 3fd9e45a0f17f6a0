// The list control: fixed heading lines, scrolling, the locator, clicks, and a paging source.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/screen/headless_backend.h"
#include "runtime/screen/window.h"

namespace zeb {
namespace {

class VectorSource : public ListSource {
public:
    // Open to the tests, which shorten it while a list is showing it; both methods read it afresh
    // at each call.
    std::vector<std::string> lines;
    int count() override { return static_cast<int>(lines.size()); }
    // Lines count from 1. The caller must keep n within 1 to count(), as nothing is checked here.
    std::string line(int n) override { return lines[static_cast<std::size_t>(n - 1)]; }
};

std::string nameLine(int i) { return "Item " + std::to_string(i); }

// Like a browse over a file: one heading line and only `held` of `total` records at a time.
class PagedSource : public ListSource {
public:
    PagedSource(int total, int held) : total_(total), held_(held) {}
    // The heading counts as a line, so 5 held records make 6 lines. A total smaller than `held`
    // limits the count.
    int count() override { return 1 + std::min(held_, total_); }
    std::string line(int n) override { return n == 1 ? "Heading" : nameLine(offset_ + n - 1); }
    // Moves the held records by up to delta and returns how far they really moved, with its sign.
    // With 1000 records, 5 held and offset_ 990, a delta of 10 is cut to 995 and returns 5; at
    // either end it returns 0. The inner max keeps the upper limit from falling below 0 when there
    // are fewer records than `held`, as clamp needs ordered limits.
    int shift(int delta) override {
        const int wanted = std::clamp(offset_ + delta, 0, std::max(0, total_ - held_));
        const int moved = wanted - offset_;
        offset_ = wanted;
        return moved;
    }
    int offset() const { return offset_; }

private:
    int total_, held_;
    // Records skipped before the first one held, from 0 to total_ - held_.
    int offset_ = 0;
};

class ListTest : public ::testing::Test {
protected:
    // Set up anew for each test, because the framework builds a new fixture object every time.
    HeadlessBackend& hb = useHeadlessScreen();
    // Belongs to the fixture, so it outlives the windows in the test bodies whose lists read from
    // it.
    VectorSource source;

    // Headings go in first, so Item n is line headings + n of the source.
    void fill(int items, int headings) {
        for (int h = 1; h <= headings; ++h) source.lines.push_back("Heading " + std::to_string(h));
        for (int i = 1; i <= items; ++i) source.lines.push_back(nameLine(i));
    }
};

TEST_F(ListTest, HeadingLinesStayWhileTheLinesBelowScroll) {
    fill(30, 3);
    Window w(25, 80, Placement::at(1, 1));
    // Ten rows less three headings leave seven that scroll, screen rows 7 to 13.
    const int list = w.list(4, 4, 10, 50, source, 3);
    w.button(23, 63, "  E&xit  ", key::Esc);
    w.open();
    ListControl& l = w.listControl(list);
    EXPECT_EQ(l.highlighted(), 4);
    EXPECT_EQ(hb.bytesAt(7, 4, 6), "Item 1");
    EXPECT_EQ(hb.cell(7, 4).attr, colours::kListHighlight);

    for (int i = 0; i < 8; ++i) hb.press(key::Down);  // one beyond the 7 rows in view
    hb.press(key::Esc);
    // The button was added after the list and so has number 2; its key, Esc, completes it from the
    // list.
    EXPECT_EQ(w.accept(), 2);
    EXPECT_EQ(l.highlighted(), 12);  // Item 9
    EXPECT_EQ(l.top(), 6);
    EXPECT_EQ(hb.region(4, 4, 3, 9), (std::vector<std::string>{"Heading 1", "Heading 2", "Heading 3"}));
    EXPECT_EQ(hb.bytesAt(7, 4, 6), "Item 3");
    EXPECT_EQ(hb.bytesAt(13, 4, 6), "Item 9");
}

TEST_F(ListTest, LeftAndRightMoveTheViewAcrossLinesWiderThanTheList) {
    // The widest line has 28 characters and the list shows 12, so the view can move 16 columns at
    // most and then shows columns 17 to 28. The heading moves along and is padded with a blank,
    // being one character shorter.
    source.lines = {"Name      More--  Direction", "alpha     x       Ascending", "beta      y       Descending"};
    Window w(10, 40, Placement::at(1, 1));
    const int list = w.list(2, 2, 3, 12, source, 1);
    w.button(8, 2, "Exit", key::Esc);
    w.open();
    EXPECT_EQ(hb.bytesAt(3, 2, 12), "alpha     x ");
    // Right stops where the widest line in view ends; Left goes back to the first column.
    hb.press(key::Right).press(key::Right).press(key::Right).then([&] {
        EXPECT_EQ(hb.bytesAt(2, 2, 12), "  Direction ");
        EXPECT_EQ(hb.bytesAt(4, 2, 12), "  Descending");
    });
    hb.press(key::Left).press(key::Left).press(key::Left).then([&] { EXPECT_EQ(hb.bytesAt(3, 2, 12), "alpha     x "); });
    hb.press(key::Esc);
    EXPECT_EQ(w.accept(), 2);
    EXPECT_EQ(w.listControl(list).highlighted(), 2) << "moving across leaves the highlight alone";
}

struct MoveCase {
    const char* name;
    std::vector<KeyCode> keys;
    int highlighted;  // line of the source (1 heading line + Item n at line n + 1)
    int top;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from ListTest.
class ListMoves : public ListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ListMoves, KeysMoveTheHighlightAndTheView) {
    fill(20, 1);
    Window w(12, 40, Placement::at(1, 1));
    const int list = w.list(1, 1, 6, 30, source, 1);  // 5 scrolling rows
    w.button(10, 2, "E&xit", key::Esc);
    w.open();
    for (KeyCode k : GetParam().keys) hb.press(k);
    hb.press(key::Esc);
    ASSERT_EQ(w.accept(), 2);
    EXPECT_EQ(w.listControl(list).highlighted(), GetParam().highlighted);
    EXPECT_EQ(w.listControl(list).top(), GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListMoves,
    ::testing::Values(
        MoveCase{"UpAtTheTopStays", {key::Up}, 2, 2},
        MoveCase{"DownWithinView", {key::Down, key::Down}, 4, 2},
        MoveCase{"PageDownKeepsTheRow", {key::Down, key::PgDn}, 8, 7},
        MoveCase{"PageDownNearTheEndStopsAtTheLast", {key::PgDn, key::PgDn, key::PgDn, key::PgDn, key::PgDn}, 21, 17},
        MoveCase{"PageUpBack", {key::PgDn, key::PgDn, key::PgUp}, 7, 7},
        MoveCase{"EndThenHome", {key::End, key::Home}, 2, 2},
        MoveCase{"End", {key::End}, 21, 17},
        MoveCase{"DownAtTheEndStays", {key::End, key::Down}, 21, 17},
        MoveCase{"LocatorFindsByPrefix", {'i', 't', 'e', 'm', ' ', '1', '5'}, 16, 12},
        MoveCase{"LocatorIgnoresCaseAndRestartsOnANewLetter", {'I', 'T', 'E', 'M', ' ', '7', 'i'}, 2, 2},
        MoveCase{"LocatorNeverPicksAHeading", {'h'}, 2, 2}),
    [](const auto& info) { return info.param.name; });

// Lines made up when asked for, as many as a very large text file has.
class CountingSource : public ListSource {
public:
    explicit CountingSource(int lines) : lines_(lines) {}
    int count() override { return lines_; }
    // Built on request, so millions of lines take no memory.
    std::string line(int n) override { return nameLine(n); }

private:
    int lines_;
};

// End reaches the last line however many there are (it stopped at line 2,097,152), and Home
// the first.
TEST_F(ListTest, EndReachesTheLastOfMillionsOfLines) {
    // The sizes lie just below, at and just above 2,097,152, with one well beyond it.
    for (const int lines : {2'097'151, 2'097'152, 2'097'153, 3'000'000}) {
        CountingSource many(lines);
        Window w(12, 40, Placement::at(1, 1));
        // No heading lines here, so line n is Item n and the list's sixth row shows the last one
        // after End.
        const int list = w.list(1, 1, 6, 30, many);
        w.button(10, 2, "E&xit", key::Esc);
        w.open();
        hb.press(key::End).press(key::Esc);
        ASSERT_EQ(w.accept(), 2);
        EXPECT_EQ(w.listControl(list).highlighted(), lines) << lines;
        EXPECT_EQ(hb.bytesAt(6, 1, 12), "Item " + std::to_string(lines)) << lines;
        w.select(list);  // Exit took the focus
        hb.press(key::Home).press(key::Esc);
        ASSERT_EQ(w.accept(), 2);
        EXPECT_EQ(w.listControl(list).highlighted(), 1) << lines;
    }
}

TEST_F(ListTest, ListCompletesOnEnterInsertDeleteAndDoubleClickWithTheKeyAsLastKey) {
    fill(5, 1);
    Window w(12, 40, Placement::at(1, 1));
    const int list = w.list(2, 2, 6, 30, source, 1);
    w.open();
    hb.press(key::Enter).press(key::Insert).press(key::Delete).doubleClick(5, 3).click(2, 3).press('x');
    for (KeyCode expected : {key::Enter, key::Insert, key::Delete, key::MouseDoubleClick}) {
        EXPECT_EQ(w.accept(), list);
        EXPECT_EQ(screen().lastKey(), expected);
    }
    EXPECT_EQ(w.listControl(list).highlighted(), 4);  // the double-clicked line: Item 3
    EXPECT_THROW(w.accept(), ScriptExhausted);        // a click on the heading completes nothing
    EXPECT_EQ(w.listControl(list).highlighted(), 4);
}

TEST_F(ListTest, AClickOnALineAfterTypingCompletesTheEntryThenHighlightsTheLine) {
    fill(5, 0);
    // The entry writes into this buffer through the pointer given to FieldRef, so it must not be
    // resized while the window is in use.
    std::vector<std::byte> bytes(10, std::byte{' '});
    Window w(12, 40, Placement::at(1, 1));
    const int entry = w.entry(1, 1, "@s10", FieldRef{bytes.data(), FieldType::String, bytes.size()});
    const int list = w.list(3, 1, 5, 30, source);
    w.open();
    hb.type("ab").doubleClick(6, 2);
    EXPECT_EQ(w.accept(), entry);
    EXPECT_EQ(w.accept(), list);
    EXPECT_EQ(screen().lastKey(), key::MouseDoubleClick);
    EXPECT_EQ(w.listControl(list).highlighted(), 4);
    // The field keeps its blank padding after the typed text; no zero byte ends it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 3), "ab ");
}

TEST_F(ListTest, HighlightMovesByTheUserAreReportedProgramSelectionsAreNot) {
    fill(10, 0);
    Window w(12, 40, Placement::at(1, 1));
    const int list = w.list(1, 1, 5, 30, source);
    w.button(10, 2, "E&xit", key::Esc);
    std::vector<int> moves;
    w.listControl(list).onHighlightMoved([&](int n) { moves.push_back(n); });
    w.open();
    // Puts the highlight on 7 without a report, so the first number in `moves` comes from the Down
    // that follows.
    w.select(list, 7);
    EXPECT_EQ(w.listControl(list).highlighted(), 7);
    hb.press(key::Down).press(key::Up).press(key::Up).click(1, 1).press(key::Home).press(key::Esc);
    w.accept();
    // The view shows lines 4..8 when the click lands on its first row.
    EXPECT_EQ(moves, (std::vector<int>{8, 7, 6, 4, 1}));
}

TEST_F(ListTest, AShrunkSourceIsClampedWhenTheListIsShownAgain) {
    fill(10, 1);
    Window w(12, 40, Placement::at(1, 1));
    const int list = w.list(1, 1, 4, 30, source, 1);
    w.open();
    w.select(list, 11);
    source.lines.resize(3);
    w.display(list);
    EXPECT_EQ(w.listControl(list).highlighted(), 3);
    EXPECT_EQ(hb.region(1, 1, 4, 6), (std::vector<std::string>{"Headin", "Item 1", "Item 2", "      "}));
    source.lines.resize(1);
    w.display(list);
    // With only the heading left there is no line to highlight, which is reported as 0.
    EXPECT_EQ(w.listControl(list).highlighted(), 0);
    EXPECT_FALSE(w.listControl(list).isFull());
}

TEST_F(ListTest, APagingSourceIsShiftedInsteadOfHoldingEverything) {
    // Heading and 5 records exactly fill the 6 rows, so going further means shifting the source,
    // not scrolling the view.
    PagedSource paged(1000, 5);
    Window w(12, 40, Placement::at(1, 1));
    const int list = w.list(1, 1, 6, 30, paged, 1);
    w.button(10, 2, "E&xit", key::Esc);
    std::vector<int> moves;
    w.listControl(list).onHighlightMoved([&](int n) { moves.push_back(n); });
    w.open();
    EXPECT_TRUE(w.listControl(list).isFull());

    for (int i = 0; i < 6; ++i) hb.press(key::Down);  // the sixth reaches Item 7
    hb.press(key::Esc);
    w.accept();
    EXPECT_EQ(paged.offset(), 2);
    EXPECT_EQ(hb.region(1, 1, 6, 7), (std::vector<std::string>{"Heading", "Item 3 ", "Item 4 ", "Item 5 ",
                                                                 "Item 6 ", "Item 7 "}));
    EXPECT_EQ(w.listControl(list).highlighted(), 6);
    EXPECT_EQ(hb.cell(6, 1).attr, colours::kListHighlightIdle);  // the focus went to Exit

    w.select(list);  // Esc left the focus on Exit
    hb.press(key::PgDn).press(key::End).press(key::Esc);
    w.accept();
    // 1000 records less the 5 held: the furthest the source can shift.
    EXPECT_EQ(paged.offset(), 995);
    EXPECT_EQ(hb.bytesAt(6, 1, 9), "Item 1000");
    EXPECT_EQ(hb.cell(6, 1).attr, colours::kListHighlightIdle);

    w.select(list);
    hb.press(key::PgUp).press(key::Home).press(key::Esc);
    w.accept();
    EXPECT_EQ(paged.offset(), 0);
    EXPECT_EQ(w.listControl(list).highlighted(), 2);
    EXPECT_EQ(hb.bytesAt(2, 1, 7), "Item 1 ");
    // Six Downs, PgDn, End, PgUp and Home: one report for each, including moves that shifted the
    // source and left the line number as it was.
    EXPECT_EQ(moves.size(), 10u);
}

}  // namespace
}  // namespace zeb

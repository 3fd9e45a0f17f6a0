/*
 * Drives a MenuBar with scripted keys and clicks on a headless screen, then checks the number
 * choose() returns and the cells it drew. Input must be queued before choose() is called, because
 * the menu takes it from the script. When the script runs dry, choose() throws ScriptExhausted,
 * which several tests use to inspect the screen while the menu is still waiting. The expected
 * numbers all come from the order of the labels in one shared menu table.
 */
#include "runtime/widgets/menu_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/screen/headless_backend.h"

namespace zeb {
namespace {

// An '&' marks the next character as the hot letter and is not shown. An entry with an empty item
// list is itself a choice. Adding or moving a label here shifts the numbers of those after it, and
// so the results expected below.
std::vector<MenuEntryDecl> mainMenu() {
    return {
        {"Project Builder",
         {"Step &1...  Project Name", "Step &2...  Structures", "Step &3...  Elements",
          "Step &4...  Key / Indexes"}},
        {"Reports",
         {"List of Projects", "Structure list by project Name", "Element List by Structure",
          "Keys / Indexes by Structure", "Full Package listing by Projec"}},
        {"Library Maintenance", {}},
        {"E&xit to dos", {}},
    };
}

class MenuBarTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the headless screen is in place before the
    // menu is constructed.
    HeadlessBackend& backend = useHeadlessScreen();
    MenuBar menu{mainMenu()};

    // The 1-based column where a text starts on a presented row (0 when absent).
    int columnOf(int row, const std::string& text) {
        const auto at = backend.rowBytes(row).find(text);
        return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
    }
};

TEST_F(MenuBarTest, NumbersFollowDeclarationOrderFromMinusOne) {
    struct Expected {
        int number;
        std::string shown;
    };
    const std::vector<Expected> expected = {
        {-1, "Project Builder"},           {-2, "Step 1...  Project Name"},
        {-3, "Step 2...  Structures"},     {-4, "Step 3...  Elements"},
        {-5, "Step 4...  Key / Indexes"},  {-6, "Reports"},
        {-7, "List of Projects"},          {-8, "Structure list by project Name"},
        {-9, "Element List by Structure"}, {-10, "Keys / Indexes by Structure"},
        {-11, "Full Package listing by Projec"}, {-12, "Library Maintenance"},
        {-13, "Exit to dos"},
    };
    // Flattens the model with each entry ahead of its own items: Project Builder takes -1 and its
    // four items -2 to -5, so Reports gets -6.
    std::vector<Expected> actual;
    for (const MenuEntry& entry : menu.model().entries()) {
        actual.push_back({entry.number, entry.label.shown});
        for (const MenuItem& item : entry.items) actual.push_back({item.number, item.label.shown});
    }
    // Must stop the test on a mismatch, since the loop below indexes actual by the size of
    // expected.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].number, expected[i].number) << expected[i].shown;
        EXPECT_EQ(actual[i].shown, expected[i].shown);
    }
    EXPECT_EQ(menu.model().entries()[3].label.hot(), 'x');
    EXPECT_EQ(menu.model().entries()[0].items[0].label.hot(), '1');
    EXPECT_EQ(menu.model().entries()[0].label.hot(), 0);
}

TEST_F(MenuBarTest, KeyboardChoosesTheExpectedNumber) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        int chosen;
    };
    // Opening a pull-down highlights its first item, so Right, Down, Down, Enter goes to Reports,
    // opens it on -7, moves to -8 and takes it. Moving along the bar with a pull-down open keeps
    // that mode even across entries that have none: from Reports, three Rights pass Library
    // Maintenance and Exit, then wrap to Project Builder, which opens by itself. Escape ends the
    // mode, and a pull-down opened again starts at its first item.
    const std::vector<Case> cases = {
        {"Enter opens, Enter takes the first item", {key::Enter, key::Enter}, -2},
        {"Down opens, Down moves", {key::Down, key::Down, key::Enter}, -3},
        {"Up wraps to the last item", {key::Down, key::Up, key::Enter}, -5},
        {"Right moves along the bar", {key::Right, key::Enter, key::Enter}, -7},
        {"Right twice", {key::Right, key::Down, key::Down, key::Enter}, -8},
        {"an entry without pull-down acts on Enter", {key::Right, key::Right, key::Enter}, -12},
        {"Left wraps to the last entry", {key::Left, key::Enter}, -13},
        {"Down on an entry without pull-down does nothing", {key::Left, key::Down, key::Enter}, -13},
        {"plain hot letter on the bar", {'x'}, -13},
        {"upper-case hot letter on the bar", {'X'}, -13},
        {"Alt+hot letter", {key::alt('x')}, -13},
        {"Alt+hot letter from an open pull-down", {key::Enter, key::alt('x')}, -13},
        {"hot letter of an item", {key::Enter, '3'}, -4},
        {"a letter no item has does nothing", {key::Enter, 'q', '4'}, -5},
        {"Right carries the pull-down along", {key::Enter, key::Right, key::Down, key::Enter}, -8},
        {"Left from the first pull-down reaches Exit", {key::Enter, key::Left, key::Enter}, -13},
        {"past an entry without pull-down the next one opens",
         {key::Right, key::Enter, key::Right, key::Right, key::Right, key::Enter}, -2},
        {"Escape closes, the highlight stays", {key::Right, key::Enter, key::Esc, key::Right, key::Enter}, -12},
        {"Escape then Enter opens again", {key::Enter, key::Down, key::Esc, key::Enter, key::Enter}, -2},
        {"Escape on the bar is ignored", {key::Esc, key::Enter, key::Enter}, -2},
        {"End and Home in a pull-down", {key::Right, key::Enter, key::End, key::Enter}, -11},
    };
    for (const Case& c : cases) {
        // A new screen and a new menu for each case keep unread keys or a moved highlight from
        // leaking into the next one.
        HeadlessBackend& script = useHeadlessScreen();
        for (KeyCode k : c.keys) script.press(k);
        MenuBar fresh{mainMenu()};
        EXPECT_EQ(fresh.choose(), c.chosen) << c.name;
        // Catches a menu that returns the right number too early and leaves keys unread.
        EXPECT_TRUE(script.scriptEmpty()) << c.name;
    }
}

TEST_F(MenuBarTest, EachChoiceStartsFromTheFirstEntry) {
    // The five keys serve two calls: Right, Right, Enter gives -12, then Enter, Enter gives -2.
    // Had the highlight stayed on Library Maintenance, the second call would return -12 again.
    backend.press(key::Right).press(key::Right).press(key::Enter).press(key::Enter).press(key::Enter);
    EXPECT_EQ(menu.choose(), -12);
    EXPECT_EQ(menu.choose(), -2);
}

TEST_F(MenuBarTest, BarIsDrawnOnRowOneWithTheFirstEntryHighlighted) {
    EXPECT_THROW(menu.choose(), ScriptExhausted);  // stops while the menu waits
    const std::string row = backend.rowBytes(1);
    for (const char* text : {"Project Builder", "Reports", "Library Maintenance", "Exit to dos"})
        EXPECT_NE(row.find(text), std::string::npos) << text;
    EXPECT_EQ(row.find('&'), std::string::npos);

    const int builder = columnOf(1, "Project Builder");
    const int exit = columnOf(1, "Exit to dos");
    EXPECT_EQ(backend.cell(1, builder).attr, menu_colours::kChosen);
    EXPECT_EQ(backend.cell(1, exit).attr, menu_colours::kBar);
    EXPECT_EQ(backend.cell(1, exit + 1).attr, menu_colours::kHot);  // the x
    // The bar's colour runs on to the last column, well past the last label.
    EXPECT_EQ(backend.cell(1, 80).attr, menu_colours::kBar);
}

TEST_F(MenuBarTest, PullDownOpensBelowItsEntryWithItsItems) {
    backend.press(key::Right).press(key::Enter).press(key::Down);
    // The checks below need the open pull-down to be still on the screen after the exception.
    EXPECT_THROW(menu.choose(), ScriptExhausted);
    const int reports = columnOf(1, "Reports");
    EXPECT_EQ(backend.cell(1, reports).attr, menu_colours::kChosen);
    // Frame on row 2 from the entry's highlight on; items on the rows below.
    EXPECT_EQ(backend.cell(2, reports - 1).ch, 0xDA);
    // Item labels start one column right of the entry's label, and the frame one column left of
    // it.
    EXPECT_EQ(columnOf(3, "List of Projects"), reports + 1);
    EXPECT_EQ(columnOf(7, "Full Package listing by Projec"), reports + 1);
    EXPECT_EQ(backend.cell(3, reports + 1).attr, menu_colours::kBar);
    EXPECT_EQ(backend.cell(4, reports + 1).attr, menu_colours::kChosen);  // moved down one
    // With the top edge on row 2 and five items on rows 3 to 7, the bottom edge falls on row 8.
    EXPECT_EQ(backend.cell(8, reports - 1).ch, 0xC0);
}

TEST_F(MenuBarTest, ClosingAPullDownRestoresWhatItCovered) {
    Screen& s = screen();
    // Neighbouring cells get different letters, so a restore that is off by one row or one column
    // does not match.
    for (int row = 1; row <= s.lines(); ++row)
        for (int col = 1; col <= s.cols(); ++col)
            s.put(row, col, Cell{static_cast<unsigned char>('a' + (row + col) % 26), 0x1F});
    // Starts at row 2 because the menu draws its bar over row 1.
    const std::vector<Cell> below = s.save(2, 1, s.lines() - 1, s.cols());

    // Opens Project Builder, moves on to Reports and closes it, so the areas under two pull-downs
    // must come back.
    backend.press(key::Enter).press(key::Right).press(key::Esc);
    EXPECT_THROW(menu.choose(), ScriptExhausted);
    EXPECT_EQ(s.save(2, 1, s.lines() - 1, s.cols()), below);

    // Leaving by a choice must restore the covered cells just as Escape does.
    backend.press(key::Enter).press(key::Enter);
    EXPECT_EQ(menu.choose(), -2);
    EXPECT_EQ(s.save(2, 1, s.lines() - 1, s.cols()), below);
}

TEST_F(MenuBarTest, MouseClicksOnEntriesAndItems) {
    // Draws the bar before any choose() call, so that the label columns can be read and used for
    // the clicks.
    menu.show();
    screen().refresh();
    const int reports = columnOf(1, "Reports");
    const int library = columnOf(1, "Library Maintenance");
    const int exit = columnOf(1, "Exit to dos");
    ASSERT_GT(reports, 0);

    // Items begin on row 3, so row 5 holds the third one of -7, -8, -9.
    backend.click(1, reports).click(5, reports + 3);  // the third item
    EXPECT_EQ(menu.choose(), -9);

    backend.click(1, library);
    EXPECT_EQ(menu.choose(), -12);

    // A click beside an open pull-down closes it; a click on an open entry folds it away.
    backend.click(1, reports).click(20, 70).click(1, reports).click(1, reports).click(1, exit);
    // The clicks open Reports, close it from outside, open it again, fold it away and choose Exit.
    EXPECT_EQ(menu.choose(), -13);
    // The 16 columns are the length of "List of Projects", the item that stood here while Reports
    // was open.
    EXPECT_EQ(backend.bytesAt(3, reports + 1, 16), std::string(16, ' '));  // nothing left open
}

}  // namespace
}  // namespace zeb

// The project list on one station: its lines and headings, the details of the highlighted
// project, the buttons and keys that call the project form, and an empty file.
#include <gtest/gtest.h>

#include "projects/browse_projects.h"
#include "support/project_files.h"
#include "runtime/screen/colours.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

// Drives the project list through a recording screen instead of a terminal. Each test fills the
// project file, queues keys and checks on ui, and then calls BrowseProjects(), which works through
// that script until a key leaves the list. The script must therefore be complete before the call,
// because the checks inside then() run while the list or the form is waiting for a key. What
// follows the call looks at the end state: a used-up script and, where it matters, the stored
// records. Line-drawing characters are compared as single code page bytes, which is why kBar is
// one byte.
const std::string kBar = "\xB3";

class ProjectList : public ProjectFiles {
protected:
    // Fills the fields that the detail boxes show, beyond the number and name that seed() is
    // given. The file is closed again before the list is run.
    void seedDetailed() {
        auto s = station();
        struct P { double no; const char* name; std::int32_t start; const char* miles; const char* memo; };
        for (const P& p : {P{1, "Alpha", day(2024, 3, 15), "Design", "alpha notes"},
                           P{2, "Beta", day(2023, 1, 2), "Testing", "beta notes"}}) {
            // Empties the buffer so that nothing of the previous project is carried into this
            // record.
            s->clear();
            s->buf.PROJECT_NO = p.no;
            setText(s->buf.PROJECT_NAME, p.name);
            s->buf.DATE_OF_PROJECT = p.start;
            setText(s->buf.PROJECT_MILES, p.miles);
            setText(s->buf.PROJECT_TEXT, p.memo);
            // A fatal assertion leaves only this helper; the calling test goes on after it.
            ASSERT_EQ((*s)->add(), Status::Ok);
        }
        (*s)->close();
    }
    // Columns 4 to 53, the inside of the frame whose sides stand in columns 3 and 54.
    std::string listRow(int row) { return ui->bytesAt(row, 4, 50); }
    // The line the list highlights ("" when none is).
    std::string highlightedLine() {
        // Looks at the attribute of the first column only, over the seven lines of a page (rows 7
        // to 13). Should two lines be highlighted, the lower one is returned.
        std::string shown;
        for (int row = 7; row <= 13; ++row)
            if (ui->cell(row, 4).attr == colours::kListHighlight) shown = listRow(row);
        return shown;
    }
};

TEST_F(ProjectList, ShowsHeadingsBoxAndOneLinePerProjectInNumberOrder) {
    // Added out of order, so the sequence on the screen has to come from the number. The 10 after
    // the 2 tells numeric order from text order, which would put 10 before 2.
    seed({{2, "Beta"}, {1, "Alpha"}, {10, "Kappa"}});
    ui->then([&] {
          EXPECT_EQ(ui->bytesAt(1, 23, 35), "Project Development Software Screen");
          EXPECT_EQ(listRow(4), fit("         Project", 50));
          EXPECT_EQ(listRow(5), fit(" No      Name", 50));
          // 6 + 1 + 43 characters fill the 50 columns. The joint falls in column 4 + 6 = 10, the
          // column of the separator in the project lines and of the tee in row 14.
          EXPECT_EQ(listRow(6), std::string(6, '\xC4') + '\xC2' + std::string(43, '\xC4'));
          EXPECT_EQ(listRow(7), fit("    1 " + kBar + " Alpha", 50));
          EXPECT_EQ(listRow(8), fit("    2 " + kBar + " Beta", 50));
          EXPECT_EQ(listRow(9), fit("   10 " + kBar + " Kappa", 50));
          EXPECT_EQ(ui->cell(3, 3).ch, 0xDA);
          EXPECT_EQ(ui->cell(6, 3).ch, 0xC3);   // the tee meets the heading rule
          EXPECT_EQ(ui->cell(14, 10).ch, 0xC1); // below the column separator
          EXPECT_EQ(ui->cell(14, 54).ch, 0xD9);
          EXPECT_EQ(ui->bytesAt(23, 11, 7), "  Add  ");
          EXPECT_EQ(ui->bytesAt(23, 63, 8), "  Exit  ");
      })
        .press(key::Esc);
    BrowseProjects();
    // A check that was never reached cannot fail by itself, so an empty script is the proof that
    // every queued step ran.
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(ProjectList, DetailsFollowTheHighlight) {
    seedDetailed();
    ui->then([&] {
          EXPECT_EQ(ui->bytesAt(6, 61, 13), "Project Date ");
          EXPECT_EQ(ui->bytesAt(7, 62, 10), "03/15/2024");
          EXPECT_EQ(ui->bytesAt(16, 22, 7), "Design ");
          EXPECT_EQ(ui->bytesAt(17, 13, 11), "alpha notes");
      })
        .press(key::Down)
        .then([&] {
            EXPECT_EQ(ui->bytesAt(7, 62, 10), "01/02/2023");
            EXPECT_EQ(ui->bytesAt(16, 22, 8), "Testing ");
            EXPECT_EQ(ui->bytesAt(17, 13, 10), "beta notes");
        })
        .press(key::Esc);
    BrowseProjects();
    EXPECT_TRUE(ui->scriptEmpty());
}

// The Comments box shows the highlighted project: Tab reaches it and the cursor keys scroll a
// long text, but typing, Backspace and Delete change nothing, neither on the screen nor
// in the buffer the next form starts from.
TEST_F(ProjectList, TheCommentsBoxShowsTheProjectButTakesNoTyping) {
    seedDetailed();
    ui->press(key::Tab)  // from the list to the Comments box
        .type("typed").press(key::Backspace).press(key::Delete).press(key::Right).type("x")
        .then([&] {
            // The two blanks after the 11 characters would reveal a letter that got in at the end
            // of the text.
            EXPECT_EQ(ui->bytesAt(17, 13, 13), "alpha notes  ");
            EXPECT_EQ(ui->cursorRow(), 17) << "the box has the focus";
            EXPECT_EQ(clip(text(PRO.PROJECT_TEXT)), "alpha notes");
        })
        .press(key::ShiftTab).press(key::Down)
        .then([&] { EXPECT_EQ(ui->bytesAt(17, 13, 12), "beta notes  "); })
        .press(key::Esc);
    BrowseProjects();
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(ProjectList, EmptyFileOpensTheFormForAnAddAndCancelLeavesTheList) {
    // A single Esc is queued, so cancelling the form must also end the list; a list that stayed
    // open would find no further key.
    ui->then([&] { EXPECT_EQ(ui->bytesAt(4, 26, 30), centre("Record will be added", 30)); })
        .press(key::Esc);
    BrowseProjects();  // returns: the user is back at the menu
    EXPECT_TRUE(ui->scriptEmpty());
    // The form reserves a record for the new project while it is open, and cancelling has to take
    // it out again.
    EXPECT_TRUE(numbers().empty());
}

TEST_F(ProjectList, EmptyFileAddCommittedGoesOnToTheList) {
    // No Insert comes first: with no projects the form is already open, and the typing goes
    // straight into the name.
    ui->type("First")
        .press(key::Enter)
        .then([&] { EXPECT_EQ(listRow(7), fit("    1 " + kBar + " First", 50)); })
        .press(key::Esc);
    BrowseProjects();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(numbers(), (std::vector<double>{1}));
}

TEST_F(ProjectList, KeysAndButtonsAddChangeAndRemoveThroughTheForm) {
    seed({{1, "Alpha"}, {2, "Beta"}});
    // The numbers run like this: removing Beta leaves 1, so Gamma becomes 2; Delta becomes 3 and
    // is removed again, which leaves 1 and 2.
    ui->press(key::Down)
        .press(key::Delete)
        .then([&] {
            EXPECT_EQ(ui->bytesAt(4, 26, 30), centre("Select OK to delete", 30));
            // Checked before Enter confirms, to make sure that the form holds the highlighted
            // project and not the first one.
            EXPECT_EQ(ui->bytesAt(7, 36, 4), "Beta");
        })
        .press(key::Enter)
        .then([&] { EXPECT_EQ(listRow(8), std::string(50, ' ')); })
        .press(key::Insert)
        .type("Gamma")
        .press(key::Enter)
        .then([&] { EXPECT_EQ(listRow(8), fit("    2 " + kBar + " Gamma", 50)); })
        .press(key::Home)
        .press(key::Enter)   // change the highlighted project
        .retype("Alpha two")
        .press(key::Enter)
        .press(key::alt('a'))  // Add button
        .type("Delta")
        .press(key::Enter)
        .press(key::End)
        .press(key::alt('r'))  // Remove button
        .then([&] { EXPECT_EQ(ui->bytesAt(7, 36, 5), "Delta"); })
        .press(key::Enter)
        .press(key::alt('x'));
    BrowseProjects();
    EXPECT_TRUE(ui->scriptEmpty());
    const auto projects = stored();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].name, "Alpha two");
    EXPECT_EQ(projects[1].number, 2);  // the highest was deleted, so its number is free again
    EXPECT_EQ(projects[1].name, "Gamma");
}

TEST_F(ProjectList, TypedDigitsLocateTheProjectNumberOverTheWholeFile) {
    std::vector<std::pair<double, std::string>> projects;
    // 13 is left out and 120 stands far above the rest, to give a gap and a far end to search for.
    // With seven lines to a page, most targets are off the first one.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 120})
        projects.emplace_back(n, "P" + std::to_string(n));
    seed(projects);
    struct Case {
        const char* typed;
        std::string highlighted;
    };
    // A number in the file is found itself, and "2" finds 2, not 12 or 20. The missing 13 goes to
    // the next higher number, 14; 999, above them all, stops at the last project, 120.
    for (const Case& c : {Case{"12", "   12 " + kBar + " P12"}, Case{"13", "   14 " + kBar + " P14"},
                          Case{"120", "  120 " + kBar + " P120"}, Case{"999", "  120 " + kBar + " P120"},
                          Case{"2", "    2 " + kBar + " P2"}}) {
        ui->type(c.typed)
            .then([&] { EXPECT_EQ(highlightedLine(), fit(c.highlighted, 50)) << c.typed; })
            .press(key::Esc);
        BrowseProjects();
        EXPECT_TRUE(ui->scriptEmpty()) << c.typed;
    }
}

// Digits typed within a second of each other make one number; after a longer pause a digit
// starts a new search.
TEST_F(ProjectList, ThePauseBetweenTwoDigitsDecidesWhetherTheyMakeOneNumber) {
    std::vector<std::pair<double, std::string>> projects;
    // Both readings of the digits 6 and 2 exist as projects, 62 when joined and 2 when separate,
    // so the highlighted line tells which one was used.
    for (int n : {2, 6, 20, 26, 62, 99}) projects.emplace_back(n, "P" + std::to_string(n));
    seed(projects);
    struct Case {
        int pauseMs;
        std::string highlighted;
    };
    // A pause of exactly 1000 ms still joins the digits; 1500 ms no longer does.
    for (const Case& c : {Case{300, "   62 " + kBar + " P62"}, Case{1000, "   62 " + kBar + " P62"},
                          Case{1500, "    2 " + kBar + " P2"}, Case{3000, "    2 " + kBar + " P2"}}) {
        ui->type("6").quietFor(c.pauseMs).type("2")
            .then([&] { EXPECT_EQ(highlightedLine(), fit(c.highlighted, 50)) << c.pauseMs; })
            .press(key::Esc);
        BrowseProjects();
        EXPECT_TRUE(ui->scriptEmpty()) << c.pauseMs;
    }
}

TEST_F(ProjectList, AnAddedProjectIsHighlightedEvenOffThePage) {
    std::vector<std::pair<double, std::string>> projects;
    // Twelve projects fill more than the seven lines of a page, and the new one becomes number 13,
    // so the list has to move to show it.
    for (int n = 1; n <= 12; ++n) projects.emplace_back(n, "P" + std::to_string(n));
    seed(projects);
    ui->press(key::Insert)
        .type("Newest")
        .press(key::Enter)
        .then([&] {
            // Stays empty when no line is highlighted, and the comparison below then fails.
            std::string shown;
            for (int row = 7; row <= 13; ++row)
                if (ui->cell(row, 4).attr == colours::kListHighlight) shown = listRow(row);
            EXPECT_EQ(shown, fit("   13 " + kBar + " Newest", 50));
        })
        .press(key::Esc);
    BrowseProjects();
    EXPECT_TRUE(ui->scriptEmpty());
}

}  // namespace
}  // namespace zeb::test

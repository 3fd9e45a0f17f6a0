// The structure picker of step 4: its window and controls, the structure lines with the
// project looked up for each, their order, and the narrative under the list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "keys/select_structure_for_keys.h"
#include "pickers/structure_picker.h"
#include "keys/structure_pick_lines.h"
#include "support/picker_files.h"
#include "runtime/screen/colours.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

using key::alt;

// A column separator is three characters, with the CP437 vertical line (0xB3) in the middle. A
// structure line is a blank, 20 characters of name, 10 of category, 30 of project and 5 of number
// with a separator between each two, so its bars fall at offsets 22, 35 and 68.
const std::string kBar = " \xB3 ";
constexpr int kFirstLineRow = 5;  // the list at row 3 with its two heading rows
constexpr int kListCol = 4, kListWidth = 74;

// The list shows its lines from their second character on, so that the number at their end
// fits: what a line looks like in the list's 74 columns.
std::string inView(const std::string& line) { return fit(line.substr(1), kListWidth); }

// Each test queues its keys and checks on ui before it calls SelectStructureForKeys, which plays
// them. Both helpers read the screen of the latest wait, so they belong inside a then() step.
class StructurePicker : public PickerFiles {
protected:
    std::string listRow(int row) { return ui->lastWait().bytesAt(row, kListCol, kListWidth); }
    std::string narrativeRow() { return ui->lastWait().bytesAt(15, 4, 60); }
};

TEST_F(StructurePicker, ShowsItsTitleTheBoxedListTheNarrativeAndTheButtons) {
    seedTwoFamilies();
    ui->then([&] {
          const auto& w = ui->lastWait();
          EXPECT_EQ(w.bytesAt(1, 26, 30), "Select Structure for Key Entry");
          // The frame spans rows 2 to 13 and columns 3 to 78. That leaves columns 4 to 77 for the
          // list's 74 characters, and rows 3 to 12 for two headings and eight lines.
          EXPECT_EQ(w.cell(2, 3).ch, 0xDA);
          EXPECT_EQ(w.cell(2, 78).ch, 0xBF);
          EXPECT_EQ(w.cell(13, 3).ch, 0xC0);
          EXPECT_EQ(w.cell(13, 78).ch, 0xD9);
          EXPECT_EQ(listRow(3), inView("   Structure             Category         Project Name                 No"));
          // The junction is at offset 22 of the whole rule and shows at 21 because the view drops
          // the first character.
          EXPECT_EQ(listRow(4)[21], '\xC2');
          EXPECT_EQ(listRow(kFirstLineRow), inView(" Ledger" + std::string(14, ' ') + kBar + "Table     " + kBar + "Payroll" +
                                                   std::string(23, ' ') + kBar + "    1"))
              << "the whole number shows";
          EXPECT_EQ(w.bytesAt(14, 4, 10), "Narrative:");
          EXPECT_EQ(narrativeRow(), fit("Kept by accounts", 60));
          EXPECT_EQ(w.bytesAt(23, 11, 5), " Add ");
          EXPECT_EQ(w.bytesAt(23, 20, 8), " Update ");
          EXPECT_EQ(w.bytesAt(23, 32, 7), " Trash ");
          EXPECT_EQ(w.bytesAt(23, 63, 8), "  Exit  ");
      })
        .press(key::Esc);
    SelectStructureForKeys();
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(StructurePicker, TypedLettersLocateAStructureByNameOverTheWholeFile) {
    seed({{1, "Payroll"}, {2, "Stores"}});
    std::vector<StoredStructure> rows;
    for (const char* name : {"Accounts", "Budget", "Cash", "Debtors", "Expenses", "Fees", "Grants", "Hours",
                             "Invoices", "Journal", "Ledger", "Mileage"})
        rows.push_back({1, name, "", "Table", 1, ""});
    // Lines sort by project before name, so Stock comes thirteenth, after all twelve of Payroll's.
    // Typing "st" must therefore search past the first project.
    rows.push_back({2, "Stock", "", "Table", 1, ""});
    seedStructures(rows);
    struct Case {
        const char* typed;
        std::string highlighted;  // the start of its line
    };
    // Eight lines in view: Ledger and Stock are found only by the key.
    for (const Case& c : {Case{"le", "Ledger "}, Case{"MIL", "Mileage "}, Case{"st", "Stock "}, Case{"b", "Budget "}}) {
        ui->type(c.typed)
            .then([&] {
                // This stays empty when no visible row has the highlight colour, and the
                // comparison below then fails instead of passing unnoticed.
                std::string shown;
                for (int row = kFirstLineRow; row < kFirstLineRow + 8; ++row)
                    if (ui->lastWait().cell(row, kListCol).attr == colours::kListHighlight) shown = listRow(row);
                // The blank that ends each expected name makes the whole name match, not just its
                // beginning.
                EXPECT_EQ(shown.substr(0, c.highlighted.size()), c.highlighted) << c.typed;
            })
            .press(key::Esc);
        SelectStructureForKeys();
        EXPECT_TRUE(ui->scriptEmpty()) << c.typed;
    }
}

TEST_F(StructurePicker, TabSkipsTheDisplayOnlyNarrativeAndGoesThroughTheFourButtons) {
    seedTwoFamilies();
    // The stops are the screen cells of the letters A, U, T and x. " Add " starts at column 11, so
    // its A is at 12; "  Exit  " starts at 63, so its x is at 66. No stop is on row 15, where the
    // narrative is.
    tabThrough({{23, 12}, {23, 21}, {23, 33}, {23, 66}});  // Enter on Exit leaves
    SelectStructureForKeys();
    EXPECT_TRUE(ui->scriptEmpty());
    // The keys window shows this text, so its absence means that tabbing opened no child window.
    EXPECT_FALSE(ui->showed("Scrolling Selections"));
}

TEST(StructurePickHeadings, TheRuleRunsTheWholeLineWithJunctionsAboveTheSeparators) {
    const std::vector<std::string> headings = structurePickHeadings();
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[0].size(), 73u);
    std::string rule(104, '\xC4');
    // These positions count from 1: 23, 36 and 69 are offsets 22, 35 and 68, right above the bars
    // of a line. The junction at 92 lies beyond the 75 characters that the list can show here.
    for (const std::size_t at : {23, 36, 69, 92}) rule[at - 1] = '\xC2';
    EXPECT_EQ(headings[1], rule);
}

struct LineCase {
    const char* name;
    std::vector<std::pair<double, std::string>> projects;
    StoredStructure structure;
    std::string line;  // the 75 characters before the padding
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StructureLine : public StructurePicker, public testing::WithParamInterface<LineCase> {};

TEST_P(StructureLine, IsBuiltFromTheStructureAndItsProject) {
    const LineCase& c = GetParam();
    if (!c.projects.empty()) seed(c.projects);
    seedStructures({c.structure});
    // These check the case itself before the picker runs: 1 + 20 + 3 + 10 + 3 + 30 + 3 + 5 = 75.
    // The size comes first because the offsets below rely on it.
    ASSERT_EQ(c.line.size(), 75u);
    ASSERT_EQ(c.line[22], '\xB3');
    ASSERT_EQ(c.line[35], '\xB3');
    ASSERT_EQ(c.line[68], '\xB3');

    ui->then([&] { EXPECT_EQ(listRow(kFirstLineRow), inView(c.line)); }).press(key::Esc);
    SelectStructureForKeys();
    EXPECT_TRUE(ui->scriptEmpty());

    // The whole line, as the list holds it: the number, and the padding to 104 characters.
    loadStructure(c.structure.project, c.structure.name);
    // The line is built from the current records, so the structure is loaded first, then its
    // project, then the line is made. For the orphan of project 9 the lookup must leave a blank
    // name and number 0, not the 9 that the structure holds.
    readProjectOfStructure();
    EXPECT_EQ(structurePickLine(), fit(c.line, 104));
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, StructureLine,
    testing::Values(
        LineCase{"ShortNamesArePadded", {{2, "Stores"}}, {2, "Stock", "", " Screen", 1, ""},
                 " Stock" + std::string(15, ' ') + kBar + " Screen   " + kBar + "Stores" + std::string(24, ' ') + kBar + "    2"},
        LineCase{"LongNamesAreCut", {{4, "Warehouse and distribution centre north"}},
                 {4, "Customer order lines archive", "", "Table", 1, ""},
                 " Customer order lines" + kBar + "Table     " + kBar + "Warehouse and distribution cen" + kBar + "    4"},
        LineCase{"AGoneProjectShowsABlankNameAndNumberZero", {{1, "Payroll"}}, {9, "Orphan", "", " file", 1, ""},
                 " Orphan" + std::string(14, ' ') + kBar + " file     " + kBar + std::string(30, ' ') + kBar + "    0"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST_F(StructurePicker, ListsTheStructuresOfAllProjectsByProjectThenName) {
    seed({{1, "Payroll"}, {2, "Stores"}});
    seedStructures({{2, "Beta", "", "Table", 1, ""},
                    {1, "Zulu", "", "Table", 1, ""},
                    {3, "Orphan", "", "Table", 1, ""},
                    {1, "Alpha", "", "Table", 1, ""}});
    ui->then([&] {
          std::vector<std::string> shown;
          // Five rows are read for four structures, so the last must be empty. The first 44
          // characters reach eight characters into the project name, enough for "Payroll" and
          // "Stores".
          for (int row = kFirstLineRow; row < kFirstLineRow + 5; ++row)
              shown.push_back(trimmed(listRow(row).substr(0, 44)));
          const std::string blankName(30, ' ');
          // Orphan's project does not exist, so trimming takes its blank name and the blank after
          // the bar, which is why only two characters of the separator are expected.
          EXPECT_EQ(shown, (std::vector<std::string>{
                               "Alpha" + std::string(15, ' ') + kBar + "Table     " + kBar + "Payroll",
                               "Zulu" + std::string(16, ' ') + kBar + "Table     " + kBar + "Payroll",
                               "Beta" + std::string(16, ' ') + kBar + "Table     " + kBar + "Stores",
                               "Orphan" + std::string(14, ' ') + kBar + "Table     " + kBar.substr(0, 2),
                               ""}));
      })
        .press(key::Esc);
    SelectStructureForKeys();
    EXPECT_TRUE(ui->scriptEmpty());
}

// Each check sees the screen left by the key before it. Insert is pressed on the second line and
// Add on the first, and moving Up in between must bring a narrative back.
TEST_F(StructurePicker, TheNarrativeFollowsTheHighlightAndAddAndInsertBlankIt) {
    seedTwoFamilies();
    ui->then([&] { EXPECT_EQ(narrativeRow(), fit("Kept by accounts", 60)); })
        .press(key::Down)
        .then([&] { EXPECT_EQ(narrativeRow(), fit("Counted daily", 60)); })
        .press(key::Insert)
        .then([&] { EXPECT_EQ(narrativeRow(), std::string(60, ' ')); })
        .press(key::Up)
        .then([&] { EXPECT_EQ(narrativeRow(), fit("Kept by accounts", 60)); })
        .press(alt('a'))
        .then([&] { EXPECT_EQ(narrativeRow(), std::string(60, ' ')); })
        .press(key::Esc);
    SelectStructureForKeys();
    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_FALSE(ui->showed("Scrolling Selections"));
}

// The lines of a page read PROJECT once each, in between the reads of STRUCTURE: the record
// the list highlights must still be the one its child window opens.
TEST_F(StructurePicker, TheProjectLookupsLeaveTheHighlightedStructureCurrent) {
    seed({{1, "Payroll"}, {2, "Stores"}});
    std::vector<StoredStructure> many;
    for (int i = 1; i <= 14; ++i) {
        // The zero keeps name order equal to number order. Item 14 gets project 1 + 14 % 3 = 3 and
        // is the last line of all; Item 03 gets project 1 and is the first.
        const std::string n = (i < 10 ? "Item 0" : "Item ") + std::to_string(i);
        many.push_back({static_cast<double>(1 + i % 3), n, "", "Table", 1, "Narrative of " + n});
    }
    seedStructures(many);  // project 3 does not exist: its lines show a blank project
    // ByOther is a decoy on the first line's structure: it would show up if the child window
    // opened that record instead of the highlighted one.
    seedKeys({{3, "Item 14", "ByLast", "", "CODE", "Ascending", "", ""},
              {1, "Item 03", "ByOther", "", "CODE", "Ascending", "", ""}});
    ui->press(key::End)
        .then([&] {
            EXPECT_EQ(narrativeRow(), fit("Narrative of Item 14", 60));
            // With 14 lines and eight in view, End puts the last one on the bottom row, 5 + 7 =
            // 12. The 38 characters end with two blanks of the missing project's name.
            EXPECT_EQ(listRow(kFirstLineRow + 7).substr(0, 38), "Item 14" + std::string(13, ' ') + kBar + "Table     " +
                                                                 kBar + "  ");
        })
        .press(key::Enter)
        .then([&] {
            // rowOf gives 0 for a text that is not on the screen; screen rows count from 1.
            EXPECT_NE(ui->lastWait().rowOf("ByLast"), 0);
            EXPECT_EQ(ui->lastWait().rowOf("ByOther"), 0);
        })
        .press(key::Esc)  // Cancel of the keys window
        .press(key::Esc);
    SelectStructureForKeys();
    EXPECT_TRUE(ui->scriptEmpty());
}

}  // namespace
}  // namespace zeb::test

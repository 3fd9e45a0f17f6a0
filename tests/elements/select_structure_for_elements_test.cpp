// The structure picker of step 3: its window and the structure lines with each project's name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "elements/select_structure_for_elements.h"
#include "support/picker_files.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

// 0xB3 is the vertical line of code page 437. With its blanks it takes three characters, so a line
// is 20 + 3 + 10 + 3 + 30 + 3 + 5 = 74.
const std::string kBar = " \xB3 ";
constexpr int kFirstLineRow = 5;
// Columns 4 to 77, just inside the frame, whose sides are at columns 3 and 78.
constexpr int kListCol = 4, kListWidth = 74;

class ElementStructurePicker : public PickerFiles {
protected:
    std::string listRow(int row) { return ui->lastWait().bytesAt(row, kListCol, kListWidth); }
};

TEST_F(ElementStructurePicker, ShowsItsTitleTheHeadingsTheNarrativeAndTheButtons) {
    seedTwoFamilies();
    // The whole script is queued before the picker is called, because the call returns only once
    // Esc has closed the window.
    ui->then([&] {
          const auto& w = ui->lastWait();
          EXPECT_EQ(w.bytesAt(1, 24, 34), "Select Structure for Element Entry");
          EXPECT_EQ(w.cell(2, 3).ch, 0xDA);
          EXPECT_EQ(w.cell(13, 78).ch, 0xD9);
          EXPECT_EQ(listRow(3), fit(" Structure               Category     Project                        Number", kListWidth));
          std::string rule(kListWidth, '\xC4');
          // These are the middles of the three bars, counted from 1: 20 + 2 = 22, 23 + 10 + 2 = 35
          // and 36 + 30 + 2 = 68. The crossings in the rule must stand right above the bars in the
          // lines.
          for (const int at : {22, 35, 68}) rule[at - 1] = '\xC2';
          EXPECT_EQ(listRow(4), rule);
          EXPECT_EQ(w.bytesAt(15, 4, 60), fit("Kept by accounts", 60));
          EXPECT_EQ(w.bytesAt(23, 11, 5), " Add ");
          EXPECT_EQ(w.bytesAt(23, 21, 8), " Update ");
          EXPECT_EQ(w.bytesAt(23, 33, 7), " Trash ");
          EXPECT_EQ(w.bytesAt(23, 63, 8), "  Exit  ");
      })
        .press(key::Esc);
    SelectStructureForElements();
    // An empty script proves that the queued checks ran; a picker that returned early would
    // otherwise pass unchecked.
    EXPECT_TRUE(ui->scriptEmpty());
}

struct LineCase {
    const char* name;
    std::vector<std::pair<double, std::string>> projects;
    StoredStructure structure;
    std::string line;  // 74 characters: the list shows all of them
};

// GoogleTest finds this by its name and prints the case's name in a failure instead of the bytes
// of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ElementStructureLine : public ElementStructurePicker, public testing::WithParamInterface<LineCase> {};

TEST_P(ElementStructureLine, IsBuiltFromTheStructureAndItsProjectsName) {
    const LineCase& c = GetParam();
    seed(c.projects);
    seedStructures({c.structure});
    // This tests the table, not the picker: a miscounted expected line stops here instead of
    // looking like a wrong screen.
    ASSERT_EQ(c.line.size(), 74u);
    ui->then([&] { EXPECT_EQ(listRow(kFirstLineRow), c.line); }).press(key::Esc);
    SelectStructureForElements();
    EXPECT_TRUE(ui->scriptEmpty());
}

// The cases pad and cut at 20, 10 and 30 characters: "Customer order lines archive" keeps its
// first 20. Each name becomes part of a test name, so it must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Pickers, ElementStructureLine,
    testing::Values(
        LineCase{"ShortNamesArePadded", {{2, "Stores"}}, {2, "Stock", "", " Screen", 1, ""},
                 "Stock" + std::string(15, ' ') + kBar + " Screen   " + kBar + "Stores" + std::string(24, ' ') + kBar + "    2"},
        LineCase{"LongNamesAreCut", {{4, "Warehouse and distribution centre north"}},
                 {4, "Customer order lines archive", "", "Table", 1, ""},
                 "Customer order lines" + kBar + "Table     " + kBar + "Warehouse and distribution cen" + kBar + "    4"},
        // The number is the structure's own, so a structure whose project is gone still tells it.
        LineCase{"AGoneProjectShowsABlankName", {{1, "Payroll"}}, {9, "Orphan", "", " file", 1, ""},
                 "Orphan" + std::string(14, ' ') + kBar + " file     " + kBar + std::string(30, ' ') + kBar + "    9"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zeb::test

#pragma once
// The dictionary's files for the pickers of steps 2, 3 and 4, and what their tests share:
// two families whose second parent alone has a given child, the files' contents to show that
// a picker wrote nothing, and a walk along the window's tab stops.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/element_files.h"

namespace zeb::test {

class PickerFiles : public ElementFiles {
protected:
    // Projects 1 and 2, one structure of each and one key of each structure. Either picker
    // lists the first family's parent first; a child window shows "Stock" (the structure of
    // project 2) or "ByItem" (the key of structure "Stock") only for the second parent.
    void seedTwoFamilies() {
        seed({{1, "Payroll"}, {2, "Stores"}});
        seedStructures({{1, "Ledger", "", "Table", 1, "Kept by accounts"}, {2, "Stock", "", "Table", 1, "Counted daily"}});
        seedKeys({{1, "Ledger", "ByDate", "", "DATE", "Ascending", "", ""},
                  {2, "Stock", "ByItem", "", "ITEM", "Ascending", "", ""}});
        StoredElement ledger, stock;
        ledger.project = 1, ledger.structure = "Ledger", ledger.name = "LEDGER_FIELD";
        stock.project = 2, stock.structure = "Stock", stock.name = "STOCK_FIELD";
        seedElements({ledger, stock});
    }

    // Everything in the three files, to show that nothing was added, changed or removed.
    struct Contents {
        std::vector<double> projects;
        std::vector<StoredStructure> structures;
        std::vector<StoredKey> keys;
        std::vector<StoredElement> elements;
        friend bool operator==(const Contents&, const Contents&) = default;
    };
    Contents contents() { return {numbers(), structures(), keys(), elements()}; }

    // Tabs from the list through every control that takes the focus, checking where the
    // cursor stands at each (row, column), and presses Enter on the last one (Exit).
    void tabThrough(const std::vector<std::pair<int, int>>& stops) {
        for (const auto& [row, col] : stops) {
            ui->press(key::Tab).then([this, row = row, col = col] {
                EXPECT_EQ(ui->cursorRow(), row) << "tab stop at column " << col;
                EXPECT_EQ(ui->cursorCol(), col) << "tab stop at row " << row;
            });
        }
        ui->press(key::Enter);
    }
};

}  // namespace zeb::test

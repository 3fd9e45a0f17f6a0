// What the pickers of steps 2, 3 and 4 do, the same for each: every way of acting on the list
// either opens the child window of the highlighted parent or nothing at all, nothing is ever
// written, and a file without parents closes the picker by itself.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "elements/select_structure_for_elements.h"
#include "keys/select_structure_for_keys.h"
#include "support/picker_files.h"
#include "structures/select_project_for_structures.h"

namespace zeb::test {
namespace {

using key::alt;

struct Picker {
    const char* name;
    void (*procedure)();
    const char* title;       // the picker's own
    const char* childTitle;  // shown only by the child window
    int secondLineRow;       // the screen row of the list's second line
    char trashLetter;        // the hot letter of the button that "removes"
    std::function<void(RecordingBackend&)> leaveChild;
    const char* firstChild;  // what the child window lists for the first parent only
    const char* secondChild; // ... and for the second
};

const Picker kProjectPicker{
    "ProjectForStructures", SelectProjectForStructures, "Select Project to update Structures",
    "Update Child Structures of Parent Project", 8, 'r',
    // Cancel shares its hot letter with Add and its key with Exit: a click at window column 62.
    [](RecordingBackend& ui) { ui.click(24, 63); }, "Ledger", "Stock"};
const Picker kStructurePicker{
    "StructureForKeys", SelectStructureForKeys, "Select Structure for Key Entry", "Scrolling Selections", 6, 't',
    [](RecordingBackend& ui) { ui.press(key::Esc); }, "ByDate", "ByItem"};
const Picker kElementPicker{
    "StructureForElements", SelectStructureForElements, "Select Structure for Element Entry", "Element Listing", 6, 't',
    // Escape is Exit, which does nothing in browse mode: Abort by its letter.
    [](RecordingBackend& ui) { ui.press(alt('b')); }, "LEDGER_FIELD", "STOCK_FIELD"};

void PrintTo(const Picker& p, std::ostream* os) { *os << p.name; }

std::string pickerName(const testing::TestParamInfo<Picker>& info) { return info.param.name; }

class EmptyParentFile : public PickerFiles, public testing::WithParamInterface<Picker> {};

TEST_P(EmptyParentFile, ClosesThePickerWithoutShowingTheChildWindow) {
    const Picker& p = GetParam();
    // Projects without structures: the structure picker has nothing to list either.
    if (p.procedure != SelectProjectForStructures) seed({{1, "Payroll"}});
    p.procedure();  // no key is needed: the picker closes by itself
    EXPECT_TRUE(ui->showed(p.title));
    EXPECT_FALSE(ui->showed(p.childTitle));
    EXPECT_TRUE(structures().empty());
    EXPECT_TRUE(keys().empty());
    EXPECT_TRUE(elements().empty());
}

INSTANTIATE_TEST_SUITE_P(Pickers, EmptyParentFile, testing::Values(kProjectPicker, kStructurePicker, kElementPicker), pickerName);

// One way of acting on the list, with its second line highlighted.
struct Action {
    const char* name;
    bool opensChild;
    std::function<void(RecordingBackend&, const Picker&)> act;
};

const Action kActions[] = {
    {"EnterOnTheList", true, [](RecordingBackend& ui, const Picker&) { ui.press(key::Enter); }},
    {"DoubleClickOnTheLine", true, [](RecordingBackend& ui, const Picker& p) { ui.doubleClick(p.secondLineRow, 10); }},
    {"DeleteOnTheList", true, [](RecordingBackend& ui, const Picker&) { ui.press(key::Delete); }},
    {"UpdateButton", true, [](RecordingBackend& ui, const Picker&) { ui.press(alt('u')); }},
    {"TrashButton", true, [](RecordingBackend& ui, const Picker& p) { ui.press(alt(p.trashLetter)); }},
    {"InsertOnTheList", false, [](RecordingBackend& ui, const Picker&) { ui.press(key::Insert); }},
    {"AddButton", false, [](RecordingBackend& ui, const Picker&) { ui.press(alt('a')); }},
};

void PrintTo(const Action& a, std::ostream* os) { *os << a.name; }

class ListAction : public PickerFiles, public testing::WithParamInterface<std::tuple<Picker, Action>> {};

TEST_P(ListAction, OpensTheChildWindowOfTheHighlightedParentOrNothingAndWritesNothing) {
    const auto& [p, action] = GetParam();
    seedTwoFamilies();
    const Contents before = contents();

    ui->press(key::Down);
    action.act(*ui, p);
    if (action.opensChild) {
        ui->then([&, p = p] {
            const auto& screen = ui->lastWait();
            EXPECT_NE(screen.rowOf(p.childTitle), 0);
            EXPECT_NE(screen.rowOf(p.secondChild), 0) << "the child window of the highlighted parent";
            EXPECT_EQ(screen.rowOf(p.firstChild), 0);
        });
        p.leaveChild(*ui);
    }
    ui->then([&, p = p] { EXPECT_NE(ui->lastWait().rowOf(p.title), 0) << "back on the picker"; })
        .press(key::Esc);
    p.procedure();

    EXPECT_TRUE(ui->scriptEmpty());
    EXPECT_EQ(ui->showed(p.childTitle), action.opensChild);
    EXPECT_EQ(contents(), before);
}

INSTANTIATE_TEST_SUITE_P(Pickers, ListAction,
                         testing::Combine(testing::Values(kProjectPicker, kStructurePicker, kElementPicker), testing::ValuesIn(kActions)),
                         [](const testing::TestParamInfo<std::tuple<Picker, Action>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace zeb::test

// The keys and indexes of one structure on one station.
#include <gtest/gtest.h>

#include "keys/update_keys.h"
#include "runtime/screen/screen.h"
#include "support/dictionary_files.h"

namespace zeb::test {
namespace {

// The window is 25 x 78 at row 1, column 2: window column c is screen column c + 1.
int col(int windowCol) { return windowCol + 1; }
using key::alt;

// Seeds two projects and opens the key form on structure (1, "Employee"). A test queues its key
// presses first and then calls UpdateKeys(), which plays them; checks on the drawn screen
// therefore sit inside then(), at their place in the script, and checks on the stored keys follow
// the call.
class KeyForm : public DictionaryFiles {
protected:
    void SetUp() override {
        DictionaryFiles::SetUp();
        seed({{1, "Payroll"}, {2, "Stores"}});
        // "Employee" exists in both projects, so code that selected keys by structure name alone
        // would also touch project 2, and the comparison of othersThan() would fail.
        seedStructures({{1, "Employee", "", "Table", 1, ""}, {1, "Pay slip", "", "Table", 1, ""},
                        {2, "Employee", "", "Table", 1, ""}});
        // Keys of the neighbours in key order: before and after structure (1, "Employee").
        seedKeys({{1, "Department", "ByCode", "", "CODE", "Ascending", "", ""},
                  {1, "Pay slip", "ByDate", "", "DATE", "Descending", "", ""},
                  {2, "Employee", "ByName", "", "NAME", "Ascending", "", ""}});
    }
    void open() { loadStructure(1, "Employee"); }
    // The 45 cells are a name cut to 20 and a blank (0 to 20), a separator at 21, a blank, an
    // element cut to 20 and a blank (22 to 43), and a separator at 44.
    std::string listRow(int row) { return ui->lastWait().bytesAt(row, col(3), 45); }
    // Drops a key only when both project 1 and the structure match, so the "Employee" key of
    // project 2 counts among the others.
    std::vector<StoredKey> othersThan(const std::string& structure) {
        std::vector<StoredKey> out;
        for (const StoredKey& k : keys())
            if (!(k.project == 1 && k.structure == structure)) out.push_back(k);
        return out;
    }
    std::vector<std::string> keyNamesOf(const std::string& structure) {
        std::vector<std::string> out;
        for (const StoredKey& k : keys())
            if (k.project == 1 && k.structure == structure) out.push_back(k.name);
        return out;
    }
};

TEST_F(KeyForm, AStructureWithoutKeysShowsTwoHeadingsAndOnlyInsertAndCancel) {
    open();
    const auto others = othersThan("Employee");
    ui->then([&] {
        const auto& w = ui->lastWait();
        EXPECT_EQ(w.bytesAt(3, col(3), 45), "Key/index Name          Element       More-- ");
        std::string rule = w.bytesAt(4, col(3), 45);
        // Without the cast a plain char may be signed, and a byte above 0x7F would then be
        // negative and never equal 0xC4. Offsets 21 and 44 below are where the list rows have
        // their separators.
        EXPECT_EQ(static_cast<unsigned char>(rule[0]), 0xC4);
        EXPECT_EQ(static_cast<unsigned char>(rule[21]), 0xC2);
        EXPECT_EQ(static_cast<unsigned char>(rule[44]), 0xC2);
        EXPECT_EQ(w.bytesAt(11, col(53), 20), "Scrolling Selections");
        EXPECT_EQ(w.bytesAt(5, col(3), 45), std::string(45, ' '));
    });
    // Delete, Commit and typing do nothing; Escape is Cancel.
    ui->press(key::Delete).press(kCommitKey).type("x").press(key::Esc);
    UpdateKeys();
    EXPECT_EQ(othersThan("Employee"), others);
    EXPECT_TRUE(keyNamesOf("Employee").empty());
}

TEST_F(KeyForm, InsertedKeysBelongToTheStructureAndLeaveItsNeighboursAlone) {
    open();
    const auto others = othersThan("Employee");
    ui->press(key::Insert)
        .type("PrimaryKeyOfTheEmployeeFile").press(key::Tab).type("A")
        .press(key::Tab).type("Unique number").press(key::Tab).type("EMPLOYEE_NUMBER_FIELD")
        .press(key::Tab).type("unique").press(key::Tab).type("kept sorted").press(key::Tab).press(key::Enter)
        .then([&] {
            const unsigned char v = 0xB3;
            // The list cuts both texts to 20 characters; the checks after the commit show that the
            // file still holds them whole.
            EXPECT_EQ(listRow(5), "PrimaryKeyOfTheEmplo " + std::string(1, static_cast<char>(v)) +
                                      " EMPLOYEE_NUMBER_FIEL " + std::string(1, static_cast<char>(v)));
        })
        .press(key::Insert).type("ByName").press(key::Tab).type("D").press(key::Tab).press(key::Enter);
    ui->press(kCommitKey);
    UpdateKeys();

    EXPECT_EQ(othersThan("Employee"), others);
    const std::vector<StoredKey> all = keys();
    std::vector<StoredKey> mine;
    for (const StoredKey& k : all)
        if (k.project == 1 && k.structure == "Employee") mine.push_back(k);
    ASSERT_EQ(mine.size(), 2u);
    // ByName was typed second but comes first: the keys are read back in name order, not in the
    // order they were inserted.
    EXPECT_EQ(mine[0].name, "ByName");
    // The single letter typed on the order choice is stored as the whole word, D as "Descending"
    // and A as "Ascending".
    EXPECT_EQ(mine[0].ascDesc, "Descending");
    EXPECT_EQ(mine[1].name, "PrimaryKeyOfTheEmployeeFile");
    EXPECT_EQ(mine[1].ascDesc, "Ascending");
    EXPECT_EQ(mine[1].description, "Unique number");
    EXPECT_EQ(mine[1].element, "EMPLOYEE_NUMBER_FIELD");
    EXPECT_EQ(mine[1].type, "unique");
    EXPECT_EQ(mine[1].comments, "kept sorted");
}

// Escape in edit mode is Exit: the list stays as it was and the form shows what was typed, the
// field being typed in included, until another line is chosen. With no key in the list there is
// no line to choose: the form is blank again, not showing a key that was never saved.
TEST_F(KeyForm, ExitKeepsWhatWasTypedUnlessTheListHasNoKeys) {
    seedKeys({{1, "Employee", "ByNumber", "", "NUMBER", "Ascending", "", ""}});
    open();
    ui->press(key::Enter).retype("Renamed").press(key::Tab).press(key::Tab).retype("the typed one").press(key::Esc)
        .then([&] {
            const auto& w = ui->lastWait();
            EXPECT_EQ(listRow(5).substr(0, 8), "ByNumber");
            EXPECT_EQ(w.bytesAt(14, col(19), 7), "Renamed");
            EXPECT_EQ(w.bytesAt(15, col(19), 13), "the typed one") << "the field Escape was pressed in";
        })
        .press(key::Delete)  // the last key: the list is empty
        .press(key::Insert).type("Abandoned").press(key::Tab).press(key::Tab).type("half typed").press(key::Esc)
        .then([&] {
            const auto& w = ui->lastWait();
            EXPECT_EQ(w.bytesAt(14, col(19), 40), std::string(40, ' '));
            EXPECT_EQ(w.bytesAt(15, col(19), 40), std::string(40, ' '));
        });
    ui->press(kCommitKey);
    UpdateKeys();
    EXPECT_TRUE(keyNamesOf("Employee").empty());
}

// Escape is Cancel, which throws the deletion away, however soon a "c" follows it; only Escape
// and "c" sent together, as a terminal sends Alt+C, are Commit.
TEST_F(KeyForm, EscapeThenALetterIsNoAltLetterUnlessTheTerminalSentThemTogether) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        bool committed;
        std::size_t left;  // reads the form leaves to whatever comes next
    };
    const std::vector<Case> cases = {
        {"Escape, then c in the next read", {"\x1b", "c"}, false, 1},
        {"Escape and c in one read: Alt+C", {"\x1b" "c"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedKeys({{1, "Employee", "ByNumber", "", "NUMBER", "Ascending", "", ""}});
        open();
        ui->press(key::Delete);
        for (const std::string& read : c.reads) ui->sends(read);
        UpdateKeys();
        EXPECT_EQ(ui->discardScript(), c.left);
        EXPECT_EQ(keyNamesOf("Employee").empty(), c.committed);
        if (!c.committed) {  // the deletion was thrown away: delete it for the next case
            open();
            ui->press(key::Delete).press(kCommitKey);
            UpdateKeys();
        }
    }
}

TEST_F(KeyForm, EnterOnTheListChangesTheHighlightedKeyAndTheFormIsClosedInBrowseMode) {
    // The highlight starts on the first line, ByName, so one Down reaches ByNumber. ByName staying
    // "Ascending" shows that the change went to the highlighted key alone.
    seedKeys({{1, "Employee", "ByName", "", "NAME", "Ascending", "", ""},
              {1, "Employee", "ByNumber", "", "NUMBER", "Ascending", "", ""}});
    open();
    // In browse mode Tab moves among the list and its buttons only: typing reaches no field.
    ui->press(key::Tab).type("zz").press(key::ShiftTab)
        .press(key::Down).press(key::Enter)  // Change ByNumber
        .press(key::Tab).type("D").press(key::Tab).press(key::Enter);
    ui->press(kCommitKey);
    UpdateKeys();
    const std::vector<StoredKey> all = keys();
    std::vector<std::pair<std::string, std::string>> mine;
    for (const StoredKey& k : all)
        if (k.project == 1 && k.structure == "Employee") mine.emplace_back(k.name, k.ascDesc);
    EXPECT_EQ(mine, (std::vector<std::pair<std::string, std::string>>{{"ByName", "Ascending"}, {"ByNumber", "Descending"}}));
}

TEST_F(KeyForm, DeletingEveryKeyDeletesOnlyThisStructuresKeys) {
    // Two keys for the two Delete presses of the script; the Alt+D between them must not remove a
    // line.
    seedKeys({{1, "Employee", "ByName", "", "", "", "", ""}, {1, "Employee", "ByNumber", "", "", "", "", ""}});
    open();
    const auto others = othersThan("Employee");
    // Delete on the list removes the highlighted line each time; the Delete button does
    // nothing while no line is current, and gives the focus back to the list.
    ui->press(key::Delete).press(alt('d')).press(key::Delete).press(kCommitKey);
    UpdateKeys();
    EXPECT_TRUE(keyNamesOf("Employee").empty());
    EXPECT_EQ(othersThan("Employee"), others);
}

TEST_F(KeyForm, TwoKeysOfTheSameNameMakeTheCommitFailAndRollBack) {
    seedKeys({{1, "Employee", "ByName", "", "", "", "", ""}});
    open();
    // Compared twice: while the message is still up, which shows that the rollback is done before
    // the user answers, and again after the form is left. The form itself accepts the second
    // ByName; only the commit refuses it.
    const auto before = keys();
    ui->press(key::Insert).type("ByName").press(key::Enter).press(kCommitKey)
        .then([&] {
            EXPECT_TRUE(ui->showed("Unable to save your changes at this time."));
            EXPECT_EQ(keys(), before);
        })
        .press(key::Enter)  // the message's Ok
        .press(key::Esc);   // Cancel
    UpdateKeys();
    EXPECT_EQ(keys(), before);
}

TEST_F(KeyForm, ReturnsAtOnceWithoutAChosenStructure) {
    // Cleared structure buffers stand for no choice. No keys are queued here, so UpdateKeys() has
    // to return before its first wait, and the empty list of waits proves that it did.
    clearBuffers(StructureFile());
    UpdateKeys();
    EXPECT_TRUE(ui->waits().empty());
}

}  // namespace
}  // namespace zeb::test

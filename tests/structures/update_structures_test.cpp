// The structures of one project on one station: the work list, its modes and its commit.
#include <gtest/gtest.h>

#include "runtime/screen/screen.h"
#include "support/dictionary_files.h"
#include "structures/update_structures.h"

namespace zeb::test {
namespace {

// The window is 25 x 78 at row 1, column 2: window column c is screen column c + 1.
constexpr int kLeft = 2;
using key::alt;
int col(int windowCol) { return windowCol + kLeft - 1; }

class StructureForm : public DictionaryFiles {
protected:
    void SetUp() override {
        DictionaryFiles::SetUp();
        seed({{1, "Payroll"}, {2, "Stores"}});
    }
    // Project 1 chosen in the picker, as its current record.
    void open(double project = 1) { loadProject(project); }
    // Cancel shares its hot letter with Add and its key with Exit, so a user clicks it.
    void cancel() { ui->click(24, col(62)); }
    void commit() { ui->press(kCommitKey); }
    // A list line as the screen shows it (the list is 60 columns wide at window column 3).
    std::string listRow(int row) { return ui->lastWait().bytesAt(row, col(3), 60); }
};

TEST_F(StructureForm, AProjectWithoutStructuresShowsTheHeadingAndOnlyAddAndCancel) {
    open();
    ui->then([&] {
        const auto& w = ui->lastWait();
        EXPECT_EQ(w.bytesAt(2, col(19), 41), "Update Child Structures of Parent Project");
        EXPECT_EQ(w.bytesAt(4, col(3), 53), "     Structure Name                          Category");
        EXPECT_EQ(w.cell(1, col(1)).ch, 0xDB);
        EXPECT_EQ(w.cell(10, col(40)).ch, 0xDF);
        EXPECT_EQ(w.bytesAt(24, col(49), 9), " Commit  ");
    });
    // Update, Remove, Save, Exit and Commit do nothing: only the click on Cancel leaves.
    ui->press(alt('u')).press(alt('r')).press(alt('s')).press(alt('e')).press(kCommitKey);
    cancel();
    UpdateStructures();
    EXPECT_TRUE(structures().empty());
}

TEST_F(StructureForm, AddedStructuresAreWrittenInNameOrderAtCommitOnly) {
    open();
    ui->press(key::Insert)  // Add, with the focus on it
        .type("Orders").press(key::Tab).type("S")  // " Screen"
        .press(key::Tab).type("Order entry").press(key::Tab).press(' ')  // Active
        .press(key::Tab).type("Taken by phone").press(key::Tab).press(key::Enter)  // Save
        .then([&] {
            EXPECT_EQ(listRow(5), "    Orders" + std::string(35, ' ') + " Screen" + std::string(8, ' '));
            EXPECT_TRUE(structures().empty()) << "nothing reaches the file before Commit";
        })
        .press(alt('a'))
        .type("Customers").press(key::Enter)
        .then([&] {
            EXPECT_EQ(listRow(5).substr(0, 13), "    Customers");
            EXPECT_EQ(listRow(6).substr(0, 10), "    Orders");
        });
    commit();
    UpdateStructures();

    const std::vector<StoredStructure> rows = structures();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Customers");
    EXPECT_EQ(rows[0].category, "");
    EXPECT_EQ(rows[0].status, 0);
    EXPECT_EQ(rows[1].project, 1);
    EXPECT_EQ(rows[1].name, "Orders");
    EXPECT_EQ(rows[1].category, " Screen");
    EXPECT_EQ(rows[1].description, "Order entry");
    EXPECT_EQ(rows[1].status, 1);
    EXPECT_EQ(rows[1].narrative, "Taken by phone");
}

TEST_F(StructureForm, OpensOnTheFirstStructureOfTheProjectOnly) {
    seedStructures({{1, "Beta", "second", "Table", 1, "narrative of beta"},
                    {2, "Aardvark", "other project", " file", 0, ""},
                    {1, "Alpha", "first", " local", 0, "narrative of alpha"}});
    open();
    ui->then([&] {
        const auto& w = ui->lastWait();
        EXPECT_EQ(listRow(5).substr(0, 9), "    Alpha");
        EXPECT_EQ(listRow(6).substr(0, 8), "    Beta");
        EXPECT_EQ(listRow(7), std::string(60, ' '));
        EXPECT_EQ(w.bytesAt(12, col(4), 20), "Alpha" + std::string(15, ' '));
        EXPECT_EQ(w.bytesAt(18, col(14), 18), "narrative of alpha");
    });
    ui->press(key::Down).then([&] {
        EXPECT_EQ(ui->lastWait().bytesAt(12, col(4), 4), "Beta") << "the form follows the highlight";
    });
    cancel();
    UpdateStructures();
}

TEST_F(StructureForm, CommitWithoutChangesKeepsEveryRecordAsItWas) {
    seedStructures({{1, "Alpha", "a", "Table", 1, "n"}, {1, "Beta", "b", " global", 0, ""}, {2, "Gamma", "", "", 0, ""}});
    const auto before = structures();
    open();
    commit();
    UpdateStructures();
    EXPECT_EQ(structures(), before);
}

// Which records a commit rewrites: a changed record is deleted and added again (a new id),
// the others keep theirs.
TEST_F(StructureForm, OnlyChangedStructuresAreRewritten) {
    ZEB_SQLITE_ONLY("each case starts again from a removed STRUCTURE.db");
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> edit;
        std::vector<std::string> namesAfter;
        std::vector<bool> keptId;  // per structure after, in name order
    };
    const std::vector<Case> cases = {
        {"narrative only", [](HeadlessBackend& ui) {
             ui.press(key::Down).press(alt('u')).press(key::Tab).press(key::Tab).press(key::Tab).press(key::Tab)
                 .type(" more").press(key::Tab).press(key::Enter);
         }, {"Alpha", "Beta", "Delta"}, {true, false, true}},
        {"rename", [](HeadlessBackend& ui) {
             ui.press(key::Down).press(alt('u')).retype("Zeta", 20).press(key::Enter);
         }, {"Alpha", "Delta", "Zeta"}, {true, true, false}},
        {"remove", [](HeadlessBackend& ui) { ui.press(key::Delete); }, {"Beta", "Delta"}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bindDictionaryFiles(std::make_unique<SqliteDriver>(dir.path()));
        std::filesystem::remove(dir / "STRUCTURE.db");
        seedStructures({{1, "Alpha", "", "", 0, ""}, {1, "Beta", "", "", 0, "text"}, {1, "Delta", "", "", 0, ""}});
        const auto before = structures();
        open();
        c.edit(*ui);
        commit();
        UpdateStructures();
        const auto after = structures();
        ASSERT_EQ(after.size(), c.namesAfter.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].name, c.namesAfter[i]);
            const bool kept = std::any_of(before.begin(), before.end(), [&](const StoredStructure& b) { return b.id == after[i].id; });
            EXPECT_EQ(kept, c.keptId[i]) << after[i].name;
        }
        EXPECT_TRUE(ui->scriptEmpty());
    }
}

TEST_F(StructureForm, TheTypedValueInBrowseModeIsSavedByUpdate) {
    seedStructures({{1, "Alpha", "", "", 0, ""}});
    open();
    // From the list, six Tabs reach the description (every control is usable in browse mode).
    for (int i = 0; i < 6; ++i) ui->press(key::Tab);
    ui->type("Typed first")
        .press(alt('u')).press(key::Enter);
    commit();
    UpdateStructures();
    ASSERT_EQ(structures().size(), 1u);
    EXPECT_EQ(structures()[0].description, "Typed first");
}

TEST_F(StructureForm, RemoveThenCancelLeavesTheFileUntouched) {
    seedStructures({{1, "Alpha", "", "", 0, ""}, {1, "Beta", "", "", 0, ""}});
    const auto before = structures();
    open();
    // Delete on the list removes the highlighted line; after a removal nothing is current, so
    // the Remove button does nothing until a line is chosen again.
    ui->press(key::Delete).press(alt('r')).then([&] { EXPECT_EQ(listRow(5).substr(0, 8), "    Beta"); })
        .press(key::Delete).then([&] { EXPECT_EQ(listRow(5), std::string(60, ' ')); });
    cancel();
    UpdateStructures();
    EXPECT_EQ(structures(), before);
}

// Exit leaves the list as it was and the form showing what was typed, in the fields left with
// Tab and in the one being typed in alike; the name stays in the buffer and reaches the list only
// through Update and Save.
TEST_F(StructureForm, ExitInEditModeKeepsTheListAsItWasAndTheFormAsTyped) {
    struct Case {
        const char* what;
        std::function<void(HeadlessBackend&)> leave;
    };
    const std::vector<Case> cases = {
        {"left with Tab first", [](HeadlessBackend& ui) { ui.press(key::Tab).press(key::Esc); }},
        {"Escape in the field", [](HeadlessBackend& ui) { ui.press(key::Esc); }},
        {"Alt+E in the field", [](HeadlessBackend& ui) { ui.press(alt('e')); }},
    };
    seedStructures({{1, "Alpha", "", "", 0, ""}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        ui->press(alt('u')).retype("Changed", 20);
        c.leave(*ui);
        ui->then([&] {
            EXPECT_EQ(listRow(5).substr(0, 9), "    Alpha");
            EXPECT_EQ(ui->lastWait().bytesAt(12, col(4), 7), "Changed") << "the form keeps what was typed";
        });
        commit();
        UpdateStructures();
        EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "Alpha"}}));
        EXPECT_TRUE(ui->scriptEmpty());
    }
}

// Exit and Save do nothing in browse mode and leave the focus where it was: Escape there must
// not leave it on a button, where a plain "c" would press Commit.
TEST_F(StructureForm, ButtonsWithoutAnActionInBrowseModeGiveTheFocusBack) {
    seedStructures({{1, "Alpha", "", "", 0, ""}, {1, "Beta", "", "", 0, ""}});
    const auto before = structures();
    open();
    ui->press(key::Delete)  // Alpha off the list; the focus stays on it
        .press(key::Esc).type("c")
        .press(alt('s')).type("c")
        .then([&] { EXPECT_EQ(structures(), before) << "nothing committed"; });
    cancel();
    UpdateStructures();
    EXPECT_EQ(structures(), before);
}

TEST_F(StructureForm, AFailedCommitRollsBackShowsTheLineAndALaterCommitWritesEverything) {
    seedStructures({{1, "Alpha", "", "", 0, ""}, {1, "Beta", "", "", 0, ""}});
    const auto before = structures();
    open();
    // Beta removed, Gamma added twice: the second Gamma breaks the unique key at commit.
    ui->press(key::Down).press(key::Delete)
        .press(key::Insert).type("Gamma").press(key::Enter)
        .press(key::Insert).type("Gamma").press(key::Tab).type("T").press(key::Tab).press(key::Enter);
    commit();
    ui->then([&] {
        EXPECT_TRUE(ui->showed("Unable to save your changes at this time."));
        EXPECT_TRUE(ui->showed("Make any necessary changes and try again."));
        EXPECT_EQ(structures(), before) << "everything written by the commit is rolled back";
    });
    ui->press(key::Enter)  // the message's Ok
        .then([&] {
            // The line being added when the commit failed is shown in the form.
            EXPECT_EQ(ui->lastWait().bytesAt(12, col(4), 5), "Gamma");
            EXPECT_EQ(ui->lastWait().bytesAt(12, col(57), 5), "Table");
        })
        .press(alt('u')).retype("Gamma2", 20).press(key::Enter);
    commit();
    UpdateStructures();
    EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "Alpha"}, {1, "Gamma"}, {1, "Gamma2"}}));
}

TEST_F(StructureForm, RenamingLeavesTheElementsAndKeysUnderTheOldName) {
    seedStructures({{1, "Alpha", "", "", 0, ""}});
    seedKeys({{1, "Alpha", "ByName", "", "NAME", "Ascending", "", ""}});
    open();
    ui->press(alt('u')).retype("Omega", 20).press(key::Enter);
    commit();
    UpdateStructures();
    EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "Omega"}}));
    ASSERT_EQ(keys().size(), 1u);
    EXPECT_EQ(keys()[0].structure, "Alpha");
}

TEST_F(StructureForm, ReturnsAtOnceWithoutAChosenProject) {
    clearBuffers(ProjectFile());
    UpdateStructures();  // an empty script: any wait for input would throw
    EXPECT_TRUE(ui->waits().empty());
}

}  // namespace
}  // namespace zeb::test

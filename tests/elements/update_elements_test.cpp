// The elements of one structure on one station: the work list, the library hooks and the commit.
#include <gtest/gtest.h>

#include "support/element_files.h"
#include "elements/update_elements.h"
#include "runtime/screen/screen.h"

namespace zeb::test {
namespace {

// The window is 25 x 78 at row 1, column 2: window column c is screen column c + 1.
int col(int windowCol) { return windowCol + 1; }
using key::alt;

// Where the Datatype radios are, by their text.
struct RadioAt {
    int row, column;
};
// Window coordinates. The window starts at row 1, so rows serve as screen rows unchanged, while
// columns go through col(): 10 becomes 11. The names are those on the screen, so Currency has no
// leading blank here although the library stores one.
const std::map<std::string, RadioAt> kRadio = {{"Alphanumeric", {17, 10}}, {"Numeric", {17, 27}}, {"Date", {17, 42}},
                                               {"Lookup", {18, 10}},       {"Currency", {18, 27}}, {"Time", {18, 42}}};

// Each test queues its keys and checks first and then calls UpdateElements, which runs through
// them; the files are read back after it returns.
class ElementForm : public ElementFiles {
protected:
    void SetUp() override {
        ElementFiles::SetUp();
        // Employee exists in both projects, so a procedure that went by the structure name alone
        // would touch the element of project 2.
        seed({{1, "Payroll"}, {2, "Stores"}});
        seedStructures({{1, "Employee", "", "Table", 1, ""}, {1, "Pay slip", "", "Table", 1, ""},
                        {2, "Employee", "", "Table", 1, ""}});
        // Elements of the neighbours in key order: before and after structure (1, "Employee").
        seedElements({element(1, "Department", "CODE"), element(1, "Pay slip", "AMOUNT"),
                      element(2, "Employee", "NAME")});
        // In name order: Amount, Birth date, Code.
        seedLibrary({{"Birth date", "Date", "@d2", 0, "Day of birth."},
                     {"Amount", " Currency", "@n10.2", 99999, "Two places; never negative.   "},
                     {"Code", "Alphanumeric", "@s3", 999, "Three letters"}});
    }
    static StoredElement element(double project, std::string structure, std::string name) {
        StoredElement e;
        e.project = project;
        e.structure = std::move(structure);
        e.name = std::move(name);
        return e;
    }
    // UpdateElements works on the structure held in the buffer, so this has to come before it.
    void open() { loadStructure(1, "Employee"); }
    void chooseRadio(const std::string& text) { ui->click(kRadio.at(text).row, col(kRadio.at(text).column)); }
    // The library pop-up: `downs` lines below the first, then Enter (the entry is chosen).
    void chooseLibraryEntry(int downs) {
        // Checked at the wait before the first key, so the keys are known to go to the pop-up.
        ui->then([&] { EXPECT_TRUE(ui->showed("Libary Selections")); });
        for (int i = 0; i < downs; ++i) ui->press(key::Down);
        ui->press(key::Enter);
    }
    // 55 characters from window column 3: 41 for the name, the column line at index 41, then 13
    // for the structure.
    std::string listRow(int row) { return ui->lastWait().bytesAt(row, col(3), 55); }
};

TEST_F(ElementForm, AStructureWithoutElementsShowsTheHeadingsAndOnlyAddElementAndAbort) {
    seedStructures({{1, "Address", "", "Table", 1, ""}});
    loadStructure(1, "Address");
    const auto before = elements();
    ui->then([&] {
        const auto& w = ui->lastWait();
        EXPECT_EQ(w.bytesAt(1, col(32), 15), "Element Listing");
        EXPECT_EQ(w.cell(1, col(1)).ch, 0xDB);
        EXPECT_EQ(w.cell(12, col(40)).ch, 0xDF);
        EXPECT_EQ(listRow(3), "Element Name" + std::string(31, ' ') + "Structure   ");
        const std::string rule = listRow(4);
        // char may be signed, in which case 0xC4 would compare as a negative number without the
        // cast.
        EXPECT_EQ(static_cast<unsigned char>(rule[0]), 0xC4);
        EXPECT_EQ(static_cast<unsigned char>(rule[41]), 0xC2);
        EXPECT_EQ(listRow(5), std::string(55, ' '));
    });
    // Update, Trash, Library, Save, Exit and Commit do nothing; Escape is Abort.
    ui->press(alt('u')).press(alt('t')).press(alt('l')).press(alt('s')).press(kCommitKey).press(key::Esc);
    UpdateElements();
    EXPECT_EQ(elements(), before);
}

// The chosen radio's mark never covers the prompt: "Datatype:" ends in the cell before the
// first radio, whose mark goes after its text instead; the other radios keep it before theirs.
TEST_F(ElementForm, TheDatatypeMarkLeavesThePromptWhole) {
    constexpr unsigned char kMark = 0x07;
    struct Case {
        const char* datatype;
        int markCol;  // window column
    };
    const Case cases[] = {{"Alphanumeric", 22}, {"Numeric", 26}, {"Lookup", 9}, {"Time", 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datatype);
        ui->press(key::Insert).then([&] {
            EXPECT_EQ(ui->lastWait().bytesAt(17, col(1), 21), "Datatype:Alphanumeric");
        });
        chooseRadio(c.datatype);
        if (std::string(c.datatype) != "Alphanumeric" && std::string(c.datatype) != "Numeric")
            ui->press(key::Esc);  // the library pop-up these types call for, left without a choice
        ui->then([&] {
            const auto& w = ui->lastWait();
            EXPECT_EQ(w.bytesAt(17, col(1), 21), "Datatype:Alphanumeric");
            EXPECT_EQ(w.cell(kRadio.at(c.datatype).row, col(c.markCol)).ch, kMark);
        });
        ui->press(key::Esc).press(alt('b'));  // Exit, Abort
        open();
        UpdateElements();
    }
}

TEST_F(ElementForm, AddedElementsBelongToTheStructureAndLeaveItsNeighboursAlone) {
    open();
    // Taken before the edit, to show afterwards that the commit wrote to this structure alone.
    const auto others = elementsBesides(1, "Employee");
    ui->press(key::Insert)
        .type("EMPLOYEE_NUMBER_OF_THE_FIRM")  // 20 characters are taken
        .press(key::Tab).press(key::Tab).type("Number given at hiring").press(key::Tab).type("key");
    chooseRadio("Numeric");
    ui->press(alt('s'))
        .then([&] {
            const std::string v(1, static_cast<char>(0xB3));
            // 20 letters of the name, 20 blanks and 1 more put the column line at index 41; with
            // it, 9 for the structure and 4 blanks, that makes 55.
            EXPECT_EQ(listRow(5), "EMPLOYEE_NUMBER_OF_T" + std::string(20, ' ') + " " + v + " Employee" +
                                      std::string(4, ' '));
        })
        .press(key::Insert).type("AGE").press(alt('s'));
    ui->press(kCommitKey);
    UpdateElements();

    EXPECT_EQ(elementsBesides(1, "Employee"), others);
    const auto mine = elementsOf(1, "Employee");
    ASSERT_EQ(mine.size(), 2u);
    // Read in key order, so AGE comes first although it was added second.
    EXPECT_EQ(mine[0].name, "AGE");
    EXPECT_EQ(mine[1].name, "EMPLOYEE_NUMBER_OF_T");
    EXPECT_EQ(mine[1].description, "Number given at hiring");
    EXPECT_EQ(mine[1].use, "key");
    EXPECT_EQ(mine[1].datatype, "Numeric");
}

TEST_F(ElementForm, TheLibraryButtonFillsTheFieldsEachTimeItIsPressed) {
    open();
    ui->press(key::Insert).type("typed name").press(alt('l'));
    chooseLibraryEntry(1);  // Birth date
    ui->then([&] { EXPECT_EQ(ui->lastWait().bytesAt(13, col(10), 10), "Birth date"); }).press(alt('l'));
    chooseLibraryEntry(2);  // Code
    ui->press(alt('s')).press(kCommitKey);
    UpdateElements();

    const auto mine = elementsOf(1, "Employee");
    ASSERT_EQ(mine.size(), 1u);
    // The second choice replaces the first one's values, and the typed name as well.
    EXPECT_EQ(mine[0].name, "Code");
    EXPECT_EQ(mine[0].datatype, "Alphanumeric");
    EXPECT_EQ(mine[0].format, "@s3");
    // The library entry was seeded with 999, which counts hundredths: 999 / 100 = 9.99.
    EXPECT_EQ(mine[0].length, 9.99) << "the packed 9.99 is the REAL 9.99";
    EXPECT_EQ(mine[0].rules, "Three letters");
}

// Select chooses only an entry the library still holds. Another station deletes the entry the
// pop-up highlights, or every entry: Select copies nothing, the list shows what is left, and the
// element keeps what was typed until an entry that is there is chosen.
TEST_F(ElementForm, SelectInThePopUpChoosesOnlyAnEntryTheLibraryStillHolds) {
    const auto deleteEntries = [this](std::vector<std::string> names) {
        auto s = openStation<LibraryStation>(LibraryLayout);
        for (const std::string& name : names) {
            (*s)->set(LIB_LIB_KEY);
            while ((*s)->next() == Status::Ok) {
                if (clip(text(s->buf.FIELD_TYPE_DEF)) == name) {
                    ASSERT_EQ((*s)->remove(), Status::Ok) << name;
                }
            }
        }
    };
    open();
    ui->press(key::Insert).type("typed name").press(key::Tab).press(key::Tab).type("typed description");
    ui->press(alt('l')).then([&] { deleteEntries({"Amount"}); });  // the highlighted entry
    ui->press(alt('s')).then([&] {
        EXPECT_TRUE(ui->lastWait().rowOf("Libary Selections") != 0) << "no choice: the pop-up stays";
        EXPECT_EQ(ui->lastWait().bytesAt(popup::firstLine, popup::col(20), 10), "Birth date");
        deleteEntries({"Birth date", "Code"});
    });
    ui->press(alt('s'));  // the library is empty now: its item form offers the first entry
    ui->then([&] { EXPECT_TRUE(ui->showed("Update Library Items")); }).press(key::Esc);
    ui->then([&] {
        const auto& w = ui->lastWait();
        EXPECT_EQ(w.rowOf("Libary Selections"), 0);
        EXPECT_EQ(w.bytesAt(13, col(10), 10), "typed name");
        EXPECT_EQ(w.bytesAt(15, col(10), 17), "typed description");
    });
    ui->press(alt('s')).press(kCommitKey);
    UpdateElements();
    const auto mine = elementsOf(1, "Employee");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].name, "typed name");
    EXPECT_EQ(mine[0].description, "typed description");
    EXPECT_EQ(mine[0].format, "");
    EXPECT_EQ(mine[0].rules, "");
}

TEST_F(ElementForm, ADatatypeThatCallsForTheLibraryOpensItOncePerEditAndKeepsTheName) {
    open();
    ui->press(key::Insert).type("Hired");
    chooseRadio("Date");
    // Since leaving the pop-up does not count as applying an entry, the Time radio below opens it
    // again.
    ui->press(key::Esc);  // the pop-up left without a choice: nothing changes, the flag stays clear
    chooseRadio("Time");
    chooseLibraryEntry(0);  // Amount, stored as " Currency"
    // showed() looks through the recorded frames, so the earlier pop-up has to be forgotten before
    // its absence can be checked.
    ui->then([&] { ui->forgetFrames(); });
    chooseRadio("Lookup");  // applied already in this edit: no pop-up
    ui->then([&] { EXPECT_FALSE(ui->showed("Libary Selections")); }).press(alt('s'));
    // A new edit may call for the library again.
    ui->press(alt('u'));
    chooseRadio("Date");
    // Left without a choice, so the format, length and rules taken from Amount stay.
    ui->then([&] { EXPECT_TRUE(ui->showed("Libary Selections")); }).press(key::Esc).press(alt('s'));
    ui->press(kCommitKey);
    UpdateElements();

    const auto mine = elementsOf(1, "Employee");
    ASSERT_EQ(mine.size(), 1u);
    // Opened by a radio, the library keeps the typed name; opened by its button, it replaces it.
    EXPECT_EQ(mine[0].name, "Hired");
    EXPECT_EQ(mine[0].datatype, "Date") << "the radio chosen last";
    EXPECT_EQ(mine[0].format, "@n10.2");
    EXPECT_EQ(mine[0].length, 999.99);
    // The entry was seeded with trailing blanks, which elements() clips on reading.
    EXPECT_EQ(mine[0].rules, "Two places; never negative.");
}

TEST_F(ElementForm, ALibraryDatatypeWithALeadingBlankIsSavedAsStored) {
    open();
    ui->press(key::Insert).type("Salary").press(alt('l'));
    chooseLibraryEntry(0);  // Amount
    ui->press(alt('s')).press(kCommitKey);
    UpdateElements();
    const auto mine = elementsOf(1, "Employee");
    ASSERT_EQ(mine.size(), 1u);
    // Clipping removes trailing blanks only, so the leading one shows up here if it was stored.
    EXPECT_EQ(mine[0].datatype, " Currency");
}

TEST_F(ElementForm, ADuplicateNameRollsBackShowsTheLineAndACorrectedCommitWritesEverything) {
    // In name order ALPHA is the first line and BETA the second, so one Down reaches BETA.
    seedElements({element(1, "Employee", "ALPHA"), element(1, "Employee", "BETA")});
    open();
    const auto before = elements();
    // BETA renamed ALPHA: the second pass cannot add it.
    ui->press(key::Down).press(alt('u')).retype("ALPHA", 20).press(alt('s')).press(key::Insert).type("GAMMA").press(alt('s'));
    // The check runs while the message is up; UpdateElements has not returned and its work list is
    // still there to be corrected.
    ui->press(kCommitKey).then([&] {
        EXPECT_TRUE(ui->showed("Unable to save your changes at this time."));
        EXPECT_TRUE(ui->showed("Make any necessary changes and try again."));
    });
    ui->press(key::Enter)  // the message's Ok
        .then([&] { EXPECT_EQ(elements(), before) << "rolled back"; })
        .press(alt('u')).retype("DELTA", 20).press(alt('s'));
    ui->press(kCommitKey);
    UpdateElements();

    std::vector<std::string> names;
    for (const StoredElement& e : elementsOf(1, "Employee")) names.push_back(e.name);
    // GAMMA was entered before the failed commit and not typed again, so it shows that the
    // rollback undoes the files but not the work list.
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "DELTA", "GAMMA"}));
}

TEST_F(ElementForm, RenamingLeavesTheKeysThatNameTheOldElement) {
    seedElements({element(1, "Employee", "OLD_NAME")});
    // A key of the same structure that names the element about to be renamed.
    seedKeys({{1, "Employee", "ByOld", "", "OLD_NAME", "Ascending", "", ""}});
    open();
    const auto keysBefore = keys();
    ui->press(alt('u')).retype("NEW_NAME", 20).press(alt('s')).press(kCommitKey);
    UpdateElements();
    const auto mine = elementsOf(1, "Employee");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].name, "NEW_NAME");
    // The whole key file is compared, so the key still names OLD_NAME.
    EXPECT_EQ(keys(), keysBefore);
}

TEST_F(ElementForm, ReturnsAtOnceWithoutAChosenStructure) {
    // Clears the structure buffer, so that no structure left in it counts as chosen.
    clearBuffers(StructureFile());
    const auto before = elements();
    UpdateElements();  // no script: nothing may be shown
    EXPECT_EQ(elements(), before);
}

}  // namespace
}  // namespace zeb::test

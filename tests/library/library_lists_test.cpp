// The two lists of the library: Library Maintenance and the pop-up of the element form. What
// they share runs on both from one table; then what each does on its own.
#include <gtest/gtest.h>

#include <functional>

#include "library/browse_library.h"
#include "support/library_files.h"
#include "pickers/select_library_item.h"
#include "runtime/text/picture.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

// Runs the two lists against a scripted screen and checks what they show, store and leave in the
// buffers. A test queues keys, clicks and checks on ui and only then starts the list, which works
// through the queue; a check inside then() sees the screen as it stands at that point of the
// script. The queue therefore has to be complete before the list runs, and has to end with a step
// that closes it. Afterwards stored() gives the file's entries, buffers() the program's record,
// and scriptEmpty() shows that no queued step was left over.
std::string bar() { return std::string(1, static_cast<char>(0xB3)); }

// One of the two lists: how it is run, where its first line stands and how wide it is shown.
struct ListCase {
    const char* what;
    std::function<LibraryChoice()> run;
    // The line of entry n, counted from zero, is read at row firstRow + n, from col on and for
    // width characters.
    int firstRow, col, width;
    std::string (*lineOf)(const StoredEntry&);
    bool clearsOnLeaving;  // the buffers are cleared when the list ends without a choice
};

// The name is cut to ten characters, so "Customer number" appears as "Customer n". The length is
// held in hundredths and divided only for display: 999 becomes 9.99 and is shown as "  9.99". With
// the separators the line comes to 54 characters, the width given in kMaintenance.
std::string maintenanceLineOf(const StoredEntry& e) {
    return fit(e.name, 10).substr(0, 10) + " " + bar() + "  " + fit(e.datatype, 13) + " " + bar() + " " +
           fit(e.format, 15) + " " + bar() + " " + formatNumber(*parsePicture("@n6.2"), e.hundredths / 100.0);
}
// Builds the full line of 54 characters, although the pop-up shows only 45; expectedLine() does
// the cutting. The format starts at the 40th character, so its first six characters remain
// visible.
std::string popupLineOf(const StoredEntry& e) {
    return fit(e.name, 20) + " " + bar() + " " + fit(e.datatype, 13) + " " + bar() + " " + fit(e.format, 15);
}

const ListCase kMaintenance{"Maintenance",
                            [] {
                                // BrowseLibrary() gives the shared tests no choice to compare, so
                                // the wrapper returns None. For this list the check on the result
                                // of run() therefore holds by itself, and the checks on screen and
                                // file carry the test.
                                BrowseLibrary();
                                return LibraryChoice::None;
                            },
                            6, 12, 54, maintenanceLineOf, false};
const ListCase kPopup{"Popup", SelectLibraryItem, popup::firstLine, popup::col(20), 45, popupLineOf, true};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in its
// messages, so it has to stay in the namespace of the type.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class BothLists : public LibraryFiles, public ::testing::WithParamInterface<ListCase> {
protected:
    std::string lineShown(int n) const {
        const ListCase& c = GetParam();
        return ui->bytesAt(c.firstRow + n, c.col, c.width);
    }
    // Cuts the expected line to the visible width, so that lineShown() and this compare the same
    // number of characters on either list.
    std::string expectedLine(const StoredEntry& e) const { return GetParam().lineOf(e).substr(0, GetParam().width); }
};

TEST_P(BothLists, EntriesAreListedByNameTwoOfOneNameBothAndBlankLedTypesWithTheirBlank) {
    // Seeded out of name order on purpose: the list has to show indices 1, 2 and 0. The two
    // entries named "Amount" keep the order in which they were seeded.
    const std::vector<StoredEntry> entries = {{"Zip code", "Alphanumeric", "@s10", 1000, ""},
                                              {"Amount", " Currency", "@n9.2", 999, ""},
                                              {"Amount", " Numeric", "@n5", 500, ""}};
    seed(entries);
    ui->then([&] {
          EXPECT_EQ(lineShown(0), expectedLine(entries[1]));
          EXPECT_EQ(lineShown(1), expectedLine(entries[2]));
          EXPECT_EQ(lineShown(2), expectedLine(entries[0]));
          // The row after the last entry has to be blank, which rules out a fourth line.
          EXPECT_EQ(trimmed(lineShown(3)), "");
      })
        .press(key::Esc);
    EXPECT_EQ(GetParam().run(), LibraryChoice::None);
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_P(BothLists, AnEmptyFileOpensTheFormAtOnceAndAbortingItClosesTheList) {
    // Nothing is seeded here, and that is what makes the form open without a request. The single
    // Esc has to end both the form and the list, as no further key is queued for the list.
    ui->then([&] {
          EXPECT_TRUE(ui->showed("Update Library Items"));
          EXPECT_TRUE(ui->showed("Record will be added"));
      })
        .type("Not kept")
        .press(key::Tab)  // the name is in the buffer now
        .press(key::Esc);
    EXPECT_EQ(GetParam().run(), LibraryChoice::None);
    EXPECT_TRUE(stored().empty());
    // The Tab in the script has put "Not kept" into the buffer, so there is something to clear.
    // For Library Maintenance the buffers are left unchecked.
    if (GetParam().clearsOnLeaving) {
        EXPECT_EQ(buffers(), kEmptyEntry);
    }
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_P(BothLists, TheFirstEntryAddedToAnEmptyFileIsListedAndTheListStaysOpen) {
    // The "d" typed on the data type selects "Date", and Enter commits the form. The check on the
    // first line then runs on the list, which needs an Esc of its own to close.
    ui->type("First").press(key::Tab).type("d").press(key::Enter)
        .then([&] { EXPECT_EQ(lineShown(0), expectedLine({"First", "Date", "", 0, ""})); })
        .press(key::Esc);
    EXPECT_EQ(GetParam().run(), LibraryChoice::None);
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"First", "Date", "", 0, ""}}));
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_P(BothLists, InsertOnTheListAddsAnEntryFromClearedBuffers) {
    // Every field of the seeded entry is filled, so anything carried over into the new one would
    // show up in the form's name field or in the stored "Count".
    seed({{"Amount", " Currency", "@n9.2", 999, "money"}});
    ui->press(key::Insert)
        .then([&] { EXPECT_EQ(ui->bytesAt(form::row(4), form::col(29), 20), std::string(20, ' ')); })
        .type("Count").press(key::Enter)
        .then([&] { EXPECT_EQ(lineShown(1), expectedLine({"Count", "", "", 0, ""})); })
        .press(key::Esc);
    GetParam().run();
    EXPECT_EQ(stored(),
              (std::vector<StoredEntry>{{"Amount", " Currency", "@n9.2", 999, "money"}, {"Count", "", "", 0, ""}}));
}

// The text in what becomes part of the test name, so it has to be unique within the suite and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lists, BothLists, ::testing::Values(kMaintenance, kPopup),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- Library Maintenance

using Maintenance = LibraryFiles;

TEST_F(Maintenance, TheWindowShowsTheHeadingsTheFirstTenCharactersOfANameAndTheText) {
    // One entry is enough, but there has to be one: with an empty file the item form would open
    // over the window that is checked here.
    seed({{"Customer number", "Alphanumeric", "@s10", 1234, "The customer's own number"}});
    ui->then([&] {
          EXPECT_EQ(ui->bytesAt(2, 29, 24), "Library File Maintenance");
          EXPECT_EQ(ui->cell(1, 40).ch, 0xDB);
          EXPECT_EQ(ui->cell(12, 1).ch, 0xDB);
          EXPECT_EQ(ui->cell(12, 80).ch, 0xDB);
          EXPECT_EQ(ui->cell(25, 40).ch, 0xDC);
          EXPECT_EQ(ui->bytesAt(4, 12, 51), "Elememt Type   Data Type       Format        Length");
          std::string rule(54, static_cast<char>(0xC4));
          // The positions count from 1 within the line, hence the j - 1. They are the places of
          // the separators in an entry's line: 10 + 1 characters come before the one at 12, 2 + 13
          // + 1 before the one at 29, and 1 + 15 + 1 before the one at 47.
          for (int j : {12, 29, 47}) rule[static_cast<std::size_t>(j - 1)] = static_cast<char>(0xC2);
          EXPECT_EQ(ui->bytesAt(5, 12, 54), rule);
          EXPECT_EQ(ui->bytesAt(6, 12, 54), "Customer n " + bar() + "  Alphanumeric  " + bar() + " @s10            " +
                                                bar() + "  12.34");
          EXPECT_EQ(ui->bytesAt(17, 6, 5), "Text:");
          EXPECT_EQ(ui->bytesAt(17, 12, 25), "The customer's own number");
          EXPECT_EQ(ui->bytesAt(23, 11, 6), " Add  ");
          EXPECT_EQ(ui->bytesAt(23, 25, 8), " Update ");
          EXPECT_EQ(ui->bytesAt(23, 39, 8), " Remove ");
          EXPECT_EQ(ui->bytesAt(23, 63, 8), "  Exit  ");
      })
        .press(key::Esc);
    BrowseLibrary();
    EXPECT_TRUE(ui->scriptEmpty());
}

// The requests reach the form from the list's keys and from the buttons alike.
struct RequestCase {
    const char* what;
    std::function<void(RecordingBackend&)> ask;  // from the list, with the second entry highlighted
    // The key whose effect is expected, whichever way it was asked for. The test picks the form's
    // script and the expected file by it, so a button and its key go through the same checks.
    KeyCode request;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.what; }

class MaintenanceRequests : public LibraryFiles, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(MaintenanceRequests, ReachTheFormForTheHighlightedEntry) {
    const RequestCase c = GetParam();
    seed({{"Amount", "Date", "", 100, ""}, {"Count", "Date", "", 200, ""}});
    // Has to be queued before ask() adds its own step, since update and delete act on the
    // highlighted entry, here "Count".
    ui->press(key::Down);
    c.ask(*ui);
    if (c.request == key::Insert) {
        ui->type("Extra").press(key::Enter);
    } else if (c.request == key::Enter) {
        // The name on the form proves that the second entry was loaded. Two Tabs lead from the
        // name past the data type to the format.
        ui->then([&] { EXPECT_EQ(ui->bytesAt(form::row(4), form::col(29), 5), "Count"); })
            .press(key::Tab).press(key::Tab).type("new").press(key::Enter);
    } else {
        ui->then([&] { EXPECT_TRUE(ui->showed("Select OK to delete")); }).press(key::Enter);
    }
    // The form has closed by now in all three branches, and this Esc ends the list.
    ui->press(key::Esc);
    BrowseLibrary();

    // Starts from the seeded entries and applies the one change asked for. "Extra" comes last by
    // name as well as by time of adding, and "Count" is the last seeded entry, so push_back() and
    // pop_back() fit.
    std::vector<StoredEntry> expected = {{"Amount", "Date", "", 100, ""}, {"Count", "Date", "", 200, ""}};
    if (c.request == key::Insert) expected.push_back({"Extra", "", "", 0, ""});
    if (c.request == key::Enter) expected[1].format = "new";
    if (c.request == key::Delete) expected.pop_back();
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(ui->scriptEmpty());
}

// Clicks give the row first, then the column. The buttons stand on row 23, where " Update " covers
// columns 25 to 32, so column 28 hits it. The double click goes to row 7, the second entry,
// because the first line is on row 6.
INSTANTIATE_TEST_SUITE_P(
    Ways, MaintenanceRequests,
    ::testing::Values(RequestCase{"AddButton", [](RecordingBackend& u) { u.click(23, 13); }, key::Insert},
                      RequestCase{"UpdateButton", [](RecordingBackend& u) { u.click(23, 28); }, key::Enter},
                      RequestCase{"RemoveButton", [](RecordingBackend& u) { u.click(23, 42); }, key::Delete},
                      RequestCase{"EnterOnTheList", [](RecordingBackend& u) { u.press(key::Enter); }, key::Enter},
                      RequestCase{"DoubleClickOnTheList", [](RecordingBackend& u) { u.doubleClick(7, 20); }, key::Enter},
                      RequestCase{"DeleteOnTheList", [](RecordingBackend& u) { u.press(key::Delete); }, key::Delete}),
    [](const auto& info) { return std::string(info.param.what); });

// Entries of one name are told apart by their place in the file, not by the name.
TEST_F(Maintenance, ChangingAndRemovingTheSecondOfTwoEntriesOfOneNameActOnThatOne) {
    seed({{"Code", "Date", "first", 100, ""}, {"Code", "Date", "second", 200, ""}, {"Code", "Date", "third", 300, ""}});
    // After the update a single Down reaches "third", so the highlight has to stay on the changed
    // entry when the list is shown again. Each form is checked by its format, the field that tells
    // the three entries apart.
    ui->press(key::Down)
        .press(key::Enter)
        .then([&] { EXPECT_EQ(ui->bytesAt(form::row(9), form::col(29), 6), "second"); })
        .press(key::Tab).press(key::Tab).retype("changed", 15).press(key::Enter)
        .press(key::Down)
        .press(key::Delete)
        .then([&] { EXPECT_EQ(ui->bytesAt(form::row(9), form::col(29), 5), "third"); })
        .press(key::Enter)
        .press(key::Esc);
    BrowseLibrary();
    EXPECT_EQ(stored(),
              (std::vector<StoredEntry>{{"Code", "Date", "first", 100, ""}, {"Code", "Date", "changed", 200, ""}}));
    EXPECT_TRUE(ui->scriptEmpty());
}

// ---- the pop-up

using Popup = LibraryFiles;

TEST_F(Popup, TheWindowIsLaidOutWithItsFramesHeadingsAndButtons) {
    // The entry keeps the pop-up itself on screen; an empty file would open the item form first.
    seed({{"Amount", "Date", "@d2", 100, ""}});
    ui->then([&] {
          EXPECT_EQ(ui->bytesAt(popup::row(1), popup::col(34), 17), "Libary Selections");
          EXPECT_EQ(ui->cell(popup::row(1), popup::col(17)).ch, 0xC9);
          EXPECT_EQ(ui->cell(popup::row(19), popup::col(67)).ch, 0xBC);
          EXPECT_EQ(ui->cell(popup::row(10), popup::col(17)).ch, 0xBA);
          EXPECT_EQ(ui->cell(popup::row(2), popup::col(2)).ch, 0xDA);
          EXPECT_EQ(ui->cell(popup::row(18), popup::col(13)).ch, 0xD9);
          EXPECT_EQ(ui->bytesAt(popup::row(3), popup::col(20), 45), "  Field Definition     Data Type       Format");
          std::string rule(45, static_cast<char>(0xC4));
          // Counted from 1 within the line, as in the maintenance window: 20 + 1 characters come
          // before the first separator at 22, and 1 + 13 + 1 lie between it and the second at 38.
          for (int j : {22, 38}) rule[static_cast<std::size_t>(j - 1)] = static_cast<char>(0xC2);
          EXPECT_EQ(ui->bytesAt(popup::row(4), popup::col(20), 45), rule);
          EXPECT_EQ(ui->bytesAt(popup::row(4), popup::col(4), 7), "  Add  ");
          EXPECT_EQ(ui->bytesAt(popup::row(7), popup::col(4), 8), " Update ");
          EXPECT_EQ(ui->bytesAt(popup::row(10), popup::col(4), 8), " Delete ");
          EXPECT_EQ(ui->bytesAt(popup::row(13), popup::col(4), 8), " Select ");
          EXPECT_EQ(ui->bytesAt(popup::row(16), popup::col(4), 7), " Abort ");
      })
        .press(key::Esc);
    SelectLibraryItem();
}

// Every way of choosing leaves the highlighted entry in the buffers; every way of leaving
// clears them.
struct EndCase {
    const char* what;
    std::function<void(RecordingBackend&)> end;  // with the second entry highlighted
    LibraryChoice choice;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class PopupEnds : public LibraryFiles, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PopupEnds, ChoiceLeavesTheEntryInTheBuffersAndNoChoiceClearsThem) {
    const EndCase c = GetParam();
    // The two entries differ in every field, so a buffer left with the first one, or with a mix of
    // both, fails the comparison.
    seed({{"Amount", "Date", "@d2", 100, "first"}, {"Count", " Numeric", "@n5", 500, "second"}});
    ui->press(key::Down);
    c.end(*ui);
    EXPECT_EQ(SelectLibraryItem(), c.choice);
    const StoredEntry second{"Count", " Numeric", "@n5", 500, "second"};
    // The expected buffers follow from the expected choice: the whole second entry after Chosen,
    // the empty entry after None.
    EXPECT_EQ(buffers(), c.choice == LibraryChoice::Chosen ? second : kEmptyEntry);
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_TRUE(ui->scriptEmpty());
}

using Script = std::function<void(RecordingBackend&)>;
// " Select " starts at column 4 of the pop-up and is eight characters wide, so column 6 lies on
// it; the same column hits " Abort ".
const Script kClickSelect = [](RecordingBackend& u) { u.click(popup::row(13), popup::col(6)); };
const Script kClickAbort = [](RecordingBackend& u) { u.click(popup::row(16), popup::col(6)); };
const Script kEnter = [](RecordingBackend& u) { u.press(key::Enter); };
// firstLine is the line of the first entry, so one further down is the second, which the test has
// already highlighted.
const Script kDoubleClick = [](RecordingBackend& u) { u.doubleClick(popup::firstLine + 1, popup::col(25)); };
const Script kEnterOnSelect = [](RecordingBackend& u) {
    for (int i = 0; i < 4; ++i) u.press(key::Tab);  // Add, Update, Delete, Select
    u.press(key::Enter);
};
const Script kEscape = [](RecordingBackend& u) { u.press(key::Esc); };

// Enter on this list chooses the entry, while in Library Maintenance the same key opens the form
// to change it.
INSTANTIATE_TEST_SUITE_P(
    Ways, PopupEnds,
    ::testing::Values(EndCase{"Select", kClickSelect, LibraryChoice::Chosen},
                      EndCase{"EnterOnTheList", kEnter, LibraryChoice::Chosen},
                      EndCase{"DoubleClick", kDoubleClick, LibraryChoice::Chosen},
                      EndCase{"EnterOnSelect", kEnterOnSelect, LibraryChoice::Chosen},
                      EndCase{"Abort", kClickAbort, LibraryChoice::None},
                      EndCase{"Escape", kEscape, LibraryChoice::None}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Popup, AnEntryAddedOrChangedFromThePopupCanBeChosenAtOnce) {
    seed({{"Amount", "Date", "@d2", 100, ""}});
    // Down brings the highlight to "Balance", second by name, before Update is clicked. In the
    // form three Tabs lead from the name over data type and format to the length.
    ui->click(popup::row(4), popup::col(6))  // Add
        .type("Balance").press(key::Tab).type("c").press(key::Tab).type("@n9.2").press(key::Enter)
        .press(key::Down)
        .click(popup::row(7), popup::col(6))  // Update
        .press(key::Tab).press(key::Tab).press(key::Tab).retype("12.34", 6).press(key::Enter)
        .then([&] { EXPECT_EQ(ui->bytesAt(popup::firstLine + 1, popup::col(20), 7), "Balance"); })
        .press(key::Enter);
    EXPECT_EQ(SelectLibraryItem(), LibraryChoice::Chosen);
    // 1234 is the length typed as 12.34 in the update, so the buffers hold the entry as last
    // changed, not as it was added.
    EXPECT_EQ(buffers(), (StoredEntry{"Balance", " Currency", "@n9.2", 1234, ""}));
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(Popup, AnEmptyFileWhoseFirstEntryIsAddedOffersItForChoice) {
    // The first Enter commits the form that the empty file has opened; the second is pressed on
    // the list and chooses the new entry.
    ui->type("First").press(key::Enter).press(key::Enter);
    EXPECT_EQ(SelectLibraryItem(), LibraryChoice::Chosen);
    EXPECT_EQ(buffers(), (StoredEntry{"First", "", "", 0, ""}));
}

TEST_F(Popup, DeleteIsShownAndUsableWithUpdateButRemovesNothing) {
    seed({{"Amount", "Date", "@d2", 100, ""}, {"Count", "Date", "@d2", 200, ""}});
    // Both buttons are compared with the colour of an unavailable one, so Delete has to look as
    // usable as Update.
    ui->then([&] {
          EXPECT_NE(ui->cell(popup::row(10), popup::col(5)).attr, colours::kUnavailable);
          EXPECT_NE(ui->cell(popup::row(7), popup::col(5)).attr, colours::kUnavailable);
      })
        .press(key::Delete)                             // on the list
        .click(popup::row(10), popup::col(6))           // the button
        .then([&] { EXPECT_FALSE(ui->showed("Update Library Items")); })
        .press(key::Down)                               // the focus is back on the list
        .press(key::Enter);
    // "Count" as the chosen entry shows that Down reached the list after the click on the button,
    // and two stored entries show that neither way of deleting had an effect.
    EXPECT_EQ(SelectLibraryItem(), LibraryChoice::Chosen);
    EXPECT_EQ(buffers().name, "Count");
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_TRUE(ui->scriptEmpty());
}

}  // namespace
}  // namespace zeb::test

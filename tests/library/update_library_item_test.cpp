// The library item form on one station: add, change, delete, Abort and Escape, the data type
// radios and the length through its picture.
#include <gtest/gtest.h>

#include "support/library_files.h"
#include "library/update_library_item.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

// Drives the library item form with a scripted station and then checks the screen and the stored
// entries. Each test seeds the file or requests an add, queues keys and screen checks on the
// recording backend, and only then calls UpdateLibraryItem, which works through that queue. A
// check queued with then sees the form as the keys before it left it. The key handed to load picks
// the mode: Enter changes, Delete deletes, and the commit key stands for a code the form has no
// mode for.
std::string titleShown(RecordingBackend& ui) { return ui.bytesAt(form::row(2), form::col(21), 30); }

using LibraryForm = LibraryFiles;

// Fills every field in Tab order: name, data type, format, length, text. The data type is chosen
// by typing its letter, so "c" picks Currency.
TEST_F(LibraryForm, AddStoresTheTypedEntryInTheWindowAsLaidOut) {
    requestAdd();
    // Queued first, so these checks see the form before any key has reached it. Capturing by
    // reference works because the queue is played while this test body is still running.
    ui->then([&] {
          EXPECT_EQ(titleShown(*ui), centre("Record will be added", 30));
          EXPECT_EQ(ui->bytesAt(form::row(1), form::col(26), 20), "Update Library Items");
          // Full blocks at the corners and sides, upper halves along the top, lower halves along the bottom.
          EXPECT_EQ(ui->cell(form::row(1), form::col(1)).ch, 0xDB);
          EXPECT_EQ(ui->cell(form::row(1), form::col(2)).ch, 0xDF);
          EXPECT_EQ(ui->cell(form::row(10), form::col(71)).ch, 0xDB);
          EXPECT_EQ(ui->cell(form::row(19), form::col(2)).ch, 0xDC);
          EXPECT_EQ(ui->bytesAt(form::row(4), form::col(18), 11), "Field Type:");
          EXPECT_EQ(ui->bytesAt(form::row(6), form::col(19), 9), "Datatype:");
          EXPECT_EQ(ui->bytesAt(form::row(6), form::col(29), 12), "Alphanumeric");
          EXPECT_EQ(ui->bytesAt(form::row(6), form::col(48), 4), "Date");
          EXPECT_EQ(ui->bytesAt(form::row(7), form::col(29), 8), " Numeric");
          EXPECT_EQ(ui->bytesAt(form::row(7), form::col(48), 5), " Time");
          EXPECT_EQ(ui->bytesAt(form::row(8), form::col(48), 9), " Currency");
          EXPECT_EQ(ui->bytesAt(form::row(9), form::col(21), 7), "Format:");
          EXPECT_EQ(ui->bytesAt(form::row(11), form::col(21), 7), "Length:");
          EXPECT_EQ(ui->bytesAt(form::row(13), form::col(3), 5), "Text:");
          EXPECT_EQ(ui->bytesAt(form::row(17), form::col(22), 8), " Commit ");
          EXPECT_EQ(ui->bytesAt(form::row(17), form::col(42), 7), " Abort ");
          // The cursor starts in the name.
          EXPECT_EQ(ui->cursorRow(), form::row(4));
          EXPECT_EQ(ui->cursorCol(), form::col(29));
      })
        .type("Money")
        .press(key::Tab).type("c")
        .press(key::Tab).type("$#,###.##")
        .press(key::Tab).retype("12.5", 6)
        .press(key::Tab).type("Amounts in dollars")
        .press(kCommitKey);
    UpdateLibraryItem();

    // The length is kept as a whole number of hundredths, so 12.5 typed is 1250 stored. The blank
    // in front of Currency belongs to the stored value.
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Money", " Currency", "$#,###.##", 1250, "Amounts in dollars"}}));
    // A key left in the script would mean the form closed before reading everything meant for it.
    EXPECT_TRUE(ui->scriptEmpty());
}

// Each radio stores its text exactly as written.
struct DatatypeCase {
    // Typed on the radios to choose one, and also used as the name of the test instance, so each
    // case needs a different letter.
    char letter;
    // The leading blank of some values is part of the text and has to match what the file holds.
    const char* stored;
    int row, col;  // of the radio
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DatatypeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DatatypeCase& c, std::ostream* os) { *os << std::string(1, c.letter); }

class Datatypes : public LibraryFiles, public ::testing::WithParamInterface<DatatypeCase> {};

// Works in two passes: the first adds an entry through the radio, the second loads that entry for
// a change and looks for the mark on the same radio.
TEST_P(Datatypes, TheChosenRadioIsStoredAsWrittenAndShownChosenWhenChanged) {
    const DatatypeCase c = GetParam();
    requestAdd();
    // Enter straight from the radios commits, so format, length and text are never visited here.
    ui->type("Kind").press(key::Tab).type(std::string(1, c.letter)).press(key::Enter);
    UpdateLibraryItem();
    // This has to stop the test on failure, because the first element is read just below.
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(text(LIB.DATATYPE), fit(c.stored, 13));
    EXPECT_EQ(stored()[0].datatype, trimmed(c.stored));

    load("Kind", key::Enter);
    // The mark sits one column left of the radio's text: Date is written at column 48, so its mark
    // is looked for at 47.
    ui->then([&] { EXPECT_EQ(ui->cell(form::row(c.row), form::col(c.col) - 1).ch, colours::kRadioMark); })
        .press(key::Esc);
    UpdateLibraryItem();
}

INSTANTIATE_TEST_SUITE_P(Radios, Datatypes,
                         ::testing::Values(DatatypeCase{'a', "Alphanumeric", 6, 29}, DatatypeCase{'d', "Date", 6, 48},
                                           DatatypeCase{'n', " Numeric", 7, 29}, DatatypeCase{'t', " Time", 7, 48},
                                           DatatypeCase{'c', " Currency", 8, 48}),
                         [](const auto& info) { return std::string(1, info.param.letter); });

// Checks both sort orders after a second entry named Code is added: neither key may refuse the
// repeated name.
TEST_F(LibraryForm, TwoEntriesOfOneNameAreBothKeptAndBlankLedTypesSortFirstByDataType) {
    seed({{"Code", "Alphanumeric", "@s10", 1000, "first"}});
    requestAdd();
    ui->type("Code").press(key::Tab).type("n").press(key::Tab).type("@n5").press(key::Enter);
    UpdateLibraryItem();

    const auto byName = stored(LIB_LIB_KEY);
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName[0].name, "Code");
    EXPECT_EQ(byName[1].name, "Code");
    // A blank (0x20) sorts before "A" (0x41), so " Numeric" comes ahead of "Alphanumeric" although
    // N follows A.
    const auto byType = stored(LIB_LOOKUP_KEY);
    ASSERT_EQ(byType.size(), 2u);
    EXPECT_EQ(byType[0].datatype, " Numeric");
    EXPECT_EQ(byType[1].datatype, "Alphanumeric");
    EXPECT_FALSE(ui->showed("duplicate key"));
}

TEST_F(LibraryForm, ChangeWritesTheEditedValuesOfTheLoadedEntryOnly) {
    // The second entry is there to show a write that reaches the wrong row.
    seed({{"Amount", "Alphanumeric", "@s10", 1000, "old"}, {"Name", "Alphanumeric", "@s30", 3000, "names"}});
    load("Amount", key::Enter);
    ui->then([&] {
          EXPECT_EQ(titleShown(*ui), centre("Record will be changed", 30));
          // The stored 1000 is shown through the length's picture as 10.00, filled with a blank to
          // six places.
          EXPECT_EQ(ui->bytesAt(form::row(11), form::col(29), 6), " 10.00");
      })
        .press(key::Tab).type("c")
        .press(key::Tab).retype("@n9.2", 15)
        .press(key::Tab).retype("999.99", 6)
        .press(key::Tab).type("new and ")  // the cursor starts at the beginning of the text
        .press(kCommitKey);
    UpdateLibraryItem();
    // The typed "new and " is inserted before the existing "old", while the retyped format and
    // length replace what was there. 999.99 becomes 99999 hundredths.
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Amount", " Currency", "@n9.2", 99999, "new and old"},
                                                  {"Name", "Alphanumeric", "@s30", 3000, "names"}}));
}

TEST_F(LibraryForm, DeleteOffersOnlyCommitAndAbortAndCommitDeletes) {
    seed({{"Amount", "Date", "@d2", 1000, ""}, {"Name", "Alphanumeric", "@s30", 3000, ""}});
    load("Amount", key::Delete);
    ui->then([&] {
          EXPECT_EQ(titleShown(*ui), centre("Select OK to delete", 30));
          EXPECT_EQ(ui->bytesAt(form::row(4), form::col(29), 6), "Amount");
          // One cell each of the name, the Date radio and the text stands for its whole control.
          EXPECT_EQ(ui->cell(form::row(4), form::col(29)).attr, colours::kUnavailable);
          EXPECT_EQ(ui->cell(form::row(6), form::col(48)).attr, colours::kUnavailable);
          EXPECT_EQ(ui->cell(form::row(13), form::col(9)).attr, colours::kUnavailable);
          // The buttons are identified by their column: 22 is Commit and 42 is Abort, as in the
          // layout checked by the add test.
          EXPECT_TRUE(formButtonUsable(22));
          EXPECT_TRUE(formButtonUsable(42));
      })
        .type("x")  // reaches no field
        .press(key::Enter);
    UpdateLibraryItem();
    // Enter with no Tab before it is enough to delete, and the typed "x" must not have changed
    // that.
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Name", "Alphanumeric", "@s30", 3000, ""}}));
    EXPECT_TRUE(ui->scriptEmpty());
}

// Escape from any control, and Abort, leave the file as it was, whatever was typed.
struct AbortCase {
    // Becomes the test instance's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    KeyCode request;
    // Counts along the Tab order: 0 stays in the name, 1 is the data type, 3 the length, 4 the
    // text, and 6 passes Commit to reach Abort.
    int tabs;        // Tab presses after typing in the name
    KeyCode leave;   // Escape, or Enter on Abort
};

void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.what; }

class Leaving : public LibraryFiles, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(Leaving, EscapeAnywhereActsAsAbortAndWritesNothing) {
    const AbortCase c = GetParam();
    seed({{"Amount", "Date", "@d2", 1000, "kept"}});
    // An add has no entry to load, so Insert takes its own path; other keys are passed on to load
    // as the request.
    if (c.request == key::Insert)
        requestAdd();
    else
        load("Amount", c.request);
    // Taken after the request is set up, so the comparison covers only what the form itself does.
    const auto before = stored();
    ui->retype("Typed over", 20);
    for (int i = 0; i < c.tabs; ++i) ui->press(key::Tab);
    // Extra text is typed only in the text field, four Tabs along. On the radios or a button the
    // same letters would not be field input.
    ui->type(c.tabs == 4 ? "typed" : "").press(c.leave);
    UpdateLibraryItem();
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(ui->showed("Ok"));
    EXPECT_TRUE(ui->scriptEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, Leaving,
    ::testing::Values(AbortCase{"AddFromName", key::Insert, 0, key::Esc},
                      AbortCase{"AddFromDatatype", key::Insert, 1, key::Esc},
                      AbortCase{"AddFromLength", key::Insert, 3, key::Esc},
                      AbortCase{"AddFromText", key::Insert, 4, key::Esc},
                      AbortCase{"ChangeFromName", key::Enter, 0, key::Esc},
                      AbortCase{"ChangeFromText", key::Enter, 4, key::Esc},
                      AbortCase{"ChangeWithAbort", key::Enter, 6, key::Enter}),
    [](const auto& info) { return std::string(info.param.what); });

// Tabbing across the radios must not choose one: "Binary" has to survive while the format beside
// it changes.
TEST_F(LibraryForm, ADataTypeMatchingNoRadioShowsNoneChosenAndIsKeptByAChange) {
    seed({{"Odd", "Binary", "", 0, ""}});
    load("Odd", key::Enter);
    ui->then([&] {
          for (const auto& [r, c] : std::vector<std::pair<int, int>>{{6, 29}, {6, 48}, {7, 29}, {7, 48}, {8, 48}})
              EXPECT_EQ(ui->cell(form::row(r), form::col(c) - 1).ch, ' ') << r << "," << c;
      })
        .press(key::Tab).press(key::Tab).type("raw")
        .press(key::Enter);
    UpdateLibraryItem();
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Odd", "Binary", "raw", 0, ""}}));
}

TEST_F(LibraryForm, AnyOtherKeyCodeShowsTheBuffersWithOnlyAbort) {
    seed({{"Amount", "Date", "@d2", 1000, ""}});
    load("Amount", kCommitKey);
    ui->then([&] {
          // With no mode recognised the title has no wording, so all 30 places are blank.
          EXPECT_EQ(titleShown(*ui), std::string(30, ' '));
          EXPECT_EQ(ui->bytesAt(form::row(4), form::col(29), 6), "Amount");
          EXPECT_FALSE(formButtonUsable(22));
          EXPECT_TRUE(formButtonUsable(42));
      })
        .press(kCommitKey)  // Commit cannot be pressed
        .type("zz")
        .press(key::Enter);  // the focus is on Abort
    UpdateLibraryItem();
    EXPECT_EQ(stored(), (std::vector<StoredEntry>{{"Amount", "Date", "@d2", 1000, ""}}));
    // Had the commit key closed the form, the later keys would still be waiting here.
    EXPECT_TRUE(ui->scriptEmpty());
}

}  // namespace
}  // namespace zeb::test

// Buttons, entries, option groups, check boxes and text boxes in a window, and the focus,
// enabling and completion rules of the accept loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fields.h"
#include "runtime/core/date.h"
#include "runtime/screen/headless_backend.h"
#include "runtime/screen/key_parser.h"
#include "runtime/screen/window.h"

namespace zeb {
namespace {

using testing::TestField;

// Base of the fixtures below. GoogleTest builds a fresh fixture object for each test, so windows
// and fields never carry over from one test to the next; what a test needs on the screen it sets
// up itself.
class ControlsTest : public ::testing::Test {
protected:
    // Being a base class member, this is initialised before the members of derived fixtures, so
    // the headless screen is already selected when a fixture such as FormTest builds its Window.
    HeadlessBackend& hb = useHeadlessScreen();

    // Handles `events` scripted events and shows the result (the screen is otherwise brought
    // up to date only when the window next waits for a key).
    static void handleEvents(Window& w, std::size_t events) {
        // The caller scripts at least this many events first and passes their exact number; a
        // larger script leaves the rest for a later accept(). The number that handleOneEvent()
        // returns is ignored here, so tests that care whether a control completed call it
        // themselves.
        for (std::size_t i = 0; i < events; ++i) w.handleOneEvent();
        screen().refresh();
    }
};

struct LabelCase {
    const char* stored;
    const char* shown;
    // The hot letter in lower case whatever its case in the label, so "&Add" gives 'a'; 0 when the
    // label marks no letter.
    char hot;
};

class ButtonLabels : public ControlsTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ButtonLabels, HotLetterShownHighlightedAndTheEndMarkHidden) {
    const LabelCase& c = GetParam();
    Window w(5, 40, Placement::at(1, 1));
    w.button(2, 3, c.stored);
    w.text(4, 1, "x");
    w.select(2);  // keep the focus off the button to see its resting colours
    w.open();
    const std::string shown = c.shown;
    // Reads one cell more than the label should fill, so that an end mark, or text after it, would
    // be noticed. "Plain|ignored" is five cells wide, and the sixth has to be a blank in the
    // window's own colour.
    EXPECT_EQ(hb.bytesAt(2, 3, static_cast<int>(shown.size()) + 1), shown + " ");
    EXPECT_EQ(hb.cell(2, 3 + static_cast<int>(shown.size())).attr, colours::kWindow);
    EXPECT_EQ(w.control(1).hotLetter(), c.hot);
    if (c.hot != 0) {
        const int at = static_cast<int>(shown.find_first_not_of(' '));
        // The index counts in the text as shown, with the marks already taken out, so it can be
        // added to the button's column. "  E&xit  " shows x at index 3, hence in column 6; "Fish
        // && &Chips" shows C at index 7, hence in column 10.
        const int hotAt = static_cast<int>(parseButtonLabel(c.stored).hotIndex);
        EXPECT_GE(hotAt, at);
        EXPECT_EQ(hb.cell(2, 3 + hotAt).attr, colours::kButtonFocusHot);  // sole control: focused
    }
}

// The cases cover a label with and without an end mark, a mark in the middle of a word, text after
// the hot word, a label without a hot letter, and a doubled ampersand, which shows as one and
// marks nothing.
INSTANTIATE_TEST_SUITE_P(Labels, ButtonLabels,
                         ::testing::Values(LabelCase{"  &Add  |", "  Add  ", 'a'},
                                           LabelCase{"  E&xit  ", "  Exit  ", 'x'},
                                           LabelCase{"  C&ancel  |", "  Cancel  ", 'a'},
                                           LabelCase{" 25/50 &Mode |", " 25/50 Mode ", 'm'},
                                           LabelCase{" &Commit |", " Commit ", 'c'},
                                           LabelCase{" &Commit  F2 |", " Commit  F2 ", 'c'},
                                           LabelCase{"Plain|ignored", "Plain", 0},
                                           LabelCase{"Fish && &Chips", "Fish & Chips", 'c'}));

// A small form: an entry, three buttons, one of them the default, one bound to Escape.
class FormTest : public ControlsTest {
protected:
    // Members are initialised in the order they are declared, so the field comes before the window
    // and the entry that refers to it, and it is destroyed after them.
    TestField name = TestField::string(40, "Hello");
    Window w{10, 60, Placement::at(1, 1)};
    // The order of these five lines sets the control numbers: entry 1, add 2, save 3, commit 4,
    // cancel 5. PressCase writes the numbers out, so moving or inserting a control here means
    // changing its table too.
    int entry = w.entry(2, 10, "@s20", name.ref());
    int add = w.button(5, 2, "  &Add  |", key::Insert);
    int save = w.button(5, 12, "  &Save  |", key::Enter);
    int commit = w.button(5, 22, " &Commit |", kCommitKey);
    int cancel = w.button(5, 32, "  C&ancel  |", key::Esc);
};

struct PressCase {
    const char* name;
    std::vector<KeyCode> keys;  // typed with the focus on the entry
    int button;                 // 2 add, 3 save, 4 commit, 5 cancel
};

class ButtonPresses : public FormTest, public ::testing::WithParamInterface<PressCase> {};

// The entry is never changed in these cases, so it does not complete on the way and the first
// accept() already returns the button. The pressed button also ends up with the focus, even when a
// key pressed it from the entry.
TEST_P(ButtonPresses, HotLettersAndBoundKeysPressTheirButton) {
    for (KeyCode k : GetParam().keys) hb.press(k);
    w.open();
    EXPECT_EQ(w.accept(), GetParam().button);
    EXPECT_EQ(w.completed(), GetParam().button);
    EXPECT_EQ(w.focused(), GetParam().button);
    EXPECT_EQ(name.text().substr(0, 5), "Hello");
}

// What a key does depends on the focus. Insert and plain letters belong to the entry while it has
// the focus, so those cases press Tab first. Enter in the entry presses the default, 3, but after
// one Tab it presses the focused Add, 2. Three Tabs go past Add and Save to Commit, which the
// space then presses as 4.
INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonPresses,
    ::testing::Values(PressCase{"AltLetterFromTheEntry", {key::alt('s')}, 3},
                      PressCase{"EnterPressesTheDefault", {key::Enter}, 3},
                      PressCase{"CommitKey", {kCommitKey}, 4},
                      PressCase{"EscapeCancels", {key::Esc}, 5},
                      PressCase{"InsertOnAButton", {key::Tab, key::Right, key::Insert}, 2},
                      PressCase{"PlainLetterOnAButton", {key::Tab, 'c'}, 4},
                      PressCase{"EnterOnAButtonPressesIt", {key::Tab, key::Enter}, 2},
                      PressCase{"SpaceOnAButtonPressesIt", {key::Tab, key::Tab, key::Tab, ' '}, 4}),
    [](const auto& info) { return info.param.name; });

// Commit is shown in columns 22 to 29, so the click in column 24 hits it. One click yields two
// results: the first accept() returns the changed entry and keeps the press pending, the second
// delivers the press and leaves nothing pending.
TEST_F(FormTest, ClickPressesAButtonAndAPlainLetterInAnEntryIsText) {
    hb.type("ab").click(5, 24);
    w.open();
    EXPECT_EQ(w.accept(), entry);  // leaving the changed entry completes it first
    EXPECT_EQ(w.pending(), commit);
    EXPECT_EQ(name.text().substr(0, 8), "Helloab ");
    EXPECT_EQ(w.accept(), commit);
    EXPECT_EQ(w.pending(), 0);
}

// The click lands on Cancel, shown in columns 32 to 41. Unlike the click on Commit in the test
// above, it does not complete the changed entry first: accept() returns Cancel at once and the
// field still holds its old text.
TEST_F(FormTest, CancelDropsWhatWasTypedInTheEntry) {
    hb.type("ab").click(5, 34);
    w.open();
    EXPECT_EQ(w.accept(), cancel);
    EXPECT_EQ(name.text().substr(0, 6), "Hello ");
}

// A button bound to Escape that keeps the typing stores what the focused entry holds, as Tab
// would, and the entry completes first; text the picture refuses is dropped, so that Escape never
// gets stuck on it.
TEST_F(ControlsTest, AnEscapeButtonThatKeepsTheTypingStoresWhatThePictureTakes) {
    TestField name = TestField::string(20, "Hello");
    TestField number = TestField::real(42);
    Window w(6, 60, Placement::at(1, 1));
    const int nameEntry = w.entry(1, 2, "@s20", name.ref());
    const int numberEntry = w.entry(2, 2, "@n5", number.ref());
    const int exit = w.button(4, 2, "  &Exit  |", key::Esc);
    // Without this call the button would behave as Cancel does in FormTest, where the typing is
    // lost and the entry does not complete.
    w.keepTyping(exit);
    w.open();

    hb.type("!").press(key::Esc);
    // One Escape gives two completions, the changed entry and then the button, just as Enter does
    // with a default button.
    EXPECT_EQ(w.accept(), nameEntry);
    EXPECT_EQ(w.accept(), exit);
    EXPECT_EQ(name.text(), "Hello!" + std::string(14, ' '));

    // The button took the focus when it was pressed, so the focus has to be put back on an entry
    // before more is typed.
    w.select(numberEntry);
    hb.type("x").press(key::Esc);  // "42x" is no number
    // The refused text is not stored, so the number entry does not complete and the button comes
    // back from the first accept().
    EXPECT_EQ(w.accept(), exit);
    EXPECT_EQ(number.real(), 42);
    EXPECT_EQ(hb.alertCount(), 0) << "nothing refused: the text was dropped";
}

// The first Tab leaves the entry unchanged and must complete nothing; Shift-Tab comes back, and
// only the second Tab leaves a changed text. Had the first Tab completed the entry, accept() would
// have returned before the '!' was handled and the text check would fail.
TEST_F(FormTest, AnEntryCompletesOnlyWhenLeftAfterAChange) {
    hb.press(key::Tab).press(key::ShiftTab).press('!').press(key::Tab);
    w.open();
    EXPECT_EQ(w.accept(), entry);
    EXPECT_EQ(w.focused(), add);
    EXPECT_EQ(name.text().substr(0, 7), "Hello! ");
}

// Backspace makes "Hello" into "Hell", which counts as a change just as typing does. Enter then
// first completes the entry and afterwards presses Save from the pending state, with no second
// key.
TEST_F(FormTest, EnterAfterAChangeCompletesTheEntryThenPressesTheDefault) {
    hb.press(key::Backspace).press(key::Enter);
    w.open();
    EXPECT_EQ(w.accept(), entry);
    EXPECT_EQ(w.accept(), save);
    EXPECT_EQ(name.text().substr(0, 5), "Hell ");
}

// Enter on the changed entry leaves Save pending. Once that is cleared, the next accept() goes on
// to the scripted Escape and returns Cancel. post() works the other way round: it makes a press
// pending without a key, and accept() delivers it although the script is empty.
TEST_F(FormTest, AProgramCanDropThePendingPress) {
    hb.press('x').press(key::Enter).press(key::Esc);
    w.open();
    EXPECT_EQ(w.accept(), entry);
    EXPECT_EQ(w.pending(), save);
    w.clearPending();
    EXPECT_EQ(w.accept(), cancel);
    w.post(commit);
    EXPECT_EQ(w.accept(), commit);
    w.post(commit);
    w.disable(commit);  // a pending press of a button made unavailable does not happen
    hb.press(key::Esc);
    EXPECT_EQ(w.accept(), cancel);
}

// A single-record form: Commit is the default button and answers the commit key as well, so
// that it can be pressed from the text box, where Enter starts a new line.
class CommitFormTest : public ControlsTest {
protected:
    // The constructor's body runs after the member initialisers below, so the window exists and
    // commit already holds its number. The key is added to the Enter given when the button was
    // created and does not replace it.
    CommitFormTest() { w.bindKey(commit, kCommitKey); }
    TestField name = TestField::string(20, "Hello");
    // Starts as twenty blanks, which is also what the cases expect when nothing was stored in it.
    TestField memo = TestField::string(20);
    Window w{10, 60, Placement::at(1, 1)};
    // The controls are numbered in this order, and CommitCase lists its completions by these
    // numbers: entry 1, text box 2, commit 3, cancel 4.
    int entry = w.entry(2, 10, "@s20", name.ref());
    int notes = w.textBox(3, 10, 3, 20, memo.ref());
    int commit = w.button(7, 2, " &Commit  F2 |", key::Enter);
    int cancel = w.button(7, 22, "  C&ancel  |", key::Esc);
};

struct CommitCase {
    const char* name;
    std::vector<KeyCode> keys;  // typed with the focus on the entry
    std::vector<int> completed; // 1 entry, 2 text box, 3 commit, 4 cancel
    const char* memo;
};

class CommitKeys : public CommitFormTest, public ::testing::WithParamInterface<CommitCase> {};

// Collects the number of each control that completes, so that a missing, extra or misplaced
// completion shows as well as a wrong button.
TEST_P(CommitKeys, TheCommitKeyAndEnterPressTheDefaultButtonWhereTheFocusLeavesThemFree) {
    for (KeyCode k : GetParam().keys) hb.press(k);
    w.open();
    std::vector<int> completed;
    // The loop ends with a press of Commit or Cancel, so the keys of a new case have to finish
    // with one of them. A changed entry or text box adds its own number before that.
    do {
        completed.push_back(w.accept());
    } while (completed.back() != commit && completed.back() != cancel);
    EXPECT_EQ(completed, GetParam().completed);
    EXPECT_EQ(memo.text(), GetParam().memo);
}

// In the text box Enter is typing: 'a', Enter, 'b' store four bytes, because the line break is the
// pair \r\n, and sixteen blanks fill the field of twenty. In the Escape case the list lacks the 2
// and the memo stays blank, since Cancel drops the typed 'a' without completing the text box.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommitKeys,
    ::testing::Values(
        CommitCase{"CommitKeyFromTheEntry", {kCommitKey}, {3}, "                    "},
        CommitCase{"CommitKeyAfterTypingInTheEntry", {'!', kCommitKey}, {1, 3}, "                    "},
        CommitCase{"EnterFromTheEntryPressesTheDefault", {key::Enter}, {3}, "                    "},
        CommitCase{"EnterAfterTypingInTheEntry", {'!', key::Enter}, {1, 3}, "                    "},
        CommitCase{"CommitKeyFromTheTextBox", {key::Tab, kCommitKey}, {3}, "                    "},
        CommitCase{"EnterInTheTextBoxIsANewLine", {key::Tab, 'a', key::Enter, 'b', kCommitKey}, {2, 3},
                   "a\r\nb                "},
        CommitCase{"EscapeStillCancels", {key::Tab, 'a', key::Esc}, {4}, "                    "}),
    [](const auto& info) { return info.param.name; });

// Both keys pass without effect, so accept() goes on to the Escape behind them. isBoundTo() tells
// about the binding alone and still answers yes for the disabled button, so it does not show
// whether a key would press it.
TEST_F(CommitFormTest, AnUnavailableCommitIgnoresBothItsKeys) {
    w.disable(commit);
    hb.press(kCommitKey).press(key::Enter).press(key::Esc);
    w.open();
    EXPECT_EQ(w.accept(), cancel);
    EXPECT_TRUE(w.control(commit).isBoundTo(kCommitKey));
    EXPECT_TRUE(w.control(commit).isBoundTo(key::Enter));
    EXPECT_FALSE(w.control(cancel).isBoundTo(kCommitKey));
}

// Disabling takes away all ways to press by key: Enter for the default, the commit key and the hot
// letter with Alt. The last key has to be one that still works, so that accept() has something to
// return.
TEST_F(FormTest, UnavailableButtonsIgnoreTheirKeys) {
    w.disable(save, commit);
    hb.press(key::Enter).press(kCommitKey).press(key::alt('s')).press(key::Esc);
    w.open();
    EXPECT_EQ(w.accept(), cancel);
    // Save starts in column 12 with two blanks, so column 14 is its hot letter. On a disabled
    // button that letter has the unavailable colour like the rest and is not highlighted.
    EXPECT_EQ(hb.cell(5, 14).attr, colours::kUnavailable);
}

struct EditCase {
    const char* name;
    const char* picture;
    std::vector<KeyCode> keys;
    const char* stored;  // the first bytes of the 40-character field afterwards
};

class EntryEditing : public ControlsTest, public ::testing::WithParamInterface<EditCase> {};

// Applies the keys to an entry that holds "Hello" with the cursor after its last letter, then
// compares what reaches the field and not what is on the screen.
TEST_P(EntryEditing, KeysEditTheTextWithinThePicture) {
    TestField field = TestField::string(40, "Hello");
    Window w(5, 60, Placement::at(1, 1));
    w.entry(2, 2, GetParam().picture, field.ref());
    w.button(4, 2, "&Ok", key::Esc);
    for (KeyCode k : GetParam().keys) hb.press(k);
    // Tab comes before Escape because it leaves the entry and stores the text; Escape pressed
    // within the entry would drop the typing.
    hb.press(key::Tab).press(key::Esc);
    w.open();
    // The edited entry, control 1, completes first, so accept() is repeated until the button,
    // control 2, is pressed.
    while (w.accept() != 2) {
    }
    // Compares as many bytes as the case gives. The blanks at the end of an expected text
    // therefore matter: they prove that nothing follows the edited text.
    EXPECT_EQ(field.text().substr(0, std::string(GetParam().stored).size()), GetParam().stored);
}

// Two traces. "LeftAndBackspace" moves the cursor from 5 to 3 and removes the letter before it,
// giving "Helo". "TypedWidthIsLimitedByThePicture" has room for three more characters in "@s8", so
// 1, 2 and 3 go in while 4 and 5 are refused. The sixth Backspace of the last case finds the text
// empty and does nothing.
INSTANTIATE_TEST_SUITE_P(
    Edits, EntryEditing,
    ::testing::Values(
        EditCase{"TypingAppendsAtTheEnd", "@s20", {'!', '!'}, "Hello!!  "},
        EditCase{"HomeThenDelete", "@s20", {key::Home, key::Delete, 'J'}, "Jello  "},
        EditCase{"LeftAndBackspace", "@s20", {key::Left, key::Left, key::Backspace}, "Helo  "},
        EditCase{"InsertSwitchesToOverwrite", "@s20", {key::Home, key::Insert, 'Y', 'e'}, "Yello  "},
        EditCase{"RightStopsAtTheEnd", "@s20", {key::Home, key::Right, key::Right, key::Right, key::Right,
                                                 key::Right, key::Right, key::End, '.'}, "Hello.  "},
        EditCase{"TypedWidthIsLimitedByThePicture", "@s8", {'1', '2', '3', '4', '5'}, "Hello123 "},
        EditCase{"ClearingEverything", "@s20", {key::Backspace, key::Backspace, key::Backspace, key::Backspace,
                                                 key::Backspace, key::Backspace}, "     "}),
    [](const auto& info) { return info.param.name; });

struct NumberEditCase {
    const char* name;
    double value;
    std::vector<KeyCode> keys;
    double stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberEditCase. Messages about a parameter then show the case's name instead of its raw bytes.
void PrintTo(const NumberEditCase& c, std::ostream* os) { *os << c.name; }

class NumberEntryEditing : public ControlsTest, public ::testing::WithParamInterface<NumberEditCase> {};

// A zero is offered for editing as an empty text, so the keys 1 2 . 5 make "12.5" with nothing in
// front. A value such as 3.25 is offered as it is shown, and Backspace and 7 turn it into 3.27.
// The stored value is compared exactly, not within a tolerance.
TEST_P(NumberEntryEditing, ANumberThatIsZeroStartsEmptySoThatTypingGivesTheNumber) {
    TestField field = TestField::real(GetParam().value);
    Window w(5, 60, Placement::at(1, 1));
    w.entry(2, 2, "@n6.2", field.ref());
    w.button(4, 2, "&Ok", key::Esc);
    for (KeyCode k : GetParam().keys) hb.press(k);
    hb.press(key::Tab).press(key::Esc);
    w.open();
    // Also right for the case without keys: the untouched entry does not complete, and the first
    // accept() already returns the button.
    while (w.accept() != 2) {
    }
    EXPECT_EQ(field.real(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, NumberEntryEditing,
    ::testing::Values(NumberEditCase{"TypedIntoZero", 0, {'1', '2', '.', '5'}, 12.5},
                      NumberEditCase{"ZeroLeftAlone", 0, {}, 0},
                      NumberEditCase{"ANonZeroValueIsEditedAsShown", 3.25, {key::Backspace, '7'}, 3.27}),
    [](const auto& info) { return info.param.name; });

// The field holds thirty characters and the picture shows twenty. Passing through the entry
// without typing must not write the shown part back, or the last ten characters would be lost;
// accept() returning the button at once shows that the entry did not complete.
TEST_F(ControlsTest, ANarrowPictureCutsWhatIsTypedButKeepsAnUntouchedLongValue) {
    TestField field = TestField::string(40, "A name of thirty characters...");
    Window w(5, 60, Placement::at(1, 1));
    w.entry(2, 2, "@s20", field.ref());
    w.button(4, 2, "&Ok", key::Esc);
    w.open();
    EXPECT_EQ(hb.bytesAt(2, 2, 21), "A name of thirty cha ");
    hb.press(key::Tab).press(key::Esc);
    EXPECT_EQ(w.accept(), 2);
    EXPECT_EQ(field.text().substr(0, 30), "A name of thirty characters...");
}

struct ScrollCase {
    const char* name;
    EntryWidth width;
    std::vector<KeyCode> keys;  // typed into "Hello" in a 12-character field through "@s5"
    const char* shown;          // the picture's five cells afterwards
    int cursorCol;              // the cursor's column (the entry starts in column 2)
    const char* stored;
};

// The picture has five cells, columns 2 to 6, over a field of twelve characters. The shown part
// moves so that the cursor stays within these columns.
class EntryScrolling : public ControlsTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(EntryScrolling, AFieldWideEntryScrollsWithinItsPictureKeepingTheCursorInView) {
    const ScrollCase& c = GetParam();
    TestField field = TestField::string(12, "Hello");
    Window w(5, 60, Placement::at(1, 1));
    w.entry(2, 2, "@s5", field.ref(), c.width);
    w.button(4, 2, "&Ok", key::Esc);
    for (KeyCode k : c.keys) hb.press(k);
    w.open();
    // Checks the screen before the entry is left, while its scrolling still follows the cursor. A
    // case without keys handles no event, and the call then just brings the screen up to date.
    handleEvents(w, c.keys.size());
    EXPECT_EQ(hb.bytesAt(2, 2, 5), c.shown);
    EXPECT_EQ(hb.cursorRow(), 2);
    EXPECT_EQ(hb.cursorCol(), c.cursorCol);
    hb.press(key::Tab).press(key::Esc);
    while (w.accept() != 2) {
    }
    EXPECT_EQ(field.text(), c.stored);
}

// Builds a key list from plain text followed by special keys, so typed(" World", {key::Home})
// gives seven keys. The number matters, because the test handles one event for each key in the
// list.
std::vector<KeyCode> typed(std::string_view text, std::vector<KeyCode> then = {}) {
    std::vector<KeyCode> keys(text.begin(), text.end());
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// With the cursor at the end, a free cell is shown for it: "Hello" has it at 5, so the cells show
// characters 1 to 5, "ello ", with the cursor in column 6. When the field is full there is no such
// cell, and the cursor stays on the last character, as in "orld!". Seven Lefts from 11 reach 4,
// left of the shown part, which then starts at 4: "o Wor" with the cursor in column 2.
INSTANTIATE_TEST_SUITE_P(
    Widths, EntryScrolling,
    ::testing::Values(
        ScrollCase{"FocusShowsTheEndOfTheText", EntryWidth::Field, {}, "ello ", 6, "Hello       "},
        ScrollCase{"TypingStopsAtTheFieldSize", EntryWidth::Field, typed(" World!!!"), "orld!", 6,
                   "Hello World!"},
        ScrollCase{"HomeShowsTheStart", EntryWidth::Field, typed(" World", {key::Home}), "Hello", 2,
                   "Hello World "},
        ScrollCase{"EndAfterHome", EntryWidth::Field, typed(" World", {key::Home, key::End}), "orld ", 6,
                   "Hello World "},
        ScrollCase{"LeftPastTheShownPartScrollsBack", EntryWidth::Field,
                   typed(" World", std::vector<KeyCode>(7, key::Left)), "o Wor", 2, "Hello World "},
        ScrollCase{"BackspaceBringsHiddenTextBack", EntryWidth::Field,
                   typed(" World", std::vector<KeyCode>(4, key::Backspace)), "lo W ", 6, "Hello W     "},
        ScrollCase{"AFullFieldRefusesMoreAnywhere", EntryWidth::Field, typed(" World", {key::Home, 'O', 'h', ' '}),
                   "OHell", 3, "OHello World"},
        ScrollCase{"OverwritingAtTheStart", EntryWidth::Field, typed("", {key::Home, key::Insert, 'J', 'e'}),
                   "Jello", 4, "Jello       "},
        ScrollCase{"ThePictureLimitsTypingByDefault", EntryWidth::Picture, typed(" World!!!"), "Hello", 6,
                   "Hello       "},
        ScrollCase{"ThePictureWidthDoesNotScroll", EntryWidth::Picture, typed("", {key::Home, key::Insert, 'X'}),
                   "Xello", 3, "Xello       "}),
    [](const auto& info) { return info.param.name; });

// Builds entries directly, without a window, to read their limits. Although the field's width is
// asked for, a number keeps the five characters of its picture and a date the ten of a text such
// as 02/28/2024.
TEST_F(ControlsTest, NumbersAndDatesAreTypedWithinTheirPictureWhateverTheWidthRule) {
    TestField number = TestField::real(0), date = TestField::date(0);
    EXPECT_EQ(Entry(1, 1, *parsePicture("@n5"), number.ref(), EntryWidth::Field).maxLength(), 5);
    EXPECT_EQ(Entry(1, 1, *parsePicture("@d2"), date.ref(), EntryWidth::Field).maxLength(), 10);
}

TEST_F(ControlsTest, AClickInAScrolledEntryPlacesTheCursorOnTheCharacterClicked) {
    TestField field = TestField::string(40, "A name of thirty characters...");
    Window w(5, 60, Placement::at(1, 1));
    // The button is created before the entry so that it has the focus on opening and the entry is
    // first seen unfocused, showing the start of its text.
    w.button(4, 2, "&Ok", key::Esc);
    const int name = w.entry(2, 2, "@s20", field.ref(), EntryWidth::Field);
    w.open();
    EXPECT_EQ(hb.bytesAt(2, 2, 20), "A name of thirty cha");  // not focused: the start
    // The first click gives the entry the focus, and it then shows its end: characters 11 to 30,
    // starting with the h of "thirty". The second click, in column 3, therefore means character
    // 12, the i, and not character 1. The '#' goes in before it, which leaves the cursor in column
    // 4.
    hb.click(2, 2).click(2, 3).type("#").press(key::Tab);
    handleEvents(w, 1);
    EXPECT_EQ(w.focused(), name);
    EXPECT_EQ(hb.bytesAt(2, 2, 20), "hirty characters... ");
    EXPECT_EQ(hb.bytesAt(2, 22, 1), " ");  // nothing drawn beyond the picture
    // Handles the second click and the '#'. The Tab stays in the script for accept(), so that the
    // scrolled text can be checked while the entry still has the focus.
    handleEvents(w, 2);
    EXPECT_EQ(hb.bytesAt(2, 2, 20), "h#irty characters...");
    EXPECT_EQ(hb.cursorCol(), 4);
    EXPECT_EQ(w.accept(), name);
    EXPECT_EQ(field.text().substr(0, 32), "A name of th#irty characters... ");
}

// Follows one form through refusals and corrections. A refused text stays in the entry with the
// focus, so the keys after the refusing Tab go on editing it.
TEST_F(ControlsTest, NumbersAndDatesThePictureRefusesKeepTheFieldAndTheFocus) {
    TestField number = TestField::real(42);
    TestField date = TestField::date(*dayNumber(2024, 2, 28));
    Window w(5, 60, Placement::at(1, 1));
    const int n = w.entry(1, 2, "@n5", number.ref());
    const int d = w.entry(2, 2, "@d2", date.ref());
    const int ok = w.button(4, 2, "&Ok", key::Esc);
    w.open();
    EXPECT_EQ(hb.bytesAt(1, 2, 5), "42   ");  // being edited: the number without its alignment
    EXPECT_EQ(hb.bytesAt(2, 2, 10), "02/28/2024");

    hb.press('x').press(key::Tab);  // "42x" is no number
    // Backspace takes the x off "42x" and the 7 makes "427", which the second Tab stores. Since
    // the refused Tab completed nothing, the first accept() runs through both attempts.
    hb.press(key::Backspace).press('7').press(key::Tab);
    EXPECT_EQ(w.accept(), n);
    EXPECT_EQ(number.real(), 427);
    EXPECT_EQ(w.focused(), d);
    EXPECT_EQ(hb.alertCount(), 1) << "the refusal is told";

    // Insert switches to overwriting, so the five typed characters replace "02/28" and give
    // 02/30/2024. The mode stays on after the refusal: the 3 on the second character replaces the
    // 2 and gives 03/30/2024, a real day.
    hb.press(key::Home).press(key::Insert).type("02/30").press(key::Tab);  // no such day
    hb.press(key::Home).press(key::Right).type("3").press(key::Tab);
    EXPECT_EQ(w.accept(), d);
    EXPECT_EQ(date.day(), *dayNumber(2024, 3, 30));
    EXPECT_EQ(w.focused(), ok);
    EXPECT_EQ(hb.alertCount(), 2);

    // Escape gets out of a refused entry, dropping what was typed.
    hb.press(key::ShiftTab).press(key::ShiftTab).type("zz").press(key::Tab).press(key::Esc);
    EXPECT_EQ(w.accept(), ok);
    EXPECT_EQ(number.real(), 427);
    // No longer being edited, the number is shown aligned to the right again, and the "zz" is gone
    // from the screen as well as from the field.
    EXPECT_EQ(hb.bytesAt(1, 2, 5), "  427");
}

TEST_F(ControlsTest, ARefusedNumberOrDateSaysWhyOnTheBottomLineUntilTheNextKey) {
    struct Case {
        const char* picture;
        TestField field;
        const char* typed;
        std::string reason;
    };
    const Case cases[] = {
        {"@d2", TestField::date(0), "13/45/2026", "Type the date as month/day/year, e.g. 3/15/2026"},
        {"@n5", TestField::real(0), "12x", "Type a whole number of at most 5 digits"},
        // Each fits in the picture's six characters, but not in its three whole digits and two
        // decimals.
        {"@n6.2", TestField::real(0), "1000", "Type a number of at most 999.99, with up to two decimals"},
        {"@n6.2", TestField::real(0), "12345", "Type a number of at most 999.99, with up to two decimals"},
        {"@n6.2", TestField::real(0), "1234.5", "Type a number of at most 999.99, with up to two decimals"},
        {"@n6.2", TestField::real(0), "12.345", "Type a number of at most 999.99, with up to two decimals"},
        {"@n3", TestField::real(0), "1.5", "Type a whole number of at most 3 digits"},
        {"@n7.1", TestField::real(0), "0.25", "Type a number of at most 99999.9, with up to one decimal"},
    };
    // Counted from the current number and raised by one in each case, so a refusal that alerts
    // twice or not at all fails in its own case.
    int alerts = hb.alertCount();
    // The copy c is declared outside the body and so outlives w, whose entry refers to c.field.
    for (Case c : cases) {
        Window w(5, 60, Placement::at(1, 1));
        w.entry(1, 2, c.picture, c.field.ref());
        w.button(4, 2, "&Ok", key::Esc);
        w.open();
        hb.type(c.typed).press(key::Tab);
        // One event for each typed character and one for the Tab that brings the refusal.
        handleEvents(w, std::string_view(c.typed).size() + 1);
        EXPECT_EQ(hb.alertCount(), ++alerts) << c.picture;
        // The whole bottom line is compared: a blank, the reason, then blanks up to 80 cells, so
        // nothing of an earlier message may remain.
        EXPECT_EQ(hb.bytesAt(25, 1, 80), " " + c.reason + std::string(79 - c.reason.size(), ' ')) << c.picture;
        hb.press(key::Backspace);
        handleEvents(w, 1);
        EXPECT_EQ(hb.bytesAt(25, 1, 80), std::string(80, ' ')) << c.picture << ": gone with the next key";
    }
}

// The numbers count what is added with its own call, apart from texts: the option group is a
// single control however many radios it has, while a display-only field takes a number although it
// cannot have the focus.
TEST_F(ControlsTest, ControlsAreNumberedInOrderWithoutStaticItemsOrRadios) {
    TestField date = TestField::date(0), memo = TestField::string(300), category = TestField::string(10);
    TestField flag = TestField::byte(0);
    // A list without lines, enough to show that an empty list takes its number like any other
    // control. It is declared before the window that uses it.
    class Empty : public ListSource {
        int count() override { return 0; }
        std::string line(int) override { return {}; }
    } empty;
    Window w(25, 80, Placement::at(1, 1));
    w.text(1, 23, "Project Development Software Screen");
    EXPECT_EQ(w.list(4, 4, 10, 50, empty, 3), 1);
    w.text(6, 61, "Project Date ");
    EXPECT_EQ(w.displayOnly(7, 62, "@d2", date.ref()), 2);
    EXPECT_EQ(w.textBox(17, 13, 5, 60, memo.ref()), 3);
    EXPECT_EQ(w.optionGroup(category.ref(), {{12, 57, "Table"}, {12, 67, " Screen"}}), 4);
    EXPECT_EQ(w.checkBox(16, 4, "Active", flag.ref()), 5);
    EXPECT_EQ(w.button(23, 63, "  E&xit  ", key::Esc), 6);
    EXPECT_EQ(w.lastControl(), 6);
}

// Display-only control 2 stands between the entries, so moving from first, 1, to second, 3, shows
// that it is skipped.
class FocusTest : public ControlsTest {
protected:
    TestField a = TestField::string(10), b = TestField::string(10), c = TestField::string(10);
    TestField shown = TestField::string(10, "shown");
    Window w{10, 60, Placement::at(1, 1)};
    int first = w.entry(1, 2, "@s10", a.ref());
    int display = w.displayOnly(2, 2, "@s10", shown.ref());
    int second = w.entry(3, 2, "@s10", b.ref());
    int third = w.entry(4, 2, "@s10", c.ref());
    int exit = w.button(6, 2, "E&xit", key::Esc);
};

// From 1 the four Tabs reach 3, 4, 5 and, wrapping, 1; Shift-Tab then wraps back to 5. With 3 and
// 4 disabled, Shift-Tab from 5 goes past them and the display-only 2 to 1.
TEST_F(FocusTest, TabSkipsDisplayOnlyAndUnavailableControlsAndWraps) {
    w.open();
    EXPECT_EQ(w.focused(), first);
    std::vector<int> seen;
    for (KeyCode k : {key::Tab, key::Tab, key::Tab, key::Tab, key::ShiftTab}) {
        hb.press(k);
        w.handleOneEvent();
        seen.push_back(w.focused());
    }
    EXPECT_EQ(seen, (std::vector<int>{second, third, exit, first, exit}));

    w.disable(second, third);
    EXPECT_FALSE(w.isEnabled(second));
    EXPECT_TRUE(w.isEnabled(exit));
    hb.press(key::ShiftTab);
    w.handleOneEvent();
    EXPECT_EQ(w.focused(), first);
    hb.press(key::Tab);
    w.handleOneEvent();
    EXPECT_EQ(w.focused(), exit);
    EXPECT_EQ(hb.cell(3, 2).attr, colours::kUnavailable);

    // Zeros in place of control numbers reach the disabled entries without naming them: from the
    // button, one Tab wraps to first and the next stops at second, which can have the focus again.
    w.enable(0, 0);
    hb.press(key::Tab).press(key::Tab);
    w.handleOneEvent();
    w.handleOneEvent();
    EXPECT_EQ(w.focused(), second);
}

// Losing the focus by being disabled is no Tab: it goes from third to first, although the button
// follows third in the order. A click on the display-only field and a select() of a disabled
// control both leave the focus where it is.
TEST_F(FocusTest, DisablingTheFocusedControlMovesTheFocusOnAndClicksFocusWhereTheyLand) {
    w.open();
    w.select(third);
    w.disable(third);
    EXPECT_EQ(w.focused(), first);
    hb.click(3, 4).click(2, 3);  // on the second entry, then on the display-only field
    w.handleOneEvent();
    EXPECT_EQ(w.focused(), second);
    w.handleOneEvent();
    EXPECT_EQ(w.focused(), second);
    w.select(exit);
    EXPECT_EQ(w.focused(), exit);
    w.select(third);  // unavailable: stays
    EXPECT_EQ(w.focused(), exit);
}

// A status line and a radio group that share one line, as in the text viewer.
class HiddenTest : public ControlsTest {
protected:
    // The body may use the window and the fields although they are declared further down, because
    // all members are initialised before it runs. The controls get the numbers status 1, printTo
    // 2, print 3 and exit 4.
    HiddenTest() {
        w.box(1, 1, 6, 40);
        w.text(5, 30, "<>");  // under the end of the status line
        status = w.displayOnly(5, 2, "@s30", statusText.ref());
        printTo = w.optionGroup(device.ref(), {{5, 3, "Printer"}, {5, 13, "File"}});
        print = w.button(3, 2, "&Print", key::Insert);
        exit = w.button(3, 12, "E&xit", key::Esc);
    }
    TestField statusText = TestField::string(30, "Line 1 of 200");
    TestField device = TestField::string(10, "Printer");
    Window w{6, 40, Placement::at(1, 1)};
    int status = 0, printTo = 0, print = 0, exit = 0;
};

// The status line fills columns 2 to 31 and so covers the "<>" in columns 30 and 31. Hiding it has
// to bring back that text and the box, not just blank its cells.
TEST_F(HiddenTest, AHiddenControlLeavesWhatTheWindowShowsBeneathIt) {
    w.hide(printTo);
    w.open();
    EXPECT_EQ(hb.bytesAt(5, 2, 30), std::string("Line 1 of 200").append(17, ' '));

    w.hide(status);
    w.unhide(printTo);
    EXPECT_TRUE(w.isHidden(status));
    EXPECT_FALSE(w.isHidden(printTo));
    const std::string mark(1, static_cast<char>(colours::kRadioMark));
    // Thirty cells: the mark in column 2, "Printer" from 3, "File" from 13, blanks from 17, and
    // the uncovered "<>" from 30.
    EXPECT_EQ(hb.bytesAt(5, 2, 30), mark + "Printer" + "   " + "File" + std::string(13, ' ') + "<>");

    // With zeros for the control numbers, everything still shown is hidden. No control can then
    // have the focus, which focused() reports as 0.
    w.hide(0, 0);
    EXPECT_EQ(hb.bytesAt(5, 2, 30), std::string(28, ' ') + "<>");
    EXPECT_EQ(hb.bytesAt(3, 2, 16), std::string(16, ' '));
    EXPECT_EQ(hb.cell(5, 1).ch, 0xB3);  // the box edge stays
    EXPECT_EQ(w.focused(), 0);

    w.unhide(0, 0);
    EXPECT_EQ(hb.bytesAt(3, 2, 5), "Print");
    EXPECT_FALSE(w.isHidden(exit));
}

// Runs through the ways a control could answer: hot letter, bound key, clicks on the button and on
// a radio, and Tab in both directions. The result 0 of each event means that no control completed;
// Tab and Shift-Tab come back to Exit, the one control left that takes the focus.
TEST_F(HiddenTest, AHiddenControlTakesNoFocusKeysClicksOrBoundKeys) {
    w.hide(printTo, print);
    w.open();
    EXPECT_EQ(w.focused(), exit);
    hb.press(key::alt('p')).press(key::Insert).click(3, 3).click(5, 14).press(key::Tab).press(key::ShiftTab);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w.handleOneEvent(), 0);
    EXPECT_EQ(w.focused(), exit);
    EXPECT_EQ(device.text(), "Printer   ");

    w.post(print);  // a pending press of a hidden button does not happen
    hb.press(key::Esc);
    EXPECT_EQ(w.accept(), exit);

    w.unhide(print);
    hb.press(key::Insert);
    EXPECT_EQ(w.accept(), print);

    w.hide(exit);  // the focus leaves a control that is hidden
    EXPECT_NE(w.focused(), exit);
    hb.press(key::Esc).press('x').press(key::alt('x'));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.handleOneEvent(), 0);
}

// The blank in front belongs to the stored value: " local" and "local" are different texts. Radios
// are counted from 0 here, in the order given, so " local" is 3.
TEST_F(ControlsTest, OptionGroupStoresTheRadioTextAsWrittenWithItsLeadingBlank) {
    TestField category = TestField::string(10, " local");
    Window w(10, 80, Placement::at(1, 1));
    const int group = w.optionGroup(category.ref(), {{2, 57, "Table"}, {2, 67, " Screen"}, {3, 57, " file"},
                                                      {3, 67, " local"}, {4, 57, " global"}});
    w.button(8, 2, "E&xit", key::Esc);
    w.open();
    auto& options = static_cast<OptionGroup&>(w.control(group));
    EXPECT_EQ(options.chosen(), 3);
    EXPECT_EQ(hb.cell(3, 66).ch, colours::kRadioMark);
    EXPECT_EQ(hb.cell(2, 56).ch, ' ');

    // Choosing a radio completes the group at once, without the focus having to leave it, so
    // accept() returns after each choice.
    hb.click(2, 70);
    EXPECT_EQ(w.accept(), group);
    EXPECT_EQ(category.text(), " Screen   ");

    hb.press(key::Down).press(' ');  // the radio below " Screen"
    EXPECT_EQ(w.accept(), group);
    EXPECT_EQ(category.text(), " local    ");

    // The arrow only moves the pointer, from " local" to " file" on its left; Enter then chooses
    // it, as the space did before.
    hb.press(key::Left).press(key::Enter);
    EXPECT_EQ(w.accept(), group);
    EXPECT_EQ(category.text(), " file     ");

    hb.press('t');  // first letter
    EXPECT_EQ(w.accept(), group);
    EXPECT_EQ(category.text(), "Table     ");

    // The chosen radio is chosen again without a change, so the group does not complete and
    // accept() goes on to the Escape for the button.
    hb.press(' ').press(key::Esc);  // choosing the chosen radio again changes nothing
    EXPECT_EQ(w.accept(), 2);

    // Writes into the field directly, so display() is needed for the group to take up the new
    // value. "Screen" lacks the leading blank of the radio's text; nothing matches, chosen() is -1
    // and no mark is shown.
    assignString(category.ref().data, 10, "Screen");  // no radio is written so
    w.display();
    EXPECT_EQ(options.chosen(), -1);
    for (int col : {56, 66}) EXPECT_EQ(hb.cell(2, col).ch, ' ');
}

// The mark of the chosen radio takes the cell before its text unless a prompt, a frame or
// another control shows there; then the cell after it; and it is chosen by a click there too.
// A control hidden in that cell leaves it free, and takes it back when shown again.
TEST_F(ControlsTest, TheRadioMarkCoversNoOtherText) {
    TestField type = TestField::string(12, "Alpha");
    TestField status = TestField::string(30, "status");
    Window w(10, 80, Placement::at(1, 1));
    w.text(2, 1, "Type:");
    w.box(4, 1, 6, 30);
    const int group = w.optionGroup(type.ref(), {{2, 6, "Alpha"}, {2, 20, "Beta"}, {5, 2, "Gamma"}, {7, 12, "Delta"}});
    const int statusLine = w.displayOnly(7, 1, "@s11", status.ref());
    w.button(9, 2, "E&xit", key::Esc);
    w.open();
    auto& options = static_cast<OptionGroup&>(w.control(group));
    EXPECT_EQ(hb.bytesAt(2, 1, 11), "Type:Alpha\x07");
    EXPECT_EQ(options.markCol(1), 19) << "a free cell before";
    EXPECT_EQ(options.markCol(2), 7) << "after the box's left edge";
    EXPECT_EQ(options.markCol(3), 17) << "the display field ends where Delta begins";

    // The cell behind "Gamma" answers a click before it shows any mark, because that is where the
    // mark would go. The box's edge has to stay whole after the choice.
    hb.click(5, 7);
    EXPECT_EQ(w.accept(), group);
    EXPECT_EQ(type.text(), "Gamma       ");
    EXPECT_EQ(hb.cell(4, 1).ch, 0xDA);
    EXPECT_EQ(hb.bytesAt(5, 1, 8), "\xB3Gamma\x07 ");

    // The display field fills columns 1 to 11. Hiding it frees column 11, just before "Delta";
    // shown again, it pushes the mark back to 12 + 5 = 17. The column is therefore worked out from
    // what is visible now, not once when the window is built.
    w.hide(statusLine);
    EXPECT_EQ(options.markCol(3), 11);
    w.unhide(statusLine);
    EXPECT_EQ(options.markCol(3), 17);
}

// Each toggle completes the box at once and is already stored when accept() returns. The second
// one clicks column 9, within the label, so the text counts as part of the box and not just the
// brackets.
TEST_F(ControlsTest, CheckBoxTogglesItsByteAndCompletes) {
    TestField flag = TestField::byte(0);
    Window w(5, 40, Placement::at(1, 1));
    const int box = w.checkBox(2, 4, "Active", flag.ref());
    w.open();
    EXPECT_EQ(hb.bytesAt(2, 4, 10), "[ ] Active");
    hb.press(' ');
    EXPECT_EQ(w.accept(), box);
    EXPECT_EQ(flag.byteValue(), 1);
    EXPECT_EQ(hb.bytesAt(2, 4, 3), "[X]");
    hb.click(2, 9);
    EXPECT_EQ(w.accept(), box);
    EXPECT_EQ(flag.byteValue(), 0);
}

TEST_F(ControlsTest, TextBoxEditsWithinTheMemoLengthAndWrapsAtItsWidth) {
    TestField memo = TestField::string(14, "abcdef");
    Window w(8, 40, Placement::at(1, 1));
    const int box = w.textBox(2, 2, 3, 4, memo.ref());
    w.button(7, 2, "E&xit", key::Esc);
    w.open();
    EXPECT_EQ(hb.region(2, 2, 3, 4), (std::vector<std::string>{"abcd", "ef  ", "    "}));

    // Down and End reach the end of "ef", and Enter puts in the two bytes of a line break. That
    // makes 8 of the 14 bytes, so "xyz123" fits and "456" is refused.
    hb.press(key::Down).press(key::End).press(key::Enter).type("xyz123456");  // room for 6 more
    hb.press(key::Tab);
    EXPECT_EQ(w.accept(), box);
    EXPECT_EQ(memo.text(), "abcdef\r\nxyz123");
    hb.press(key::ShiftTab).press(key::Esc);
    w.accept();
    // The last line wraps after "xyz1"; its "23" would need a fourth row, which the box does not
    // have.
    EXPECT_EQ(hb.region(2, 2, 3, 4), (std::vector<std::string>{"abcd", "ef  ", "xyz1"}));

    // Backspace at the start of a line takes the whole line break.
    hb.press(key::ShiftTab).press(key::Down).press(key::Down).press(key::Home).press(key::Backspace);
    hb.press(key::Tab);
    EXPECT_EQ(w.accept(), box);
    // The line break took two bytes, so twelve characters are left and two blanks fill the field
    // up to its 14.
    EXPECT_EQ(memo.text(), "abcdefxyz123  ");
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

// Gives a text the blanks with which a fixed-size string field is filled, so that whole fields can
// be compared. A text longer than the size would be cut.
std::string padded(std::string text, std::size_t size) {
    text.resize(size, ' ');
    return text;
}

// Radios laid out as the destination dialog lays out its ports: two columns of four.
std::vector<Radio> portRadios() {
    std::vector<Radio> radios;
    for (int i = 0; i < 4; ++i) radios.push_back({2 + i, 4, "LPT" + std::to_string(i + 1)});
    for (int i = 0; i < 4; ++i) radios.push_back({2 + i, 14, "COM" + std::to_string(i + 1)});
    return radios;
}

struct SpatialCase {
    const char* name;
    std::vector<KeyCode> keys;  // from LPT1
    int pointed;                // 0-based: LPT1..LPT4, COM1..COM4
};

class OptionGroupArrows : public ControlsTest, public ::testing::WithParamInterface<SpatialCase> {};

// The arrows follow the places on the screen, not the order of the radios. Right, Down, Down goes
// from 0 to 4, 5 and 6; a fourth Down in the left column stays at 3 instead of going on to 4, the
// top of the other column.
TEST_P(OptionGroupArrows, MoveToTheNearestRadioThatWayOnTheScreen) {
    TestField port = TestField::string(4, "LPT1");
    Window w(8, 30, Placement::at(1, 1));
    const int group = w.optionGroup(port.ref(), portRadios());
    w.open();
    for (KeyCode k : GetParam().keys) hb.press(k);
    handleEvents(w, GetParam().keys.size());
    EXPECT_EQ(static_cast<OptionGroup&>(w.control(group)).pointed(), GetParam().pointed);
    EXPECT_EQ(port.text(), "LPT1") << "moving the pointer chooses nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, OptionGroupArrows,
    ::testing::Values(SpatialCase{"DownReachesTheRadioBelow", {key::Down}, 1},
                      SpatialCase{"RightReachesTheOtherColumn", {key::Right}, 4},
                      SpatialCase{"RightThenDown", {key::Right, key::Down, key::Down}, 6},
                      SpatialCase{"UpAtTheTopStays", {key::Up}, 0},
                      SpatialCase{"LeftAtTheEdgeStays", {key::Left}, 0},
                      SpatialCase{"DownAtTheBottomStays", {key::Down, key::Down, key::Down, key::Down}, 3},
                      SpatialCase{"LeftComesBack", {key::Down, key::Right, key::Left}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, ALetterTypedAgainGoesOnToTheNextRadioThatStartsWithIt) {
    TestField port = TestField::string(4, "LPT1");
    Window w(8, 30, Placement::at(1, 1));
    const int group = w.optionGroup(port.ref(), portRadios());
    w.open();
    // Each 'c' chooses the next radio after the current one and completes the group. After COM4
    // the search wraps past the LPT radios to COM1 again, and a small letter finds the capital
    // one.
    for (const char* expected : {"COM1", "COM2", "COM3", "COM4", "COM1"}) {
        hb.press('c');
        EXPECT_EQ(w.accept(), group);
        EXPECT_EQ(port.text(), expected);
    }
    hb.press('L');
    EXPECT_EQ(w.accept(), group);
    EXPECT_EQ(port.text(), "LPT1");
}

struct WrapCase {
    const char* name;
    const char* memo;
    std::vector<std::string> shown;  // the box's rows
};

class TextBoxWrapping : public ControlsTest, public ::testing::WithParamInterface<WrapCase> {};

// In ten columns "payroll batch" does not fit, so the line breaks at the blank and "batch run"
// follows. A blank that falls just beyond the edge is not carried to the next row, as "abcdefghij
// klm" shows. A word of fifteen letters is cut after ten, and what is left shares its row with the
// next word.
TEST_P(TextBoxWrapping, WrapsAtBlanksAndCutsOnlyAWordLongerThanTheBox) {
    TestField memo = TestField::string(60, GetParam().memo);
    Window w(8, 40, Placement::at(1, 1));
    w.textBox(2, 2, 4, 10, memo.ref());
    w.open();
    EXPECT_EQ(hb.region(2, 2, 4, 10), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TextBoxWrapping,
    ::testing::Values(
        WrapCase{"WordsStayWhole", "payroll batch run", {"payroll   ", "batch run ", "          ", "          "}},
        WrapCase{"ABlankAtTheEdge", "abcdefghij klm", {"abcdefghij", "klm       ", "          ", "          "}},
        WrapCase{"ALongWordIsCut", "abcdefghijklmno pq", {"abcdefghij", "klmno pq  ", "          ", "          "}},
        WrapCase{"LineBreaksStay", "ab cd\r\nefgh ijklmn", {"ab cd     ", "efgh      ", "ijklmn    ", "          "}}),
    [](const auto& info) { return std::string(info.param.name); });

// Wrapping is worked out anew after each edit and exists on the screen alone. The steps below
// build on one another, so a changed key early on shifts the expected rows and cursor columns of
// the later ones.
TEST_F(ControlsTest, TheCursorAndEditingFollowTheWrappedLinesAndTheTextKeepsNoWrap) {
    TestField memo = TestField::string(60, "payroll batch run");
    Window w(8, 40, Placement::at(1, 1));
    const int box = w.textBox(2, 2, 4, 10, memo.ref());
    w.button(7, 2, "E&xit", key::Esc);
    w.open();
    // Down to "batch run", End after "run": the cursor follows the wrapped lines.
    hb.press(key::Down).press(key::End);
    handleEvents(w, 2);
    EXPECT_EQ(hb.cursorRow(), 3);
    EXPECT_EQ(hb.cursorCol(), 2 + 9);
    // End on the first line stops after "payroll", not on the next line.
    hb.press(key::Up).press(key::End);
    handleEvents(w, 2);
    EXPECT_EQ(hb.cursorRow(), 2);
    EXPECT_EQ(hb.cursorCol(), 2 + 7);
    // Typing there lengthens the first word; deleting its first letter shortens it again.
    hb.type("s").press(key::Home).press(key::Delete);
    handleEvents(w, 3);
    EXPECT_EQ(hb.region(2, 2, 2, 10), (std::vector<std::string>{"ayrolls   ", "batch run "}));
    // Backspace at the start of the second line joins the words across the wrap.
    hb.press(key::Down).press(key::Home).press(key::Backspace);
    handleEvents(w, 3);
    EXPECT_EQ(hb.region(2, 2, 2, 10), (std::vector<std::string>{"ayrollsbat", "ch run    "}));
    hb.press(key::Tab);
    EXPECT_EQ(w.accept(), box);
    EXPECT_EQ(memo.text(), padded("ayrollsbatch run", 60)) << "the stored text carries no wrapping";
}

}  // namespace
}  // namespace zeb

namespace zeb {
namespace {

// A form of an entry, a text box and a default button, fed what a terminal sends.
class TerminalInputTest : public ControlsTest {
protected:
    TestField name = TestField::string(20);
    TestField memo = TestField::string(40);
    Window w{12, 60, Placement::at(1, 1)};
    int entry = w.entry(2, 2, "@s20", name.ref());
    int box = w.textBox(4, 2, 3, 20, memo.ref());
    int ok = w.button(10, 2, "  &Ok  ", key::Enter);

    // The bytes as the terminal backend would turn them into keys, pressed in order.
    void send(std::string_view bytes) {
        KeyParser parser;
        std::vector<KeyEvent> events;
        // The cast keeps bytes above 127 from becoming negative where char is signed.
        for (char c : bytes) parser.feed(static_cast<unsigned char>(c), events);
        for (const KeyEvent& e : events) hb.press(e.code);
    }
};

// The markers around the text are those of a terminal's bracketed paste. Were its line break taken
// as Enter, accept() would leave Ok pending and the Tab would not lead to the text box; were the
// second line typed, it would follow "Apollo" in the field.
TEST_F(TerminalInputTest, APasteIntoAnEntryEndsAtItsLineBreakAndNeverPressesTheDefaultButton) {
    w.open();
    send("\x1b[200~Apollo\r\nsecond line\x1b[201~");
    hb.press(key::Tab);  // to the text box, storing the entry
    EXPECT_EQ(w.accept(), entry);
    EXPECT_EQ(name.text(), padded("Apollo", 20));
    EXPECT_EQ(w.focused(), box);
}

// The same kind of paste is treated by where the focus is: the text box stores the line break as
// \r\n, while on a button neither the pasted letter nor the line break presses anything.
TEST_F(TerminalInputTest, APasteIntoATextBoxKeepsItsLinesAndAPasteOnAButtonPressesNothing) {
    w.select(box);
    w.open();
    send("\x1b[200~one\r\ntwo\x1b[201~");
    hb.press(key::Tab);  // to Ok
    EXPECT_EQ(w.accept(), box);
    EXPECT_EQ(memo.text(), padded("one\r\ntwo", 40));
    EXPECT_EQ(w.focused(), ok);
    send("\x1b[200~ok\r\n\x1b[201~");  // the hot letter O and a line break, pasted
    // Five events use up the whole paste, which the empty script confirms below; if the paste ever
    // becomes a different number of events, this count has to follow.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.handleOneEvent(), 0) << "event " << i;
    EXPECT_TRUE(hb.scriptEmpty());
}

TEST_F(TerminalInputTest, ACharacterTheFilesCannotHoldIsRefusedWithTheBellAndAReasonUntilTheNextKey) {
    w.open();
    std::vector<KeyEvent> events;
    KeyParser parser;
    // Feeds whole characters instead of bytes, so the test does not depend on how a terminal would
    // encode them.
    for (char32_t c : std::u32string(U"a\u00f8\u20ac\u65e5b")) parser.feed(c, events);  // "aø€日b"
    for (const KeyEvent& e : events) hb.press(e.code);
    // After 'a' and two refused characters there are two alerts and the reason is on the bottom
    // line. The next two events are a third refusal, which alerts again, and the 'b', which is
    // accepted and clears the line.
    handleEvents(w, 3);
    EXPECT_EQ(hb.alertCount(), 2);
    EXPECT_NE(hb.rowBytes(25).find("cannot be stored"), std::string::npos) << hb.rowBytes(25);
    handleEvents(w, 2);
    EXPECT_EQ(hb.rowBytes(25).find("cannot be stored"), std::string::npos) << "the next key takes the reason away";
    EXPECT_EQ(hb.alertCount(), 3);
    hb.press(key::Tab);
    EXPECT_EQ(w.accept(), entry);
    EXPECT_EQ(name.text(), padded("ab", 20)) << "nothing else was typed";
}

}  // namespace
}  // namespace zeb

// The browse service over a real SQLite record file, driven like a list procedure drives it.
#include "runtime/widgets/browse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/counting_file.h"
#include "model/records.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/colours.h"
#include "runtime/screen/screen.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace zeb {
namespace {

// Fields and screen rows are padded with blanks to a fixed width. Cutting them lets the tests
// compare with plain literals, and an all-blank text becomes empty.
std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}
// This field is the one that findElsewhere looks up through LIB_LIB_KEY, so it identifies a test
// record and also decides its place in the list.
std::string nameOf(const LibraryBuffer& b) { return trimmed(text(b.FIELD_TYPE_DEF)); }
std::string typeOf(const LibraryBuffer& b) { return trimmed(text(b.DATATYPE)); }

// The list: 1 heading row and 5 record rows at row 4, column 4 of a full-screen window.
constexpr int kListRow = 4, kListCol = 4, kListRows = 6, kListCols = 30;

// Two bindings of one record file stand for two stations: file reads into mine, other into theirs.
// A browse reads through file, so each record it reports is found in mine. Keys are queued on the
// recording backend first; stepping the browse then uses them up, and each wait for a key leaves a
// picture of the screen to examine. The members depend on those declared before them, so their
// order matters.
class BrowseTest : public ::testing::Test {
protected:
    // The file is created once, through one binding, and then opened shared by both. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(Status::Ok, file->create());
        ASSERT_EQ(Status::Ok, file->open(OpenMode::Shared));
        ASSERT_EQ(Status::Ok, other->open(OpenMode::Shared));
    }

    // Another station adds or deletes, as a form there would.
    void addElsewhere(const std::string& name, const std::string& type = "") {
        // The buffer is used again for every record, so it is cleared first. Otherwise fields that
        // are not set here would carry over from the record before.
        clearRecord(LibraryLayout, buffersOf(theirs).record);
        setText(theirs.FIELD_TYPE_DEF, name);
        setText(theirs.DATATYPE, type);
        ASSERT_EQ(Status::Ok, other->add()) << name;
    }
    void addMany(const std::vector<std::string>& names) {
        // One transaction around all the inserts means one commit instead of one for each record,
        // which matters for the test with a thousand names.
        ASSERT_EQ(Status::Ok, other->beginTransaction(5));
        for (const std::string& n : names) addElsewhere(n);
        ASSERT_EQ(Status::Ok, other->commit());
    }
    // Reads the other station's record of that name into its buffer.
    void findElsewhere(const std::string& name) {
        clearRecord(LibraryLayout, buffersOf(theirs).record);
        setText(theirs.FIELD_TYPE_DEF, name);
        // The read makes this the current record of the other station, the one that a following
        // put() or remove() acts on.
        ASSERT_EQ(Status::Ok, other->getByKey(LIB_LIB_KEY)) << name;
    }
    void deleteElsewhere(const std::string& name) {
        // remove() takes no key and deletes the record just read, so the read must come first.
        findElsewhere(name);
        ASSERT_EQ(Status::Ok, other->remove()) << name;
    }

    // Called after a test has set up its records. The browse reads through counted, which passes
    // on to file, so its reads can be counted.
    void start() {
        browse.setHeadings({"Name"});
        browse.start(counted, LIB_LIB_KEY, w, list);
    }

    // What the procedure saw on the way to a completed control.
    struct Seen {
        int formatted = 0;
        int nothingToList = 0;
        std::vector<std::string> highlighted;  // the buffer at each HighlightMoved
    };
    // Steps like a list procedure until a control completes; `onNothing` plays the
    // procedure's answer to NothingToList.
    Seen stepToControl(const std::function<void()>& onNothing = {}) {
        Seen seen;
        for (;;) {
            // step() returns one event at a time and the loop plays the procedure's part.
            // FormatLine has to be answered with setLine() for the record now in mine; CallAgain
            // asks for nothing but another step. Only a completed control ends the loop, so a test
            // must have queued a key that completes one.
            switch (browse.step()) {
                case BrowseEvent::FormatLine: {
                    std::string line = nameOf(mine);
                    // The type is added only where there is one, so most rows show the bare name
                    // and a changed type becomes visible as in B Numeric.
                    if (!typeOf(mine).empty()) line.append(" ").append(typeOf(mine));
                    browse.setLine(line);
                    ++seen.formatted;
                    break;
                }
                // The name is copied at once, because a later step may read another record into
                // the same buffer.
                case BrowseEvent::HighlightMoved: seen.highlighted.push_back(nameOf(mine)); break;
                case BrowseEvent::NothingToList:
                    ++seen.nothingToList;
                    if (onNothing) onNothing();
                    break;
                case BrowseEvent::ControlEvent: return seen;
                case BrowseEvent::CallAgain: break;
            }
        }
    }

    // The record rows of the list as last presented, and the highlighted one.
    std::vector<std::string> visible() const {
        std::vector<std::string> rows;
        // The screen as it was at the latest wait for a key. At least one wait must have taken
        // place, or there is no last element to refer to.
        const auto& wait = backend.waits().back();
        // Starts one below the heading and ends before row 10, which gives the five record rows 5
        // to 9.
        for (int r = kListRow + 1; r < kListRow + kListRows; ++r) {
            // Screen columns count from 1 and substr from 0, so column 4 is offset 3. Empty rows
            // are left out, so a short list gives a short vector.
            const std::string text = trimmed(wait.row(r).substr(kListCol - 1, kListCols));
            if (!text.empty()) rows.push_back(text);
        }
        return rows;
    }
    // The highlight is recognised by the colour of the first cell of a row, independent of what
    // the browse itself reports. The result is empty when no row has it.
    std::string highlightedRow() const {
        const auto& wait = backend.waits().back();
        for (int r = kListRow + 1; r < kListRow + kListRows; ++r)
            if (wait.cell(r, kListCol).attr == colours::kListHighlight)
                return trimmed(wait.row(r).substr(kListCol - 1, kListCols));
        return "";
    }

    // A browse list of its own on a file, started, for one case of a table.
    struct OwnList {
        // The members below are already built when this body runs, so the window has its list
        // before the browse is started on it. Each case gets a browse on its first page, untouched
        // by the keys of the case before.
        explicit OwnList(RecordFile& file) {
            window.button(23, 63, "  E&xit  |", key::Esc);
            browse.setHeadings({"Name"});
            browse.start(file, LIB_LIB_KEY, window, list);
        }
        // Declared before the window and the list, which refer to it, so it is built first and
        // destroyed last.
        Browse browse;
        Window window{25, 80, Placement::at(1, 1)};
        int list = window.list(kListRow, kListCol, kListRows, kListCols, browse, 1);
    };

    test::RecordingBackend& backend = test::useRecordingScreen();
    test::TempDir dir;
    SqliteDriver driver{dir.path()};
    // Each station has a buffer of its own, so what the other one reads or writes cannot change
    // the record the browse left in mine.
    LibraryBuffer mine{}, theirs{};
    std::unique_ptr<RecordFile> file = driver.bind(LibraryLayout, buffersOf(mine));
    std::unique_ptr<RecordFile> other = driver.bind(LibraryLayout, buffersOf(theirs));
    // Wraps file and counts the calls, so a test can tell how much the browse reads.
    test::CountingFile counted{*file};
    Browse browse;
    Window w{25, 80, Placement::at(1, 1)};
    int list = w.list(kListRow, kListCol, kListRows, kListCols, browse, 1);
    int exitButton = w.button(23, 63, "  E&xit  |", key::Esc);
};

// Two digits keep the order of the text equal to that of the numbers up to N99. Beyond that they
// differ: N100 comes between N10 and N11, and of a thousand names N999 is the last.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%02d", i);
        names.emplace_back(name);
    }
    return names;
}

TEST_F(BrowseTest, ShowsTheFirstPageInKeyOrderUnderItsHeading) {
    // Added out of order, so the sorted rows can only come from the key. Seven names for five rows
    // also show that Foxtrot and Golf are neither shown nor formatted.
    addMany({"Delta", "Alpha", "Echo", "Charlie", "Bravo", "Foxtrot", "Golf"});
    start();
    // The key is queued before stepping; it is used when the window waits for input, after the
    // page is shown.
    backend.press(key::Esc);
    const Seen seen = stepToControl();
    EXPECT_EQ(w.completed(), exitButton);
    EXPECT_EQ(visible(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
    EXPECT_EQ(trimmed(backend.waits().back().row(kListRow).substr(kListCol - 1, kListCols)), "Name");
    EXPECT_EQ(highlightedRow(), "Alpha");
    EXPECT_EQ(seen.formatted, 5);
    EXPECT_EQ(seen.highlighted, (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(nameOf(mine), "Alpha");  // the buffer holds the highlighted record
}

TEST_F(BrowseTest, ScrollingKeysMoveTheHighlightAndThePage) {
    addMany(numbered(12));
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        std::string firstVisible;
        std::string highlighted;
    };
    const KeyEvent up{key::Up}, down{key::Down}, pgUp{key::PgUp}, pgDn{key::PgDn}, home{key::Home}, end{key::End};
    // With twelve records and five rows the last page starts at N08. A page key moves both page
    // and highlight by five: from N02, PgDn shows N06 first and highlights N07. A second PgDn from
    // N06 takes the highlight to N11, but the page stops at N08. PgUp from the end goes back from
    // N12 to N07 and from N08 to N03.
    const std::vector<Case> cases = {
        {"Down inside the page", {down}, "N01", "N02"},
        {"Down past the last row scrolls one line", {down, down, down, down, down}, "N02", "N06"},
        {"Up at the top stays", {up}, "N01", "N01"},
        {"Up after scrolling", {down, down, down, down, down, up, up, up, up, up}, "N01", "N01"},
        {"PgDn keeps the row", {down, pgDn}, "N06", "N07"},
        {"PgDn near the end stops at the last page", {pgDn, pgDn}, "N08", "N11"},
        {"End", {end}, "N08", "N12"},
        {"Down at the end stays", {end, down}, "N08", "N12"},
        {"PgUp from the end", {end, pgUp}, "N03", "N07"},
        {"Home from the end", {end, home}, "N01", "N01"},
        {"a click on a row", {{key::MouseClick, kListRow + 3, kListCol + 2}}, "N01", "N03"},
    };
    for (const Case& c : cases) {
        OwnList own(*file);
        Browse& fresh = own.browse;
        for (const KeyEvent& k : c.keys) {
            if (k.code == key::MouseClick)
                backend.click(k.row, k.col);
            else
                backend.press(k.code);
        }
        // Esc completes the exit button and so ends the loop below, after all keys of the case are
        // used.
        backend.press(key::Esc);
        std::vector<std::string> moves;
        for (BrowseEvent e; (e = fresh.step()) != BrowseEvent::ControlEvent;) {
            if (e == BrowseEvent::FormatLine) fresh.setLine(nameOf(mine));
            if (e == BrowseEvent::HighlightMoved) moves.push_back(nameOf(mine));
        }
        ASSERT_FALSE(visible().empty()) << c.name;
        EXPECT_EQ(visible().front(), c.firstVisible) << c.name;
        EXPECT_EQ(visible().size(), 5u) << c.name;
        EXPECT_EQ(highlightedRow(), c.highlighted) << c.name;
        // The screen, the buffer and the last reported move must all name the same record, since a
        // procedure acts on the buffer while the user sees the row.
        EXPECT_EQ(nameOf(mine), c.highlighted) << c.name;
        EXPECT_EQ(moves.back(), c.highlighted) << c.name;
    }
}

TEST_F(BrowseTest, ReadsOnlyWhatTheVisibleRowsNeed) {
    addMany(numbered(1000));
    start();
    backend.press(key::Enter);
    stepToControl();
    const long firstPage = counted.reads;
    // At most two reads for each of the five rows. The bound must not depend on the thousand
    // records in the file.
    EXPECT_LE(firstPage, 2 * 5);

    // Returns the reads caused by one key together with the Enter after it. The Enter is needed to
    // get out of the loop and costs a fresh page of its own, which is why the results are compared
    // with refresh.
    auto readsFor = [&](KeyCode k) {
        const long before = counted.reads;
        backend.press(k).press(key::Enter);
        stepToControl();
        return counted.reads - before;
    };
    // Each Enter completes the list, after which the page is read afresh around the highlight.
    const long refresh = readsFor(key::F10);  // a key that moves nothing
    EXPECT_LE(refresh, 2 * 5);
    // All rows are already in hand, so the only extra read is the one that brings the newly
    // highlighted record into the buffer.
    EXPECT_EQ(readsFor(key::Down), refresh + 1);  // inside the page: the highlighted record only
    // Going to the end may cost another page of reads, but not a walk through the records in
    // between.
    EXPECT_LE(readsFor(key::End), refresh + 2 * 5);
    EXPECT_EQ(visible().back(), "N999");  // the last name in key order
    EXPECT_EQ(counted.counts, 0);  // never counts the file
}

TEST_F(BrowseTest, ShowsWhatAnotherStationAddedAndDeletedAfterAFormReturns) {
    addMany({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
    start();
    backend.press(key::Down).press(key::Down).press(key::Enter);
    stepToControl();
    // Makes sure that it was Enter on the list that ended the steps, with C in the buffer, as when
    // a procedure would call its form.
    ASSERT_EQ(w.completed(), list);
    ASSERT_EQ(screen().lastKey(), key::Enter);
    ASSERT_EQ(nameOf(mine), "C");
    // While "the form" is open, another station adds one record and deletes another.
    addElsewhere("Bb");
    deleteElsewhere("D");
    backend.press(key::Esc);
    const Seen seen = stepToControl();
    // C keeps its third row. The two rows above are filled with the records now before it, B and
    // the new Bb, and the two below with E and F, as D is gone.
    EXPECT_EQ(visible(), (std::vector<std::string>{"B", "Bb", "C", "E", "F"}));
    EXPECT_EQ(highlightedRow(), "C");
    EXPECT_EQ(seen.formatted, 5);
    EXPECT_TRUE(seen.highlighted.empty());  // still the same, unchanged record
}

TEST_F(BrowseTest, WhenTheHighlightedRecordVanishesItsNeighbourIsHighlighted) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        std::string deleted;
        std::string neighbour;
        std::vector<std::string> visible;
    };
    // The record after the deleted one takes over the highlight, or the one before it when the
    // last was deleted. D takes the third row that C had, while for J the page is filled upward to
    // end at I.
    const std::vector<Case> cases = {
        {"inside the file", {key::Down, key::Down}, "C", "D", {"A", "B", "D", "E", "F"}},
        {"the last record", {key::End}, "J", "I", {"E", "F", "G", "H", "I"}},
    };
    for (const Case& c : cases) {
        addMany({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
        OwnList own(*file);
        Browse& fresh = own.browse;
        for (KeyCode k : c.keys) backend.press(k);
        backend.press(key::Enter);
        // Steps to the next completed control and returns the names reported as highlighted on the
        // way.
        auto run = [&] {
            std::vector<std::string> moves;
            for (BrowseEvent e; (e = fresh.step()) != BrowseEvent::ControlEvent;) {
                if (e == BrowseEvent::FormatLine) fresh.setLine(nameOf(mine));
                if (e == BrowseEvent::HighlightMoved) moves.push_back(nameOf(mine));
            }
            return moves;
        };
        // This first run only gets the highlight to the record that is about to be deleted, so its
        // moves are not looked at.
        run();
        deleteElsewhere(c.deleted);
        backend.press(key::Enter);
        const std::vector<std::string> moves = run();
        // Exactly one move is expected: the neighbour is reported once, and the deleted record not
        // again.
        EXPECT_EQ(moves, std::vector<std::string>{c.neighbour}) << c.name;
        EXPECT_EQ(nameOf(mine), c.neighbour) << c.name;
        EXPECT_EQ(highlightedRow(), c.neighbour) << c.name;
        EXPECT_EQ(visible(), c.visible) << c.name;
        // Empty the file for the next case.
        for (const std::string& n : std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
            if (n != c.deleted) deleteElsewhere(n);
    }
}

TEST_F(BrowseTest, TheHighlightedRecordIsTheOneAFormWrites) {
    addMany({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"});
    struct Case {
        std::vector<KeyCode> keys;
        std::string highlighted;
    };
    // Filling a page reads records beyond the highlighted one, so the file may stand on another
    // record when the page is complete. After End and Up, for instance, the rows reach to J while
    // the highlight is on I.
    const std::vector<Case> cases = {
        {{key::Down, key::Down}, "C"},  // moved inside the first page
        {{key::End, key::Up}, "I"},     // the page read up to J, then moved back
        {{key::PgDn}, "F"},
    };
    for (const Case& c : cases) {
        OwnList own(*file);
        Browse& fresh = own.browse;
        for (KeyCode k : c.keys) backend.press(k);
        backend.press(key::Enter);
        for (BrowseEvent e; (e = fresh.step()) != BrowseEvent::ControlEvent;)
            if (e == BrowseEvent::FormatLine) fresh.setLine(nameOf(mine));
        ASSERT_EQ(nameOf(mine), c.highlighted);
        setText(mine.DATATYPE, "Changed");
        // put() writes the current record of the file. If the browse left the file on any other
        // record of the page, this change would land there.
        ASSERT_EQ(Status::Ok, file->put()) << c.highlighted;
        // All ten records are read back through the other station, so a write to the wrong record
        // shows as well as one that is missing.
        for (const char* n : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) {
            findElsewhere(n);
            EXPECT_EQ(typeOf(theirs), n == c.highlighted ? "Changed" : "") << n << " after " << c.highlighted;
        }
        // The same record is still current, so this takes the change back and the next case starts
        // with blank types.
        setText(mine.DATATYPE, "");
        ASSERT_EQ(Status::Ok, file->put());
    }
}

TEST_F(BrowseTest, ARecordAFormAddedOrMovedIsHighlightedWhereItLies) {
    addMany(numbered(20));
    struct Case {
        const char* name;
        std::function<void()> form;  // what "the form" does on this station
        std::string highlighted;
        std::string firstVisible;
    };
    // The highlight was on N02 in the second row and the new record takes that row if it can: N15a
    // is shown below N15. After N18a only N19 and N20 remain, so the page is filled upward with
    // N17 and N18 and the highlight falls on the third row.
    const std::vector<Case> cases = {
        {"an add off the page",
         [&] {
             clearRecord(LibraryLayout, buffersOf(mine).record);
             setText(mine.FIELD_TYPE_DEF, "N15a");
             ASSERT_EQ(Status::Ok, file->add());
         },
         "N15a", "N15"},
        {"a change that moves the key",
         [&] {
             setText(mine.FIELD_TYPE_DEF, "N18a");
             ASSERT_EQ(Status::Ok, file->put());
         },
         "N18a", "N17"},  // near the end: the page fills upward
        {"a change that keeps the key",
         [&] {
             setText(mine.DATATYPE, "Changed");
             ASSERT_EQ(Status::Ok, file->put());
         },
         "N02", "N01"},
    };
    for (const Case& c : cases) {
        OwnList own(*file);
        Browse& fresh = own.browse;
        backend.press(key::Down).press(key::Enter);  // "the form" is called for N02
        for (BrowseEvent e; (e = fresh.step()) != BrowseEvent::ControlEvent;)
            if (e == BrowseEvent::FormatLine) fresh.setLine(nameOf(mine));
        ASSERT_EQ(nameOf(mine), "N02") << c.name;
        // The buffer still holds N02 and the file still stands on it, so the put() in a case
        // changes N02 itself, while the add() makes a new record.
        c.form();
        backend.press(key::Esc);
        for (BrowseEvent e; (e = fresh.step()) != BrowseEvent::ControlEvent;)
            if (e == BrowseEvent::FormatLine) fresh.setLine(nameOf(mine));
        EXPECT_EQ(highlightedRow(), c.highlighted) << c.name;
        EXPECT_EQ(nameOf(mine), c.highlighted) << c.name;  // and it is the record in the buffer
        ASSERT_FALSE(visible().empty()) << c.name;
        EXPECT_EQ(visible().front(), c.firstVisible) << c.name;
        // Back to N02 for the next case.
        if (c.highlighted != "N02") {
            // Takes out the record that the case added or renamed, so that the next one starts
            // with the twenty names again.
            findElsewhere(c.highlighted);
            ASSERT_EQ(Status::Ok, other->remove());
        }
        // Here N02 was renamed and not added to, so after the removal above it is missing and has
        // to be put back.
        if (c.highlighted == "N18a") addElsewhere("N02");
    }
}

TEST_F(BrowseTest, AChangedHighlightedRecordIsShownAndReportedAfresh) {
    addMany({"A", "B", "C"});
    start();
    backend.press(key::Down).press(key::Enter);
    stepToControl();
    // Only the type changes and the key stays, so the highlight does not move. HighlightMoved must
    // come all the same, because a procedure that shows details of the record would otherwise keep
    // the old ones.
    findElsewhere("B");
    setText(theirs.DATATYPE, "Numeric");
    ASSERT_EQ(Status::Ok, other->put());
    backend.press(key::Esc);
    const Seen seen = stepToControl();
    EXPECT_EQ(seen.highlighted, std::vector<std::string>{"B"});
    EXPECT_EQ(typeOf(mine), "Numeric");
    EXPECT_EQ(visible(), (std::vector<std::string>{"A", "B Numeric", "C"}));
}

TEST_F(BrowseTest, NothingToListIsReportedOnceAndARecordAddedInAnswerIsShown) {
    start();
    backend.press(key::Esc);
    // The answer runs between two steps, on the same file and buffer that the browse uses. The
    // next step has to look at the file again and find the new record.
    Seen seen = stepToControl([&] {
        // The procedure answers with a form that adds the first record.
        clearRecord(LibraryLayout, buffersOf(mine).record);
        setText(mine.FIELD_TYPE_DEF, "First");
        ASSERT_EQ(Status::Ok, file->add());
    });
    EXPECT_EQ(seen.nothingToList, 1);
    EXPECT_EQ(seen.highlighted, std::vector<std::string>{"First"});
    EXPECT_EQ(visible(), std::vector<std::string>{"First"});

    // An empty list that stays empty is reported once, then the window is used as usual.
    deleteElsewhere("First");
    backend.press(key::Esc);
    // No answer is given this time. The event must not come again and again, or the loop would
    // never get to the waiting Esc.
    seen = stepToControl();
    EXPECT_EQ(seen.nothingToList, 1);
    EXPECT_EQ(w.completed(), exitButton);
    EXPECT_TRUE(visible().empty());
}

// A choice made on a control event is the highlighted record as the file holds it now: none on
// an empty list, none when another station deleted it, and the record afresh otherwise.
TEST_F(BrowseTest, TheHighlightedRecordIsReadAfreshForAChoice) {
    start();
    backend.press(key::Esc);
    stepToControl();
    // No record is highlighted, so there is nothing to read and the answer must be false.
    EXPECT_FALSE(browse.rereadHighlighted()) << "an empty list offers no choice";

    addMany({"A", "B"});
    backend.press(key::Esc);
    // The list was empty at its last step. Stepping again reads the file afresh and highlights the
    // first of the two new records.
    ASSERT_EQ(stepToControl().highlighted, std::vector<std::string>{"A"});
    findElsewhere("A");
    setText(theirs.DATATYPE, "changed");
    ASSERT_EQ(Status::Ok, other->put());
    // No step lies between the change and this call, so the new type can only reach mine through
    // the read made here.
    EXPECT_TRUE(browse.rereadHighlighted());
    EXPECT_EQ(typeOf(mine), "changed");

    deleteElsewhere("A");
    EXPECT_FALSE(browse.rereadHighlighted()) << "deleted meanwhile";
    backend.press(key::Esc);
    stepToControl();
    // The reread alone only told that A was gone; the next step is what takes it off the list.
    EXPECT_EQ(visible(), std::vector<std::string>{"B"});
}

TEST_F(BrowseTest, TypingLocatesByTheKeyInAnyCase) {
    addMany({"Apple", "Apricot", "Banana", "Blueberry", "Cherry", "Date", "Elderberry", "Fig", "Grape",
             "Kiwi", "Lemon", "Mango", "Orange", "Peach", "Plum"});
    struct Case {
        const char* typed;
        std::string highlighted;
        std::string firstVisible;
    };
    // The first page runs from Apple to Cherry. A match on it only moves the highlight; a match
    // further on is put in the first row, as with Fig. Only Plum follows Peach, so there the page
    // is filled upward and starts at Lemon. Letters typed in succession add up: p finds Peach, and
    // pl goes on to Plum.
    const std::vector<Case> cases = {
        {"p", "Peach", "Lemon"},   // off the page: read around it, the page ending at the file's end
        {"pl", "Plum", "Lemon"},
        {"ch", "Cherry", "Apple"},     // already on the page: only the highlight moves
        {"f", "Fig", "Fig"},
        {"Bl", "Blueberry", "Apple"},
        {"h", "Kiwi", "Kiwi"},         // nothing begins with it: the next in key order
        {"z", "Plum", "Lemon"},        // beyond every key: the last record
    };
    for (const Case& c : cases) {
        OwnList own(*file);
        Browse& fresh = own.browse;
        backend.type(c.typed).press(key::Esc);
        for (BrowseEvent e; (e = fresh.step()) != BrowseEvent::ControlEvent;)
            if (e == BrowseEvent::FormatLine) fresh.setLine(nameOf(mine));
        EXPECT_EQ(highlightedRow(), c.highlighted) << c.typed;
        EXPECT_EQ(nameOf(mine), c.highlighted) << c.typed;
        ASSERT_FALSE(visible().empty());
        EXPECT_EQ(visible().front(), c.firstVisible) << c.typed;
    }
}

TEST_F(BrowseTest, AFileThatCannotBeReadIsReportedAndListsNothing) {
    // The file is closed behind the back of the browse, so its first read fails.
    ASSERT_EQ(Status::Ok, file->close());
    start();
    backend.press(key::Enter).press(key::Esc);  // acknowledges the message, then Exit
    const Seen seen = stepToControl();
    EXPECT_EQ(seen.nothingToList, 1);
    EXPECT_EQ(w.completed(), exitButton);
    // The message is looked for in the first wait, as the last one shows the list window after the
    // message was acknowledged.
    const auto& message = backend.waits().front();
    const int row = message.rowOf("The list of LIBRARY could not be read.");
    // Must hold before the next line, which looks for the error text one row further down.
    ASSERT_GT(row, 0);
    EXPECT_NE(message.row(row + 1).find("Error: 37 - "), std::string::npos);
    EXPECT_TRUE(visible().empty());
}

TEST_F(BrowseTest, EndEmptiesTheList) {
    addMany({"A", "B"});
    start();
    backend.press(key::Esc);
    stepToControl();
    // The list control in w was given this browse and still exists afterwards, so an ended browse
    // must be able to answer that it has no rows.
    browse.end();
    EXPECT_EQ(browse.count(), 0);
    EXPECT_FALSE(browse.started());
}

}  // namespace
}  // namespace zeb

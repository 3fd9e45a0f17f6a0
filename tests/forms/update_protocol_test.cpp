// The update protocol as a form configures it: a form without reservation (the library item
// form's way), a form whose key the user types, and the protocol's failure paths.
#include <gtest/gtest.h>

#include "model/files.h"
#include "forms/update_protocol.h"
#include "support/station.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/screen.h"
#include "runtime/text/strings.h"
#include "shell/open_file_guard.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {


// A small form: entries for some fields, the memo, the title line, Commit and Cancel.
struct TestForm {
    // Reads the static fileOf, so that must point at the form's file before construction. Entries
    // take one row each from row 3 and the memo box takes the next row: with two fields they stand
    // on rows 3 and 4, the memo on row 5.
    TestForm(UpdateFormSettings settings, const std::vector<std::pair<const char*, int>>& fields)
        : form(std::move(settings)) {
        RecordFile& file = *fileOf;
        int row = 3;
        for (const auto& [picture, index] : fields) {
            const int n = w.entry(row++, 3, picture, fieldOf(file, index));
            // Zero means no entry has been placed yet, so only the first one is kept; the memo box
            // then closes the range as lastField.
            if (controls.firstField == 0) controls.firstField = n;
        }
        controls.lastField = w.textBox(row, 3, 3, 50, memoOf(file));
        // The title is 30 characters wide, which is why the tests look for texts centred in 30 or
        // for 30 blanks.
        w.displayOnly(1, 2, "@s30", form.titleField());
        // Enter is the key of Commit and Esc that of Abort, so scripts commit or leave from
        // whichever field has the focus.
        controls.commit = w.button(13, 10, " &Commit |", key::Enter);
        controls.cancel = w.button(13, 30, " &Abort ", key::Esc);
    }
    void run() { form.run(w, controls); }

    static inline RecordFile* fileOf = nullptr;
    RecordUpdateForm form;
    Window w{15, 60};
    UpdateFormControls controls;
};

// Plays two stations in one process. The form works through the global dictionary files and
// buffers, while other and otherProject reach the same directory through a driver and buffers of
// their own. What they read is therefore what is in the file, not what the form holds in memory.
class UpdateProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        bindDictionaryFiles(testDriver(dir.path()));
        InitRecordBuffers();
        ui = &useRecordingScreen();
        OpenFileGuard(LibraryFile());
        OpenFileGuard(ProjectFile());
        other.emplace(driver, LibraryLayout);
        otherProject.emplace(driver, ProjectLayout);
        // Shared, because the form uses the same files while these stay open for the whole test.
        ASSERT_EQ((*other)->open(OpenMode::Shared), Status::Ok);
        ASSERT_EQ((*otherProject)->open(OpenMode::Shared), Status::Ok);
    }
    void TearDown() override {
        // The two stations end here, while the directory and the driver they were built on still
        // exist; the members themselves are destroyed only after TearDown.
        other.reset();
        otherProject.reset();
        bindDictionaryFiles(testDriver(dir.path()));
    }

    // Configured as the library item form is: no reservation, no duplicate-key message.
    std::unique_ptr<TestForm> libraryForm(std::size_t snapshotLimit = MemoryList::kUnlimited) {
        UpdateFormSettings s;
        s.file = &LibraryFile();
        s.key = LIB_LIB_KEY;
        // One second keeps the tests short in which a held record makes the commit give up.
        s.commitWaitSeconds = 1;
        s.updateFailureText = "The file: Library could not be updated";
        s.snapshotMemoryLimit = snapshotLimit;
        // Has to come before make_unique: the TestForm constructor takes the file from here, and s
        // is moved from in that call.
        TestForm::fileOf = s.file;
        return std::make_unique<TestForm>(std::move(s), std::vector<std::pair<const char*, int>>{
                                                            {"@s20", LibraryField::FIELD_TYPE_DEF},
                                                            {"@s15", LibraryField::FORMAT}});
    }

    // A form on PROJECT whose number the user types.
    std::unique_ptr<TestForm> numberedForm(std::vector<std::string> duplicateFields,
                                           std::optional<KeyReservation> reservation = {}) {
        UpdateFormSettings s;
        s.file = &ProjectFile();
        s.key = PRO_PROJECT_KEY;
        s.commitWaitSeconds = 1;
        s.reserveWaitSeconds = 1;
        s.updateFailureText = "The file: Project could not be updated";
        s.duplicateKeyFields = std::move(duplicateFields);
        // Left empty, the number is the user's to type; when set, its callbacks supply the number.
        s.reservation = std::move(reservation);
        TestForm::fileOf = s.file;
        return std::make_unique<TestForm>(std::move(s), std::vector<std::pair<const char*, int>>{
                                                            {"@n5", ProjectField::PROJECT_NO},
                                                            {"@s40", ProjectField::PROJECT_NAME}});
    }

    void seedLibrary(std::string_view type, std::string_view memo = "") {
        // Two writes: the record is added first, then its memo is put on that same record, which
        // is still the current one of the other station.
        addLibrary(*other, type, "Date");
        setText(other->buf.TEXT, memo);
        ASSERT_EQ((*other)->put(), Status::Ok);
    }
    // The library record in the buffers, as a list leaves it.
    void loadLibrary(std::string_view type) {
        // The form edits the record it finds in the global buffers, so a test of a change or a
        // delete calls this before run().
        setText(LIB.FIELD_TYPE_DEF, type);
        ASSERT_EQ(LibraryFile().getByKey(LIB_LIB_KEY), Status::Ok);
    }
    // Lists the types in key order as the file has them now. It moves the other station's position
    // and overwrites its buffer, so a test must not count on either afterwards. Any status but Ok
    // ends the list.
    std::vector<std::string> libraryTypes() {
        std::vector<std::string> out;
        (*other)->set(LIB_LIB_KEY);
        while ((*other)->next() == Status::Ok) out.push_back(trimmed(text(other->buf.FIELD_TYPE_DEF)));
        return out;
    }
    std::vector<double> projectNumbers() {
        std::vector<double> out;
        (*otherProject)->set(PRO_PROJECT_KEY);
        while ((*otherProject)->next() == Status::Ok) out.push_back(otherProject->buf.PROJECT_NO);
        return out;
    }
    // Whether the other station can hold the record of that type right now.
    Status otherHolds(std::string_view type) {
        setText(other->buf.FIELD_TYPE_DEF, type);
        if (const Status s = (*other)->getByKey(LIB_LIB_KEY); s != Status::Ok) return s;
        // The position is saved so that, after the reset, next() meets this very record again,
        // this time with the hold asked for.
        const std::string at = (*other)->position();
        (*other)->reset(LIB_LIB_KEY, at);
        (*other)->hold(0);
        // This read's status is the answer: RecordHeld while the form has the record, Ok when it
        // is free. The release that follows keeps the probe from leaving a hold behind, and on Ok
        // the buffer has the record's stored values.
        const Status s = (*other)->next();
        (*other)->release();
        return s;
    }

    TempDir dir;
    // Declared after dir, whose path it needs, and before the stations, which are built on it.
    TestDriver driver{dir.path()};
    RecordingBackend* ui = nullptr;
    std::optional<LibraryStation> other;
    std::optional<ProjectStation> otherProject;
};

TEST_F(UpdateProtocol, WithoutReservationAnAddWritesNothingUntilCommit) {
    auto form = libraryForm();
    // The last key tells the form what is asked of it: Insert adds, Enter changes, Delete deletes,
    // and another key only shows the record.
    screen().setLastKey(key::Insert);
    // Steps are only queued here; run() plays them. The checks in then() therefore see the file
    // while the form is open.
    ui->then([&] {
          EXPECT_TRUE(ui->showed(centre("Record will be added", 30)));
          EXPECT_TRUE(libraryTypes().empty());
      })
        .type("Money")
        .press(key::Enter);
    form->run();
    EXPECT_EQ(libraryTypes(), (std::vector<std::string>{"Money"}));

    // The second half cancels instead: after Esc the file still has just the record of the first
    // half.
    auto cancelled = libraryForm();
    screen().setLastKey(key::Insert);
    ui->type("Never").press(key::Esc);
    cancelled->run();
    EXPECT_EQ(libraryTypes(), (std::vector<std::string>{"Money"}));
}

TEST_F(UpdateProtocol, DuplicateKeyNamesTheKeyFieldsAndReturnsToEditing) {
    ASSERT_EQ(addProject(*otherProject, 1, "Alpha"), Status::Ok);
    auto form = numberedForm({"[ ", " Pro:Project_no ", " ]"});
    screen().setLastKey(key::Insert);
    ui->type("1")
        .press(key::Tab).type("Second")
        .press(key::Enter)
        .then([&] {
            EXPECT_TRUE(ui->showed("This record creates a duplicate key entry"));
            EXPECT_TRUE(ui->showed("The unique key field(s) are listed below:"));
            // The three pieces passed above have blanks on both sides of each joint, yet the line
            // is expected with a single blank there.
            EXPECT_TRUE(ui->showed(centre("[ Pro:Project_no ]", 45)));
        })
        .press(key::Enter)  // OK
        .retype("2", 5)
        .press(key::Enter);
    form->run();
    EXPECT_EQ(projectNumbers(), (std::vector<double>{1, 2}));
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(UpdateProtocol, FailedWriteReportsTheRequestAndLeavesOnlyCancel) {
    ASSERT_EQ(addProject(*otherProject, 1, "Alpha"), Status::Ok);
    auto form = numberedForm({});  // a duplicate is then an ordinary failed write
    screen().setLastKey(key::Insert);
    ui->type("1")
        .press(key::Enter)
        .then([&] {
            EXPECT_TRUE(ui->showed("Error attempting to ADD Record"));
            EXPECT_TRUE(ui->showed("The file: Project could not be updated"));
            EXPECT_TRUE(ui->showed("Code:40: Creates duplicate key"));
        })
        .press(key::Enter)  // OK
        .then([&] {
            // A failed write can't be tried again from this form: Commit and the fields are off,
            // and Esc is the one way out the script takes.
            EXPECT_FALSE(form->w.isEnabled(form->controls.commit));
            EXPECT_FALSE(form->w.isEnabled(form->controls.firstField));
            EXPECT_TRUE(form->w.isEnabled(form->controls.cancel));
        })
        .press(key::Esc);
    form->run();
    EXPECT_EQ(projectNumbers(), (std::vector<double>{1}));
}

TEST_F(UpdateProtocol, ReservationTakesTheNextValueWhenAnotherStationHasTheFirst) {
    ASSERT_EQ(addProject(*otherProject, 1, "Taken meanwhile"), Status::Ok);
    // The callbacks hold references to these locals, so they are declared before the form and
    // outlive it. Number 1 is already in the file and is refused, then 2 is accepted; a third
    // request would make at() throw.
    std::vector<double> proposals{1, 2};
    std::size_t asked = 0;
    double value = 0;
    auto form = numberedForm({"[ ", " Pro:Project_no ", " ]"},
                             KeyReservation{[&] {
                                                value = proposals.at(asked++);
                                                return true;
                                            },
                                            [&] { PRO.PROJECT_NO = value; }});
    clearBuffers(ProjectFile());
    screen().setLastKey(key::Insert);
    // Both numbers are in the file before anything is typed: the reservation writes its record as
    // the form opens, and the commit later fills in the name.
    ui->then([&] { EXPECT_EQ(projectNumbers(), (std::vector<double>{1, 2})); })
        .press(key::Tab).type("Mine")
        .press(key::Enter);
    form->run();
    EXPECT_EQ(asked, 2u);
    (*otherProject)->set(PRO_PROJECT_KEY);
    (*otherProject)->next();
    // The first next() passed project 1, so this one reads the reserved project 2.
    ASSERT_EQ((*otherProject)->next(), Status::Ok);
    EXPECT_EQ(trimmed(text(otherProject->buf.PROJECT_NAME)), "Mine");
}

TEST_F(UpdateProtocol, ReservationThatCannotWorkOutAKeyNeverOpensTheForm) {
    // The first callback reports that no key could be found, which ends run() before a record is
    // added.
    auto form = numberedForm({}, KeyReservation{[] { return false; }, [] {}});
    screen().setLastKey(key::Insert);
    form->run();  // no script: the form must not wait for the user
    EXPECT_TRUE(projectNumbers().empty());
}

TEST_F(UpdateProtocol, CancelAfterAConflictEndsTheHoldTakenAtCommit) {
    seedLibrary("Money");
    loadLibrary("Money");
    auto form = libraryForm();
    screen().setLastKey(key::Enter);
    // The change has to come after the form has opened and taken its copy of the record; made
    // earlier, it would be part of that copy and there would be no conflict.
    ui->then([&] {
          setText(other->buf.FIELD_TYPE_DEF, "Money");
          (*other)->getByKey(LIB_LIB_KEY);
          setText(other->buf.FORMAT, "@n10.2");
          ASSERT_EQ((*other)->put(), Status::Ok);
      })
        .press(key::Tab).type("mine")
        .press(key::Enter)
        .then([&] {
            EXPECT_TRUE(ui->showed("The Record was changed by another station"));
            EXPECT_EQ(otherHolds("Money"), Status::RecordHeld);  // the commit's hold is in force
        })
        .press(key::Enter)
        .press(key::Esc);
    form->run();
    EXPECT_EQ(otherHolds("Money"), Status::Ok);
    // The buffer was filled by otherHolds on the line above. It shows the other station's format,
    // so the cancelled "mine" was not written.
    EXPECT_EQ(trimmed(text(other->buf.FORMAT)), "@n10.2");
}

TEST_F(UpdateProtocol, DeleteOfAHeldRecordIsReportedAndRetried) {
    seedLibrary("Money");
    // A second record shows that the delete takes only the one asked for.
    seedLibrary("Text");
    loadLibrary("Money");
    setText(other->buf.FIELD_TYPE_DEF, "Money");
    ASSERT_EQ((*other)->getByKey(LIB_LIB_KEY), Status::Ok);
    // Held before the form runs, so the first OK meets the hold. The script lets it go while the
    // message is up, and the second commit succeeds.
    ASSERT_EQ((*other)->hold(0), Status::Ok);
    auto form = libraryForm();
    screen().setLastKey(key::Delete);
    ui->press(key::Enter)
        .then([&] {
            EXPECT_TRUE(ui->showed("The Record is locked by another workstation"));
            EXPECT_TRUE(ui->showed("when you return to the entry FORM choose OK"));
            (*other)->release();
        })
        .press(key::Enter)   // OK
        .press(key::Enter);  // Commit again
    form->run();
    EXPECT_EQ(libraryTypes(), (std::vector<std::string>{"Text"}));
}

// The snapshot list may take room for `entries` (saved record, memo copy) pairs.
struct MemoryCase {
    // Becomes the last part of the test's name, so it may have only letters, digits and
    // underscores.
    const char* what;
    std::size_t entries;
    bool typesAndCommits;  // the form opens with its fields usable
};

class SnapshotMemory : public UpdateProtocol, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(SnapshotMemory, RunningOutShowsTheMessageAndLeavesOnlyCancel) {
    const MemoryCase c = GetParam();
    seedLibrary("Money");
    loadLibrary("Money");
    // One pair is a whole record plus a whole memo. Room for one is too little to open the form;
    // room for two lets it open, and the commit then runs out when it needs a third.
    auto form = libraryForm(c.entries * (LibraryLayout.recordSize + LibraryLayout.memo.size));
    screen().setLastKey(key::Enter);
    // Typing makes the record differ and Enter commits it, which brings on the later failure. In
    // the other case the message is already there when the script starts.
    if (c.typesAndCommits) ui->type("Changed").press(key::Enter);
    ui->then([&] {
          EXPECT_TRUE(ui->showed("Not Enough Memory to proceed"));
          EXPECT_TRUE(ui->showed("with this operation . . . ."));
      })
        .press(key::Enter)  // OK
        .then([&] {
            EXPECT_FALSE(form->w.isEnabled(form->controls.commit));
            EXPECT_TRUE(form->w.isEnabled(form->controls.cancel));
        })
        .press(key::Esc);
    form->run();
    // The type is unchanged, so neither failure let "Changed" reach the file.
    EXPECT_EQ(libraryTypes(), (std::vector<std::string>{"Money"}));
}

INSTANTIATE_TEST_SUITE_P(Limits, SnapshotMemory,
                         ::testing::Values(MemoryCase{"NoRoomForTheBaseline", 1, false},
                                           MemoryCase{"NoRoomForTheAttempt", 2, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(UpdateProtocol, AnyOtherLastKeyOnlyShowsTheRecord) {
    seedLibrary("Money");
    loadLibrary("Money");
    auto form = libraryForm();
    screen().setLastKey(key::F10);
    ui->then([&] {
          // The form is centred: its title line starts at screen row 6, column 12.
          EXPECT_EQ(ui->bytesAt(6, 12, 30), std::string(30, ' '));
          // The 15 by 60 window is shifted by 5 rows and 10 columns on the screen: the title at 1,
          // 2 appears at 6, 12, and the first entry at 3, 3 appears at 8, 13.
          EXPECT_EQ(ui->bytesAt(8, 13, 5), "Money");
          EXPECT_FALSE(form->w.isEnabled(form->controls.commit));
          EXPECT_FALSE(form->w.isEnabled(form->controls.firstField));
      })
        .press(key::Esc);
    form->run();
    EXPECT_EQ(libraryTypes(), (std::vector<std::string>{"Money"}));
}

}  // namespace
}  // namespace zeb::test

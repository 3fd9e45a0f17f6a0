// Two stations on the same PROJECT file: this process runs the project form, a forked child
// is the other station. Pipes between the two order their steps. The conflicts the project form
// shares with the library item form are in tests/forms/update_protocol_stations_test.cpp.
#include <gtest/gtest.h>

#include "support/project_files.h"
#include "projects/update_project.h"
#include "runtime/screen/screen.h"

namespace zeb::test {
namespace {

// Checks what the project form does when another process reads, writes, holds or deletes the same
// records. The parent's part of the exchange mostly sits in then() blocks of its screen script, so
// the other station acts at a known moment, such as after the form has opened and before it
// commits. Each message sent must be matched by one wait on the other side, or the steps drift
// apart. The child's result comes back through wait(), where 0 means success. The limit on each
// wait, in milliseconds, turns a lost message into a failure instead of a hang.
constexpr int kWaitMs = 10000;

class TwoStations : public ProjectFiles {
protected:
    // The other station, working on the files through its own record file.
    std::unique_ptr<Child> otherStation(std::function<bool(Child&, ProjectStation&)> body) {
        // The body should report to the parent even when a file call fails; the parent then goes
        // on at once and sees the failure in wait().
        auto child = stationInChild<ProjectStation>(dir.path(), ProjectLayout, std::move(body));
        EXPECT_TRUE(child->started());
        return child;
    }

    // The other station, running the project form itself with its own screen script.
    std::unique_ptr<Child> otherForm(KeyCode request, double number,
                                     std::function<void(Child&, RecordingBackend&)> script) {
        // Copied, as are the other captures, so the child does not depend on the fixture.
        const std::filesystem::path where = dir.path();
        // The exit code tells which step failed: 4 no start signal, 3 project not found, 2 the
        // form wanted more keys than the script holds, 5 an unexpected message.
        auto child = std::make_unique<Child>([where, request, number, script](Child& c) {
            // The child sets up its own driver, record buffers and screen before touching a file,
            // so that it acts as a separate station.
            bindDictionaryFiles(testDriver(where));
            InitRecordBuffers();
            RecordingBackend& ui = useRecordingScreen();
            // Nothing is read before the parent's signal, so the parent decides which state of the
            // project this station starts from.
            if (!c.heardFromParent(kWaitMs)) return 4;
            OpenFileGuard(ProjectFile());
            // A change or delete works on the project already in the buffer, so it is read first;
            // an add starts from empty buffers.
            if (request != key::Insert) {
                PRO.PROJECT_NO = number;
                if (ProjectFile().getByKey(PRO_PROJECT_KEY) != Status::Ok) return 3;
            } else {
                clearBuffers(ProjectFile());
            }
            screen().setLastKey(request);
            script(c, ui);
            try {
                UpdateProject();
            } catch (const ScriptExhausted&) {
                return 2;
            }
            // This station commits first and without a conflict: it must see no message.
            if (ui.showed("Ok")) return 5;
            // Sent after UpdateProject has returned, so the parent can rely on the commit being
            // done.
            c.tellParent();
            return 0;
        });
        EXPECT_TRUE(child->started());
        return child;
    }

    // The form takes its task from the last key: Enter stands for a change of the project just
    // loaded.
    void change(double number) {
        loadProject(number);
        screen().setLastKey(key::Enter);
    }
};

// What the other station writes to the project between this station's Delete and its OK.
struct OtherWriteBeforeDelete {
    const char* what;
    const char* name;  // the other station's project name
    const char* memo;  // its comments
    // Whether the write differs from what this station has on its screen.
    bool conflict;
    bool confirmAgain;  // after seeing a conflict: OK again, or Cancel
};

class OtherStationWritesBeforeDelete : public TwoStations,
                                       public ::testing::WithParamInterface<OtherWriteBeforeDelete> {};

// A delete confirmed on an outdated view would lose the other station's change unseen: it is
// shown first, and only a second OK deletes; Cancel keeps the change.
TEST_P(OtherStationWritesBeforeDelete, AChangedProjectIsShownAndDeletedOnlyOnASecondOk) {
    const OtherWriteBeforeDelete w = GetParam();
    {
        // The block closes this record file before the child is forked, since an open SQLite
        // connection must not be carried into another process.
        auto s = station();
        ASSERT_EQ(addProject(*s, 1, "Alpha", "old comment"), Status::Ok);
        ASSERT_EQ(addProject(*s, 2, "Beta"), Status::Ok);
        (*s)->close();
    }
    auto other = otherStation([w](Child& c, ProjectStation& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        s.buf.PROJECT_NO = 1;
        if (s->getByKey(PRO_PROJECT_KEY) != Status::Ok) return false;
        setText(s.buf.PROJECT_NAME, w.name);
        setText(s.buf.PROJECT_TEXT, w.memo);
        // Written even when the values are the same, which is the case that must not count as a
        // conflict.
        const bool written = s->put() == Status::Ok;
        c.tellParent();
        return written;
    });
    loadProject(1);
    screen().setLastKey(key::Delete);
    ui->then([&] {
        other->tellChild();
        ASSERT_TRUE(other->heardFromChild(kWaitMs));
    });
    if (w.conflict) {
        ui->press(key::Enter)  // OK on the outdated view
            .then([&] {
                EXPECT_TRUE(ui->showed("The Record was changed by another station "));
                EXPECT_TRUE(ui->showed("your screen now reflects the changed data "));
            })
            .press(key::Enter)  // acknowledges the message
            .then([&] {
                // Padded and cut to six columns: "Alpha" becomes "Alpha ", while "B name" fits
                // exactly.
                EXPECT_EQ(ui->bytesAt(7, 36, 6), std::string(w.name).append(6, ' ').substr(0, 6));
                EXPECT_TRUE(ui->showed(w.memo));
            });
    }
    // With a conflict this is the second decision; without one it is the first, and a single OK
    // deletes.
    ui->press(w.confirmAgain ? key::Enter : key::Esc);  // OK or Cancel on what the form shows now
    UpdateProject();

    EXPECT_EQ(other->wait(), 0);
    EXPECT_TRUE(ui->scriptEmpty());
    // Asked after the form has closed, so it covers the whole run: the message must have appeared
    // exactly in the conflict cases.
    EXPECT_EQ(ui->showed("The Record was changed by another station "), w.conflict);
    if (w.confirmAgain) {
        EXPECT_EQ(numbers(), (std::vector<double>{2}));
    } else {
        const auto projects = stored();
        ASSERT_EQ(projects.size(), 2u);
        EXPECT_EQ(projects[0].name, w.name);
        EXPECT_EQ(projects[0].comments, w.memo);
    }
}

// The first two cases change one field each, so a difference in the name or in the comments alone
// must be noticed. The third cancels after seeing the change, and the last rewrites equal values.
INSTANTIATE_TEST_SUITE_P(Writes, OtherStationWritesBeforeDelete,
                         ::testing::Values(
                             OtherWriteBeforeDelete{"NameChanged", "B name", "old comment", true, true},
                             OtherWriteBeforeDelete{"MemoOnly", "Alpha", "new comment by B", true, true},
                             OtherWriteBeforeDelete{"CancelledAfterSeeingIt", "B name", "new comment by B", true, false},
                             OtherWriteBeforeDelete{"ByteIdentical", "Alpha", "old comment", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Steps: A's form reserves 2 and signals; B's form reserves 3 and answers; A commits, then B. B
// gets 3 although A has not committed yet, because the reserved project is already in the file.
TEST_F(TwoStations, SimultaneousAddsGetConsecutiveNumbers) {
    seed({{1, "existing"}});
    auto other = otherForm(key::Insert, 0, [](Child& c, RecordingBackend& ui) {
        ui.then([&c] {
              c.tellParent();  // its project is reserved and its form open
              c.heardFromParent(kWaitMs);
          })
            .type("From B")
            .press(key::Enter);
    });
    clearBuffers(ProjectFile());
    screen().setLastKey(key::Insert);
    ui->then([&] {
          other->tellChild();
          ASSERT_TRUE(other->heardFromChild(kWaitMs));
      })
        .type("From A")
        .press(key::Enter);
    UpdateProject();
    other->tellChild();  // A has committed: B commits now
    // Answers the signal otherForm sends once its form has closed; the earlier wait took the one
    // from B's script.
    ASSERT_TRUE(other->heardFromChild(kWaitMs));

    EXPECT_EQ(other->wait(), 0);
    const auto projects = stored();
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_EQ(projects[1].number, 2);
    EXPECT_EQ(projects[1].name, "From A");
    EXPECT_EQ(projects[2].number, 3);
    EXPECT_EQ(projects[2].name, "From B");
}

// What the other station writes between this station's start of editing and its commit.
struct OtherWrite {
    const char* what;
    const char* memo;     // the other station's comments
    bool conflict;
};

class OtherStationWrites : public TwoStations, public ::testing::WithParamInterface<OtherWrite> {};

// The other station changes the comments while this one edits the milestone. Even in different
// fields that is a conflict, but a rewrite with equal values is not.
TEST_P(OtherStationWrites, OnlyARealChangeIsAConflict) {
    const OtherWrite w = GetParam();
    {
        auto s = station();
        ASSERT_EQ(addProject(*s, 1, "Alpha", "old comment"), Status::Ok);
        (*s)->close();
    }
    auto other = otherStation([w](Child& c, ProjectStation& s) {
        if (!c.heardFromParent(kWaitMs)) return false;
        s.buf.PROJECT_NO = 1;
        if (s->getByKey(PRO_PROJECT_KEY) != Status::Ok) return false;
        setText(s.buf.PROJECT_TEXT, w.memo);
        const bool written = s->put() == Status::Ok;
        c.tellParent();
        return written;
    });
    change(1);
    ui->then([&] {
          other->tellChild();
          ASSERT_TRUE(other->heardFromChild(kWaitMs));
      })
        .press(key::Tab).press(key::Tab).press(key::Tab).type("A milestone")
        .press(key::Enter);
    // The message drops the typed milestone and puts the cursor back on the name, hence the three
    // Tabs and the second typing.
    if (w.conflict) {
        ui->then([&] { EXPECT_TRUE(ui->showed("The Record was changed by another station")); })
            .press(key::Enter)
            .then([&] { EXPECT_TRUE(ui->showed(w.memo)); })  // the text box shows the new comments
            .press(key::Tab).press(key::Tab).press(key::Tab).type("A milestone")
            .press(key::Enter);
    }
    UpdateProject();

    EXPECT_EQ(other->wait(), 0);
    EXPECT_EQ(ui->showed("The Record was changed by another station"), w.conflict);
    const auto projects = stored();
    EXPECT_EQ(projects.at(0).milestone, "A milestone");
    // The other station's comments survive in both cases, as this station never edited them.
    EXPECT_EQ(projects.at(0).comments, w.memo);
}

INSTANTIATE_TEST_SUITE_P(Writes, OtherStationWrites,
                         ::testing::Values(OtherWrite{"MemoOnly", "new comment by B", true},
                                           OtherWrite{"ByteIdentical", "old comment", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace zeb::test

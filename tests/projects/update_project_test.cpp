// The project form on one station: numbering, add, change, delete and cancel.
#include <gtest/gtest.h>

#include "support/project_files.h"
#include "projects/update_project.h"
#include "runtime/screen/screen.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

// The form is 21 x 76, centred: its top left cell is screen row 3, column 3.
constexpr int kTop = 3, kLeft = 3;
std::string titleShown(RecordingBackend& ui) { return ui.bytesAt(kTop + 1, kLeft + 23, 30); }

class ProjectForm : public ProjectFiles {
protected:
    void request(KeyCode code) { screen().setLastKey(code); }
    void add() {
        clearBuffers(ProjectFile());
        request(key::Insert);
    }
};

TEST_F(ProjectForm, FirstProjectOfAnEmptyFileGetsNumberOneAndTheTypedValues) {
    add();
    ui->then([&] {
          EXPECT_EQ(titleShown(*ui), centre("Record will be added", 30));
          EXPECT_EQ(ui->bytesAt(kTop + 4, kLeft + 13, 5), "    1");
          // The frame: a row of full blocks carrying the title in blue on grey.
          EXPECT_EQ(ui->bytesAt(kTop, kLeft + 28, 20), "Project Entry Screen");
          EXPECT_EQ(ui->cell(kTop, kLeft + 28).attr, 0x71);
          EXPECT_EQ(ui->cell(kTop, kLeft).ch, 0xDB);
          EXPECT_EQ(ui->cell(kTop + 20, kLeft + 1).ch, 0xDC);
          EXPECT_EQ(ui->bytesAt(kTop + 4, kLeft + 2, 11), "Project no:");
          EXPECT_EQ(ui->bytesAt(kTop + 18, kLeft + 21, 11), "  Commit   ");
      })
        .type("Alpha")
        .press(key::Tab).type("03/15/2024")
        .press(key::Tab).type("12/31/2024")
        .press(key::Tab).type("Design")
        .press(key::Tab).type("First comment")
        .press(key::Tab).press(key::Enter);
    UpdateProject();

    const auto projects = stored();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].number, 1);
    EXPECT_EQ(projects[0].name, "Alpha");
    EXPECT_EQ(projects[0].started, day(2024, 3, 15));
    EXPECT_EQ(projects[0].completed, day(2024, 12, 31));
    EXPECT_EQ(projects[0].milestone, "Design");
    EXPECT_EQ(projects[0].comments, "First comment");
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(ProjectForm, NumbersFollowTheHighestAndAreNeverReusedBelowIt) {
    seed({{1, "a"}, {2, "b"}, {4, "d"}, {5, "e"}});  // 3 was deleted long ago
    add();
    ui->type("New").press(key::Enter);
    UpdateProject();
    EXPECT_EQ(numbers(), (std::vector<double>{1, 2, 4, 5, 6}));
}

TEST_F(ProjectForm, CancellingAnAddRemovesTheReservedProjectAndFreesItsNumber) {
    seed({{1, "a"}});
    add();
    ui->then([&] {
          // Reserved at once: another station sees the blank project 2 already.
          EXPECT_EQ(numbers(), (std::vector<double>{1, 2}));
      })
        .type("Not wanted")
        .press(key::Esc);
    UpdateProject();
    EXPECT_EQ(numbers(), (std::vector<double>{1}));

    add();
    ui->type("Wanted").press(key::Enter);
    UpdateProject();
    const auto projects = stored();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].number, 2);
    EXPECT_EQ(projects[1].name, "Wanted");
}

TEST_F(ProjectForm, ChangeWritesTheEditedFieldsAndKeepsTheNumber) {
    seed({{1, "Alpha"}, {2, "Beta"}});
    loadProject(2);
    request(key::Enter);
    ui->then([&] { EXPECT_EQ(titleShown(*ui), centre("Record will be changed", 30)); })
        .retype("Beta two")
        .press(key::Tab).press(key::Tab).press(key::Tab).type("Build")
        .press(key::Enter);
    UpdateProject();
    const auto projects = stored();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].number, 2);
    EXPECT_EQ(projects[1].name, "Beta two");
    EXPECT_EQ(projects[1].milestone, "Build");
    EXPECT_EQ(projects[0].name, "Alpha");
}

TEST_F(ProjectForm, TheCommitKeyCommitsFromInsideTheComments) {
    seed({{1, "Alpha"}});
    loadProject(1);
    request(key::Enter);
    ui->then([&] { EXPECT_EQ(ui->bytesAt(kTop + 18, kLeft + 32, 2), "F2"); })
        .press(key::Tab).press(key::Tab).press(key::Tab).press(key::Tab)
        .type("line one").press(key::Enter).type("line two")  // Enter stays in the text box
        .press(kCommitKey);
    UpdateProject();
    EXPECT_EQ(stored()[0].comments, "line one\r\nline two");
    EXPECT_TRUE(ui->scriptEmpty());
}

// A name another tool stored with characters the screen's code page lacks survives a change of
// another field byte for byte.
TEST_F(ProjectForm, ChangingTheMilestoneKeepsANameStoredWithCharactersOutsideTheCodePage) {
    ZEB_SQLITE_ONLY("writes the name into the SQLite file");
    const std::string name = "\xC3\x98resund \xE2\x80\x93 \xE2\x82\xAC";  // Øresund – €
    seed({{1, "Alpha"}});
    ASSERT_EQ(SQLITE_OK, RawDb{dir / "PROJECT.db"}.exec("UPDATE PROJECT SET PROJECT_NAME = '" + name + "'"));
    loadProject(1);
    request(key::Enter);
    ui->press(key::Tab).press(key::Tab).press(key::Tab).type("Build").press(key::Enter);
    UpdateProject();
    EXPECT_EQ(stored().at(0).milestone, "Build");
    EXPECT_EQ(RawDb{dir / "PROJECT.db"}.scalar("SELECT PROJECT_NAME FROM PROJECT"), name);
    EXPECT_TRUE(ui->scriptEmpty());
}

TEST_F(ProjectForm, CancelledChangeLeavesTheProjectAsItWas) {
    seed({{1, "Alpha"}});
    loadProject(1);
    request(key::Enter);
    ui->retype("Changed").press(key::Esc);
    UpdateProject();
    EXPECT_EQ(stored()[0].name, "Alpha");
}

TEST_F(ProjectForm, DeleteAsksForConfirmationWithOnlyCommitAndCancelAvailable) {
    seed({{1, "Alpha"}, {2, "Beta"}, {3, "Gamma"}});
    loadProject(2);
    request(key::Delete);
    ui->then([&] {
          EXPECT_EQ(titleShown(*ui), centre("Select OK to delete", 30));
          // Typing reaches no field: the name stays as it is.
          EXPECT_EQ(ui->bytesAt(kTop + 4, kLeft + 33, 4), "Beta");
      })
        .type("xyz")
        .press(key::Enter);
    UpdateProject();
    EXPECT_EQ(numbers(), (std::vector<double>{1, 3}));
    EXPECT_EQ(stored()[1].name, "Gamma");
}

TEST_F(ProjectForm, DeleteCancelledKeepsTheProject) {
    seed({{1, "Alpha"}});
    loadProject(1);
    request(key::Delete);
    ui->press(key::Esc);
    UpdateProject();
    EXPECT_EQ(numbers(), (std::vector<double>{1}));
}

// A project another tool stored under a record id this program never gives out: the form
// reports it at commit and writes neither it nor the project it used to take instead.
TEST_F(ProjectForm, AProjectWithAForeignRecordIdIsReportedAndNoProjectChanges) {
    ZEB_SQLITE_ONLY("writes the record id into the SQLite file");
    for (const char* id : {"0", "-1"}) {
        SCOPED_TRACE(id);
        seed({{1, "Alpha"}});
        {
            RawDb raw{dir / "PROJECT.db"};
            ASSERT_EQ(SQLITE_OK, raw.exec(std::string("INSERT INTO PROJECT (RECORD_ID, PROJECT_NO, PROJECT_NAME) "
                                                      "VALUES (") + id + ", 7, 'Foreign')"));
        }
        for (const KeyCode request : {key::Enter, key::Delete}) {
            loadProject(7);
            screen().setLastKey(request);
            if (request == key::Enter) ui->retype("Changed");
            ui->press(key::Enter)  // Commit
                .then([&] { EXPECT_TRUE(ui->showed("cannot be held or written")); })
                .press(key::Enter);  // acknowledges the report
            // A change leaves only Cancel; a delete tells that it cannot go on and closes.
            ui->press(request == key::Enter ? key::Esc : key::Enter);
            UpdateProject();
            EXPECT_TRUE(ui->scriptEmpty());
        }
        const auto projects = stored();
        ASSERT_EQ(projects.size(), 2u);
        EXPECT_EQ(projects[0].name, "Alpha");
        EXPECT_EQ(projects[1].name, "Foreign");
        bindDictionaryFiles(std::make_unique<SqliteDriver>(dir.path()));  // closes the file
        std::filesystem::remove(dir / "PROJECT.db");
    }
}

TEST_F(ProjectForm, TheTitleOfAnAddStaysWhileTheReservedProjectIsEdited) {
    add();
    ui->type("Alpha")
        .press(key::Tab)
        .then([&] { EXPECT_EQ(titleShown(*ui), centre("Record will be added", 30)); })
        .press(key::Enter);
    UpdateProject();
    EXPECT_EQ(stored().at(0).name, "Alpha");
}

}  // namespace
}  // namespace zeb::test

// Two stations on the same dictionary: this process runs the structure form, a forked child
// (or a raw connection) is the other station. Pipes order their steps.
#include <gtest/gtest.h>

#include "keys/update_keys.h"
#include "runtime/records/postgres_connection.h"
#include "runtime/screen/screen.h"
#include "support/dictionary_files.h"
#include "support/form_in_child.h"
#include "structures/update_structures.h"
#include "support/earlier_session.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

constexpr int kWaitMs = 20000;
// Cancel shares its hot letter with Add and its key with Exit: the user clicks it.
constexpr int kCancelRow = 24, kCancelCol = 63;

class StructureStations : public DictionaryFiles {
protected:
    void SetUp() override {
        DictionaryFiles::SetUp();
        seed({{1, "Payroll"}});
        seedStructures({{1, "Employee", "", "Table", 1, ""}});
    }

    // Another station that holds project 1 until told to let go, then ends.
    std::unique_ptr<Child> holdingProject() {
        const std::filesystem::path where = dir.path();
        auto child = std::make_unique<Child>([where](Child& c) {
            bindDictionaryFiles(testDriver(where));
            RecordFile& file = ProjectFile();
            if (file.open(OpenMode::Shared) != Status::Ok) return 3;
            clearBuffers(file);
            PRO.PROJECT_NO = 1;
            if (file.getByKey(PRO_PROJECT_KEY) != Status::Ok || file.hold(0) != Status::Ok) return 4;
            c.tellParent();
            c.heardFromParent(kWaitMs);
            return 0;
        });
        EXPECT_TRUE(child->started());
        EXPECT_TRUE(child->heardFromChild(kWaitMs));
        return child;
    }
};

TEST_F(StructureStations, ASecondStationIsToldTheProjectIsBeingUpdated) {
    auto other = holdingProject();
    loadProject(1);
    ui->then([&] {
          EXPECT_TRUE(ui->showed("This Project Entry is being updated"));
          EXPECT_TRUE(ui->showed("by another user.    Try again later. "));
          EXPECT_FALSE(ui->showed("Update Child Structures of Parent Project"));
      })
        .press(key::Enter);  // Ok; the window is never shown
    UpdateStructures();
    other->tellChild();
    EXPECT_EQ(other->wait(), 0);
}

// On a server, a session of this very station that the program lost (its network went and came
// back) may still hold the project until the server ends it: the user is told it is their own
// earlier connection, not another user.
TEST_F(StructureStations, AProjectHeldByThisStationsLostSessionIsToldAsItsOwn) {
    if (!onPostgres()) GTEST_SKIP() << "PostgreSQL only: SQLite's holds end with the station's process";
    HoldingSession lost(getenv("ZEB_TEST_PG"), stationName(), testSchema(dir.path()) + ".project", "project_no = 1");
    ASSERT_EQ("", lost.why());
    loadProject(1);
    ui->then([&] {
          EXPECT_TRUE(ui->showed("This entry is held by this station's own"));
          EXPECT_TRUE(ui->showed("earlier connection, which the server ends"));
          EXPECT_FALSE(ui->showed("by another user."));
          EXPECT_FALSE(ui->showed("Update Child Structures of Parent Project"));
      })
        .press(key::Enter);
    UpdateStructures();
}

TEST_F(StructureStations, AStationKilledWhileHoldingTheProjectFreesItAtOnce) {
    auto other = holdingProject();
    other->kill();
    loadProject(1);
    ui->then([&] {
        EXPECT_FALSE(ui->showed("This Project Entry is being updated"));
        EXPECT_TRUE(ui->showed("Update Child Structures of Parent Project"));
    });
    ui->click(kCancelRow, kCancelCol);
    UpdateStructures();
}

// The key form holds the structure record, so the structure form's commit cannot rewrite that
// structure meanwhile; once the key form is closed, Commit writes.
TEST_F(StructureStations, TheKeyFormOfAStructureStopsItsRewriteUntilItCloses) {
    const std::filesystem::path where = dir.path();
    // Escape is the key form's Cancel.
    auto keyForm = formInChild(where, 1, "Employee", UpdateKeys, "Scrolling Selections", key::Esc, kWaitMs);
    ASSERT_TRUE(keyForm->heardFromChild(kWaitMs));

    const auto before = structures();
    loadProject(1);
    ui->press(key::alt('u'))
        .press(key::Tab).press(key::Tab).type("Staff").press(key::Enter)  // a new description
        .press(kCommitKey)
        .then([&] {
            EXPECT_TRUE(ui->showed("Unable to save your changes at this time."));
            EXPECT_EQ(structures(), before);
            keyForm->tellChild();
            EXPECT_EQ(keyForm->wait(), 0);
        })
        .press(key::Enter)  // Ok
        .press(kCommitKey);
    UpdateStructures();
    ASSERT_EQ(structures().size(), 1u);
    EXPECT_EQ(structures()[0].description, "Staff");
}

TEST_F(StructureStations, ATransactionHeldElsewhereIsReportedAndCommitCanBePressedAgain) {
    auto other = openStation<StructureStation>(StructureLayout);  // another station's transaction
    loadProject(1);
    ui->press(key::Insert).type("Payslip").press(key::Enter)
        .then([&] { ASSERT_EQ((*other)->beginTransaction(0), Status::Ok); })
        .press(kCommitKey)
        .then([&] {
            EXPECT_TRUE(ui->showed("Another user may be saving a transaction."));
            EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "Employee"}}));
            (*other)->rollback();
        })
        .press(key::Enter)  // Ok
        .press(kCommitKey);
    UpdateStructures();
    EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "Employee"}, {1, "Payslip"}}));
}

}  // namespace
}  // namespace zeb::test

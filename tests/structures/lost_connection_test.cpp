// The structures form when the connection to the server is lost while a list is edited: the
// project's hold is taken again, and where another station changed the list meanwhile Commit
// tells so and writes nothing; where nothing changed, Commit writes after one "try again".
// On the server only (the SQLite run skips).
#include <gtest/gtest.h>

#include "runtime/screen/screen.h"
#include "support/dictionary_files.h"
#include "structures/update_structures.h"

namespace zeb::test {
namespace {

// Cancel shares its hot letter with Add and its key with Exit: the user clicks it.
constexpr int kCancelRow = 24, kCancelCol = 63;

class LostConnectionList : public DictionaryFiles {
protected:
    void SetUp() override {
        if (!onPostgres()) GTEST_SKIP() << "a lost connection needs a server";
        DictionaryFiles::SetUp();
        seed({{1, "Payroll"}});
        seedStructures({{1, "Alpha", "", "Table", 1, ""}, {1, "Beta", "", "Table", 1, ""}});
    }

    // Another station, while this one's hold is away: holds project 1 and adds a structure.
    void anotherStationAdds(std::string_view name) {
        auto project = station();
        project->clear();
        project->buf.PROJECT_NO = 1;
        ASSERT_EQ((*project)->getByKey(PRO_PROJECT_KEY), Status::Ok) << errorText();
        ASSERT_EQ((*project)->hold(0), Status::Ok) << "the hold went with the connection";
        seedStructures({{1, std::string(name), "", "Table", 1, ""}});
        (*project)->release();
    }
};

TEST_F(LostConnectionList, ACommitAfterAnotherStationChangedTheListMeanwhileWritesNothing) {
    loadProject(1);
    ui->press(key::Delete)  // Alpha off the list
        .then([&] {
            ASSERT_TRUE(endTestSessions(dir.path()));
            anotherStationAdds("BNEW");
        })
        .press(kCommitKey)
        .then([&] { EXPECT_TRUE(ui->showed("Unable to save your changes at this time.")); })
        .press(key::Enter)  // Ok
        .press(kCommitKey)
        .then([&] {
            EXPECT_TRUE(ui->showed("The connection to the server was lost;"));
            EXPECT_TRUE(ui->showed("another station changed this list meanwhile."));
        })
        .press(key::Enter)  // Ok
        .press(kCommitKey)  // only Cancel is left
        .click(kCancelRow, kCancelCol);
    UpdateStructures();
    EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "Alpha"}, {1, "BNEW"}, {1, "Beta"}}));
}

TEST_F(LostConnectionList, ACommitAfterALossNobodyUsedWritesAfterOneTryAgain) {
    loadProject(1);
    ui->press(key::Delete)
        .then([&] { ASSERT_TRUE(endTestSessions(dir.path())); })
        .press(kCommitKey)
        .then([&] { EXPECT_TRUE(ui->showed("Unable to save your changes at this time.")); })
        .press(key::Enter)  // Ok
        .press(kCommitKey);
    UpdateStructures();
    EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "Beta"}}));
}

}  // namespace
}  // namespace zeb::test

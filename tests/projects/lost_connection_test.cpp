// The project form when the connection to the server is lost under it: the failed write is
// reported as any other, and Cancel removes only the project the form reserved. On the server
// only (the SQLite run skips).
#include <gtest/gtest.h>

#include "support/project_files.h"
#include "projects/update_project.h"
#include "runtime/screen/screen.h"

namespace zeb::test {
namespace {

class LostConnectionForm : public ProjectFiles {
protected:
    void SetUp() override {
        if (!onPostgres()) GTEST_SKIP() << "a lost connection needs a server";
        ProjectFiles::SetUp();
    }
};

TEST_F(LostConnectionForm, CancelAfterTheLostCommitOfAnAddRemovesOnlyTheReservedProject) {
    seed({{1, "a"}, {2, "b"}, {3, "c"}});
    clearBuffers(ProjectFile());
    screen().setLastKey(key::Insert);
    ui->then([&] {
          ASSERT_EQ(numbers(), (std::vector<double>{1, 2, 3, 4}));  // 4 reserved
          ASSERT_TRUE(endTestSessions(dir.path()));
      })
        .type("Lost")
        .press(kCommitKey)
        .then([&] {
            EXPECT_TRUE(ui->showed("Error attempting to CHANGE Record"));
            EXPECT_TRUE(ui->showed("Code:91"));
        })
        .press(key::Enter)  // Ok
        .press(key::Esc);   // Cancel
    UpdateProject();
    EXPECT_EQ(numbers(), (std::vector<double>{1, 2, 3}));
}

}  // namespace
}  // namespace zeb::test

// A station killed with SIGKILL leaves no hold behind and the file as it was.
#include <gtest/gtest.h>

#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

// Each test starts with five committed records and a station in the parent that keeps the file
// open, so what the killed child leaves behind is judged from a live connection.
class CrashTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, a->create());
        ASSERT_EQ(Status::Ok, a->open(OpenMode::Shared));
        for (int n = 1; n <= 5; ++n) ASSERT_EQ(Status::Ok, addProject(a, n, "P" + std::to_string(n), "memo"));
    }
    // Reads the table over a separate raw connection, in record order, so a renamed, missing or
    // extra record changes the string.
    std::string rows() {
        RawDb raw{dir / "PROJECT.db"};
        return raw.scalar("SELECT group_concat(PROJECT_NO || ':' || PROJECT_NAME, ',') FROM "
                          "(SELECT * FROM PROJECT ORDER BY RECORD_ID)");
    }
    // The order matters: the driver needs the directory and the station needs the driver, and they
    // are destroyed the other way round.
    TempDir dir;
    SqliteDriver driver{dir.path()};
    ProjectStation a{driver, ProjectLayout};
};

TEST_F(CrashTest, AKilledStationLeavesNoHold) {
    Child child([&](Child& c) {
        SqliteDriver d{dir.path()};
        ProjectStation s{d, ProjectLayout};
        s.buf.PROJECT_NO = 3;
        if (s->open(OpenMode::Shared) != Status::Ok || s->getByKey(PRO_PROJECT_KEY) != Status::Ok ||
            s->hold(1) != Status::Ok)
            return 1;
        c.tellParent();
        // The parent never answers, so the child is killed in this wait, still holding its record.
        // The time limit ends the child if the parent fails first.
        c.heardFromParent(10000);
        return 0;
    });
    ASSERT_TRUE(child.heardFromChild(10000));
    a.buf.PROJECT_NO = 3;
    ASSERT_EQ(Status::Ok, a->getByKey(PRO_PROJECT_KEY));
    // This refusal proves the child really had the record; the same call must succeed after the
    // kill.
    ASSERT_EQ(Status::ParentHeld, a->hold(0));
    child.kill();
    EXPECT_EQ(Status::Ok, a->hold(0));
    ProjectStation other{driver, ProjectLayout};
    // The parent's own open would block an exclusive one, so it has to go first.
    ASSERT_EQ(Status::Ok, a->close());
    EXPECT_EQ(Status::Ok, other->open(OpenMode::Exclusive));  // its open is gone too
}

TEST_F(CrashTest, AStationKilledInsideATransactionLeavesTheFileAsBefore) {
    const std::string before = rows();
    Child child([&](Child& c) {
        SqliteDriver d{dir.path()};
        ProjectStation s{d, ProjectLayout};
        if (s->open(OpenMode::Shared) != Status::Ok || s->beginTransaction(1) != Status::Ok) return 1;
        for (int n = 100; n < 2100; ++n)  // enough to spill pages into the log
            if (addProject(s, n, std::string(50, 'x'), std::string(3000, 'y')) != Status::Ok) return 2;
        // Besides the new records, an old one is changed and another removed, so the rollback has
        // to restore existing data too.
        s.buf.PROJECT_NO = 1;
        if (s->getByKey(PRO_PROJECT_KEY) != Status::Ok) return 3;
        setText(s.buf.PROJECT_NAME, "changed");
        if (s->put() != Status::Ok) return 4;
        s.buf.PROJECT_NO = 2;
        if (s->getByKey(PRO_PROJECT_KEY) != Status::Ok || s->remove() != Status::Ok) return 5;
        c.tellParent();
        c.heardFromParent(10000);
        return 0;
    });
    ASSERT_TRUE(child.heardFromChild(20000));
    child.kill();

    EXPECT_EQ(before, rows());
    RawDb raw{dir / "PROJECT.db"};
    EXPECT_EQ("ok", raw.scalar("PRAGMA integrity_check"));
    EXPECT_EQ(5, a->records());
    // A new transaction must also go through, which shows the dead child's write lock is gone.
    EXPECT_EQ(Status::Ok, a->beginTransaction(1));
    EXPECT_EQ(Status::Ok, addProject(a, 6, "after the crash"));
    EXPECT_EQ(Status::Ok, a->commit());
}

}  // namespace
}  // namespace zeb::test

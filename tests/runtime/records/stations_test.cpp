// Two stations on one file: two opens in one process, and forked processes.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

// Tests that expect a refused wait also check that at least 0.9 s went by, so a refusal that comes
// back at once fails them while small timer differences do not.
constexpr int kWait = 1;  // seconds a hold or transaction waits in these tests
// How long a write outside a transaction waits for the other station here (5 s in the program).
constexpr std::chrono::milliseconds kWriteWait{300};

// Stations a and b share one driver and one directory, so both opens of the file live in this
// process. Both have it open in shared mode when a test body starts, with projects 1 to 3 in it,
// named P1 to P3.
class TwoStationsTest : public ::testing::Test {
public:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may rely on the three
    // projects being there. The file is created through a before either station opens it.
    void SetUp() override {
        ASSERT_EQ(Status::Ok, a->create());
        ASSERT_EQ(Status::Ok, a->open(OpenMode::Shared));
        ASSERT_EQ(Status::Ok, b->open(OpenMode::Shared));
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(Status::Ok, addProject(a, n, "P" + std::to_string(n)));
    }
    // Reads project `n` into a station's buffers.
    static Status read(ProjectStation& s, double n) {
        // Cleared first, so what the buffers show after a successful read came from the file and
        // not from an earlier record.
        s.clear();
        s.buf.PROJECT_NO = n;
        return s->getByKey(PRO_PROJECT_KEY);
    }

    // The order of these members matters: they are destroyed in reverse, so the stations go before
    // the driver they use, and the directory with the file goes last.
    TempDir dir;
    TestDriver driver{dir.path(), {.writeWait = kWriteWait}};
    ProjectStation a{driver, ProjectLayout};
    ProjectStation b{driver, ProjectLayout};
};

TEST_F(TwoStationsTest, HoldOnARecordAnotherStationHoldsWaitsThenFails) {
    ASSERT_EQ(Status::Ok, read(a, 2));
    ASSERT_EQ(Status::Ok, a->hold(kWait));
    // A hold applies to the record its station read last, so b has to read project 2 itself before
    // it can compete for it. The read succeeds although a holds the record.
    ASSERT_EQ(Status::Ok, read(b, 2));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Status::ParentHeld, b->hold(kWait));
    EXPECT_GE(secondsSince(start), 0.9);
    EXPECT_EQ("PROJECT", errorFile());
    ASSERT_EQ(Status::Ok, read(b, 3));  // other records stay free
    EXPECT_EQ(Status::Ok, b->hold(kWait));

    ASSERT_EQ(Status::Ok, a->release());
    // b last read project 3, so it reads 2 again to aim the hold at the record that a has just
    // released.
    ASSERT_EQ(Status::Ok, read(b, 2));
    EXPECT_EQ(Status::Ok, b->hold(kWait));
}

TEST_F(TwoStationsTest, ReadAfterAHoldReportsAnotherStationsHoldButStillReads) {
    ASSERT_EQ(Status::Ok, read(a, 1));
    ASSERT_EQ(Status::Ok, a->hold(kWait));
    const std::string first = a->position();

    ASSERT_EQ(Status::Ok, b->reset(PRO_PROJECT_KEY, first));
    // Asked for between reset and next, the hold applies to the record that next will deliver. It
    // therefore returns Ok although a has that record, and the conflict shows only in the read
    // below.
    ASSERT_EQ(Status::Ok, b->hold(kWait));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Status::RecordHeld, b->next());
    EXPECT_GE(secondsSince(start), 0.9);
    // RecordHeld still fills the buffers: b sees project 1 and its name, but has no hold that
    // would let it write.
    EXPECT_EQ(1, b.buf.PROJECT_NO);
    EXPECT_EQ("P1", trimmed(text(b.buf.PROJECT_NAME)));
    // Not held by b, so a's put goes through and ends a's hold.
    EXPECT_EQ(Status::RecordHeld, b->put());
    EXPECT_EQ(Status::RecordHeld, b->remove());
    setText(a.buf.PROJECT_NAME, "changed by a");
    ASSERT_EQ(Status::Ok, a->put());

    // Held after the read: the next read of b gets it, fresh.
    ASSERT_EQ(Status::Ok, b->reset(PRO_PROJECT_KEY, first));
    ASSERT_EQ(Status::Ok, b->hold(kWait));
    ASSERT_EQ(Status::Ok, b->next());
    EXPECT_EQ("changed by a", trimmed(text(b.buf.PROJECT_NAME)));
    // b's hold came with the read, so a, whose own hold ended with its put, is now the one
    // refused.
    EXPECT_EQ(Status::ParentHeld, a->hold(0));
}

// Each case lets a hold project 3, checks that b is refused, ends the hold in one way and expects
// b to get it. The case with remove has to stay last, because each round starts by reading project
// 3 by its key.
TEST_F(TwoStationsTest, PutRemoveAndCancelEndTheHold) {
    struct Case {
        const char* what;
        std::function<Status(ProjectStation&)> end;
    } cases[] = {
        {"put", [](ProjectStation& s) { return s->put(); }},
        {"release", [](ProjectStation& s) { return s->release(); }},
        {"get by record number 0", [](ProjectStation& s) { return s->getByRecordNumber(0); }},
        {"remove", [](ProjectStation& s) { return s->remove(); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Status::Ok, read(a, 3)) << c.what;
        ASSERT_EQ(Status::Ok, a->hold(kWait)) << c.what;
        ASSERT_EQ(Status::Ok, read(b, 3)) << c.what;
        ASSERT_EQ(Status::ParentHeld, b->hold(0)) << c.what;
        ASSERT_EQ(Status::Ok, c.end(a)) << c.what;
        // b does not read again here. In the remove case it is thus granted a hold on a record
        // that it read before a deleted it.
        EXPECT_EQ(Status::Ok, b->hold(0)) << c.what;
        // Without this release, b's hold would make a's hold fail at the start of the next round.
        ASSERT_EQ(Status::Ok, b->release()) << c.what;
    }
}

TEST_F(TwoStationsTest, AnAddedRecordCanBePositionedAndHeld) {
    ASSERT_EQ(Status::Ok, addProject(a, 10, ""));
    // Taken straight after the add, with no read between: the position already names the new
    // record.
    const std::string reserved = a->position();
    ASSERT_EQ(Status::Ok, a->reset(PRO_PROJECT_KEY, reserved));
    ASSERT_EQ(Status::Ok, a->hold(kWait));
    // A sequence reset to a position delivers the record at that position first, not the one after
    // it, so project 10 comes back and the position is unchanged.
    ASSERT_EQ(Status::Ok, a->next());
    EXPECT_EQ(10, a.buf.PROJECT_NO);
    EXPECT_EQ(reserved, a->position());
    ASSERT_EQ(Status::Ok, read(b, 10));
    EXPECT_EQ(Status::ParentHeld, b->hold(0));
}

TEST_F(TwoStationsTest, OneHoldPerFileAndStation) {
    ASSERT_EQ(Status::Ok, read(a, 1));
    ASSERT_EQ(Status::Ok, a->hold(kWait));
    ASSERT_EQ(Status::Ok, read(a, 2));
    // The second hold replaces the first without a release: a now holds project 2, and b can take
    // project 1 at once.
    ASSERT_EQ(Status::Ok, a->hold(kWait));
    ASSERT_EQ(Status::Ok, read(b, 1));
    EXPECT_EQ(Status::Ok, b->hold(0));
}

TEST_F(TwoStationsTest, ExclusiveOpenIsRefusedWhileAnotherStationHasTheFile) {
    ProjectStation c{driver, ProjectLayout};
    EXPECT_EQ(Status::AccessDenied, c->open(OpenMode::Exclusive));
    EXPECT_NE(std::string::npos, errorText().find("in use")) << errorText();
    // Both shared opens have to end before the exclusive one is granted; a and b have had the file
    // open since SetUp.
    ASSERT_EQ(Status::Ok, a->close());
    ASSERT_EQ(Status::Ok, b->close());
    ASSERT_EQ(Status::Ok, c->open(OpenMode::Exclusive));
    EXPECT_EQ(Status::AccessDenied, a->open(OpenMode::Shared));
    // a is closed at this point and is still refused, because building keys needs the file to
    // itself and c has it open exclusively.
    EXPECT_EQ(Status::AccessDenied, a->buildKeys());
    ASSERT_EQ(Status::Ok, c->close());
    EXPECT_EQ(Status::Ok, a->open(OpenMode::Shared));
    EXPECT_EQ(Status::AccessDenied, a->buildKeys());  // shared is not enough
}

TEST_F(TwoStationsTest, ASecondTransactionCannotStartWithinItsWait) {
    ASSERT_EQ(Status::Ok, a->beginTransaction(kWait));
    ASSERT_EQ(Status::Ok, addProject(a, 4, "P4"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Status::TransactionBusy, b->beginTransaction(kWait));
    EXPECT_GE(secondsSince(start), 0.9);
    // Reading goes on while a's transaction is open: b counts the three projects from SetUp, and
    // four once a has committed.
    EXPECT_EQ(3, b->records());  // a's add is not visible before the commit
    ASSERT_EQ(Status::Ok, a->commit());
    EXPECT_EQ(4, b->records());
    EXPECT_EQ(Status::Ok, b->beginTransaction(kWait));
    EXPECT_EQ(Status::Ok, b->rollback());
}

TEST_F(TwoStationsTest, AWriteOutsideATransactionWaitsThenReportsTheFileBusy) {
    ASSERT_EQ(Status::Ok, a->beginTransaction(kWait));
    ASSERT_EQ(Status::Ok, addProject(a, 4, "P4"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Status::Busy, addProject(b, 5, "P5"));  // after the time a write waits
    // The bound lies a little under the 300 ms of kWriteWait, so it proves that the write waited
    // without depending on exact timing.
    EXPECT_GE(secondsSince(start), 0.25);
    EXPECT_EQ("PROJECT", errorFile());
    ASSERT_EQ(Status::Ok, a->commit());
    EXPECT_EQ(Status::Ok, addProject(b, 5, "P5"));
}

// Rows read ahead serve a sequence that runs on; once they are older than their freshness, the
// next read comes from the file and shows what the other station wrote meanwhile.
TEST(ReadAhead, RowsReadAheadServeOnlyWhileFresh) {
    TempDir dir;
    // The driver's clock reads this variable by reference, so time moves only when the test adds
    // to it and no sleep is needed. It is declared before the driver because the driver keeps
    // using it.
    std::chrono::steady_clock::time_point now{};
    TestDriver driver{dir.path(), {.clock = [&now] { return now; }}};
    ProjectStation a{driver, ProjectLayout};
    ProjectStation b{driver, ProjectLayout};
    ASSERT_EQ(Status::Ok, a->create());
    ASSERT_EQ(Status::Ok, a->open(OpenMode::Shared));
    ASSERT_EQ(Status::Ok, b->open(OpenMode::Shared));
    for (int n = 1; n <= 5; ++n) ASSERT_EQ(Status::Ok, addProject(a, n, "P" + std::to_string(n)));

    ASSERT_EQ(Status::Ok, a->set(PRO_PROJECT_KEY));
    ASSERT_EQ(Status::Ok, a->next());
    ASSERT_EQ(Status::Ok, a->next());  // reads ahead past project 2
    ASSERT_EQ(2, a.buf.PROJECT_NO);
    // b rewrites projects 3 and 4 after a has read them ahead, so the name that a sees next tells
    // whether a row came from memory or from the file.
    for (const double n : {3.0, 4.0}) {
        b.clear();
        b.buf.PROJECT_NO = n;
        ASSERT_EQ(Status::Ok, b->getByKey(PRO_PROJECT_KEY));
        ASSERT_EQ(Status::Ok, b->hold(kWait));
        setText(b.buf.PROJECT_NAME, "changed by b");
        ASSERT_EQ(Status::Ok, b->put());
    }

    now += std::chrono::milliseconds(150);
    ASSERT_EQ(Status::Ok, a->next());
    EXPECT_EQ("P3", trimmed(text(a.buf.PROJECT_NAME))) << "read ahead 150 ms ago: still served";
    // The rows are now 150 + 60 = 210 ms old, past the 200 ms limit. Serving project 3 did not
    // renew their age, so project 4 is read from the file and shows b's name.
    now += std::chrono::milliseconds(60);
    ASSERT_EQ(Status::Ok, a->next());
    EXPECT_EQ(4, a.buf.PROJECT_NO);
    EXPECT_EQ("changed by b", trimmed(text(a.buf.PROJECT_NAME))) << "older than 200 ms: read again";
}

// ---- forked stations -------------------------------------------------------------------------

class ForkedStationsTest : public ::testing::Test {
public:
    // Only the parent's station is opened here; each test opens the second one inside the child
    // process.
    void SetUp() override {
        ASSERT_EQ(Status::Ok, a->create());
        ASSERT_EQ(Status::Ok, a->open(OpenMode::Shared));
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(Status::Ok, addProject(a, n, "P" + std::to_string(n)));
    }
    TempDir dir;
    TestDriver driver{dir.path()};
    ProjectStation a{driver, ProjectLayout};
};

// A child station that opens the file, runs `act`, tells the parent, and waits for the go.
int childStation(Child& child, const std::filesystem::path& dir, const std::function<bool(ProjectStation&)>& act) {
    // The child builds a driver and station of its own instead of using the parent's, whose
    // database connection must not be shared by two processes.
    TestDriver driver{dir};
    ProjectStation s{driver, ProjectLayout};
    if (s->open(OpenMode::Shared) != Status::Ok || !act(s)) return 1;
    child.tellParent();
    // Waiting here keeps the station open, and with it the hold or transaction that `act` took.
    // Returning destroys the station, which gives them up. The result is 0 after the go, 1 if the
    // setup failed and 2 if no go came.
    return child.heardFromParent(10000) ? 0 : 2;
}

TEST_F(ForkedStationsTest, HoldsConflictAcrossProcesses) {
    Child child([&](Child& c) {
        return childStation(c, dir.path(), [](ProjectStation& s) {
            s.buf.PROJECT_NO = 2;
            return s->getByKey(PRO_PROJECT_KEY) == Status::Ok && s->hold(1) == Status::Ok;
        });
    });
    // The parent goes on only once the child has its hold; otherwise it could take project 2 first
    // and the child would fail.
    ASSERT_TRUE(child.heardFromChild(10000));
    a.buf.PROJECT_NO = 2;
    ASSERT_EQ(Status::Ok, a->getByKey(PRO_PROJECT_KEY));
    EXPECT_EQ(Status::ParentHeld, a->hold(1));
    // Resetting to the position of the record just read makes the next read deliver project 2
    // again, this time with a hold asked for.
    ASSERT_EQ(Status::Ok, a->reset(PRO_PROJECT_KEY, a->position()));
    ASSERT_EQ(Status::Ok, a->hold(1));
    EXPECT_EQ(Status::RecordHeld, a->next());
    EXPECT_EQ(Status::RecordHeld, a->put());
    EXPECT_EQ(Status::AccessDenied, ProjectStation(driver, ProjectLayout)->open(OpenMode::Exclusive));
    child.tellChild();
    // The child has to be gone before the last check, since its hold lasts as long as its station.
    EXPECT_EQ(0, child.wait());
    EXPECT_EQ(Status::Ok, a->hold(1));
}

TEST_F(ForkedStationsTest, TransactionsExcludeEachOtherAcrossProcesses) {
    Child child([&](Child& c) {
        return childStation(c, dir.path(), [](ProjectStation& s) { return s->beginTransaction(1) == Status::Ok; });
    });
    ASSERT_TRUE(child.heardFromChild(10000));
    EXPECT_EQ(Status::TransactionBusy, a->beginTransaction(1));
    child.tellChild();
    EXPECT_EQ(0, child.wait());
    EXPECT_EQ(Status::Ok, a->beginTransaction(1));
    EXPECT_EQ(Status::Ok, a->commit());
}

TEST_F(ForkedStationsTest, ConcurrentAddsKeepTheKeyOrder) {
    constexpr int kEach = 150;
    // Parent and child add interleaving numbers at the same time: odd ones here, even there.
    Child child([&](Child& c) {
        TestDriver d{dir.path()};
        ProjectStation s{d, ProjectLayout};
        if (s->open(OpenMode::Shared) != Status::Ok) return 1;
        // The signal comes after the open and before the adds, so the two loops overlap and the
        // writers really compete for the file.
        c.tellParent();
        for (int i = 0; i < kEach; ++i)
            if (addProject(s, 1000 + 2 * i, "even") != Status::Ok) return 3;
        return 0;
    });
    ASSERT_TRUE(child.heardFromChild(10000));
    // With kEach at 150 the parent adds 1001 to 1299 and the child 1000 to 1298, so neighbouring
    // keys come from different processes. An add that meets the other's write has to wait for it,
    // as any status but Ok fails the test.
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(Status::Ok, addProject(a, 1001 + 2 * i, "odd"));
    ASSERT_EQ(0, child.wait());

    std::vector<double> numbers;
    ASSERT_EQ(Status::Ok, a->set(PRO_PROJECT_KEY));
    while (a->next() == Status::Ok) numbers.push_back(a.buf.PROJECT_NO);
    // 3 projects from SetUp and 2 * 150 added ones make 303, so no add was lost.
    EXPECT_EQ(3u + 2 * kEach, numbers.size());
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    // In a sorted list equal numbers stand side by side, so finding no such pair means that no
    // record was delivered twice.
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

}  // namespace
}  // namespace zeb::test

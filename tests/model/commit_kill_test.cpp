// A station killed (SIGKILL) at any moment of a work-list commit leaves the child file exactly
// as it was before the commit or exactly as the commit makes it, never in between, and the
// database sound. Each trial runs on a fresh copy of one file: a forked station loads a
// parent's children (a project's structures, a structure's elements), edits the list, and
// commits when told; the test kills it after a delay that moves, trial by trial, across the time
// one commit takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/families.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPerParent = 40;
constexpr int kCalibrationRuns = 5;
// Kill points k / kStepsPerCommit of one commit's time, for k from 0 to kKillPoints - 1: the
// last ones fall a little after the commit, to cover a commit slower than the ones measured.
constexpr int kStepsPerCommit = 200;
constexpr int kKillPoints = 220;
constexpr int kKillsAtEachEnd = 5;
constexpr int kPatienceMs = 60000;

// Changes of every field (the memo alone among them), removals, additions and a rename: the
// commit deletes and adds about half of the parent's children.
template <class F>
std::vector<Edit<typename F::Value>> commitEdits(const std::vector<typename F::Value>& seed) {
    std::vector<Edit<typename F::Value>> edits;
    const auto changes = F::fieldChanges();
    std::size_t k = 0;
    for (int i : {1, 6, 11, 16, 21, 2, 12, 22, 3, 13, 4, 14, 24})
        edits.push_back(changed<F>(seed, i, changes[k++ % changes.size()].change));
    for (int i : {5, 15, 25, 30, 35, 39}) edits.push_back(removed<F>(i));
    for (const std::string& name : {std::string("Added first"), std::string("Added middle"), F::childName(22) + "5",
                                    std::string("Zz added last"), std::string("A"), F::childName(999)})
        edits.push_back(added<F>(name));
    edits.push_back(renamed<F>(seed, 8, "Renamed child"));
    return edits;
}

enum class KillPoint {
    BeforeCommit,  // loaded and edited, commit not started
    DuringCommit,  // after the delay, counted from the start of the commit
    AfterCommit,   // the commit returned Written
};

template <class Value>
struct Trial {
    FileState<Value> state;
    std::string integrity;
    double commitSeconds = 0;  // from the start of the commit to its return (AfterCommit)
};

template <class F>
class CommitKillTest : public ::testing::Test {
protected:
    using Value = typename F::Value;

    void SetUp() override {
        std::filesystem::create_directories(templateDir());
        ASSERT_NO_FATAL_FAILURE(writeChildren<F>(templateDir(), seed));
        before = readFileState<F>(templateDir());
        // Every connection is closed, so the file alone holds the data: each trial copies it.
        if (!onPostgres()) {
            ASSERT_FALSE(std::filesystem::exists(templateDir() / (database + "-wal")));
        }
    }

    std::filesystem::path templateDir() const { return root / "template"; }

    void run(int number, KillPoint point, Clock::duration delay, Trial<Value>& trial) {
        const std::filesystem::path dir = root / ("trial-" + std::to_string(number));
        std::filesystem::create_directories(dir);
        // On the server each trial seeds a schema of its own, the same way, so the ids match.
        if (onPostgres()) {
            ASSERT_NO_FATAL_FAILURE(writeChildren<F>(dir, seed));
        } else {
            std::filesystem::copy_file(templateDir() / database, dir / database);
        }
        {
            Child child([&](Child& c) { return committingStation<F>(c, dir, edits, kPatienceMs); });
            ASSERT_TRUE(child.started());
            ASSERT_TRUE(child.heardFromChild(kPatienceMs)) << "the station did not load its list";
            if (point != KillPoint::BeforeCommit) {
                child.tellChild();
                ASSERT_TRUE(child.heardFromChild(kPatienceMs)) << "the station did not start its commit";
                const Clock::time_point start = Clock::now();
                if (point == KillPoint::DuringCommit) {
                    while (Clock::now() - start < delay) {
                    }
                } else {
                    ASSERT_TRUE(child.heardFromChild(kPatienceMs)) << "the commit did not succeed";
                    trial.commitSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                }
            }
            child.kill();
        }
        {
            RawSql raw{dir, F::layout().fileName};
            // The server keeps its own tables sound; a killed client cannot damage them.
            trial.integrity = onPostgres() ? "ok" : raw.scalar("PRAGMA integrity_check");
            trial.state = readFileState<F>(raw);
        }
        EXPECT_EQ("", lockLeftBehind<F>(dir)) << "trial " << number;
        std::filesystem::remove_all(dir);
        dropTestStorage(dir);
    }

    TempDir root;
    const std::string database = databaseName<F>();
    const std::vector<Value> seed = F::seed(kPerParent);
    const std::vector<Edit<Value>> edits = commitEdits<F>(seed);
    FileState<Value> before;
};

TYPED_TEST_SUITE(CommitKillTest, ChildFamilies, FamilyName);

TYPED_TEST(CommitKillTest, AKilledCommitLeavesTheFileAsBeforeOrAsAfterIt) {
    using F = TypeParam;
    using Value = typename F::Value;
    const auto& seed = this->seed;
    const auto& edits = this->edits;
    const auto& before = this->before;
    // The file after an uninterrupted commit, and how long such a commit takes.
    std::vector<Trial<Value>> calibration(kCalibrationRuns);
    for (int n = 0; n < kCalibrationRuns; ++n) {
        ASSERT_NO_FATAL_FAILURE(this->run(n, KillPoint::AfterCommit, {}, calibration[n]));
        ASSERT_EQ("ok", calibration[n].integrity);
    }
    const FileState<Value> after = calibration[0].state;
    for (const auto& t : calibration) ASSERT_EQ(after, t.state) << "the same commit on the same file differs";

    // The two acceptable outcomes are what they should be: the seed, and the seed edited,
    // with every row the edits left alone (the other parents' included) under its old id.
    ASSERT_EQ(inKeyOrder<F>(seed), contents<F>(before));
    ASSERT_EQ(afterEdits<F>(seed, edits), contents<F>(after));
    ASSERT_NE(before, after);
    const auto untouched = rowsUntouchedBy<F>(before, edits);
    ASSERT_EQ(before.rows.size() - 20, untouched.size()) << "20 children are edited";
    expectKept(untouched, after);

    std::vector<double> times;
    for (const auto& t : calibration) times.push_back(t.commitSeconds);
    std::sort(times.begin(), times.end());
    const auto commitTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(times[times.size() / 2]));

    int number = kCalibrationRuns;
    for (int k = 0; k < kKillsAtEachEnd; ++k) {
        Trial<Value> t;
        ASSERT_NO_FATAL_FAILURE(this->run(number++, KillPoint::BeforeCommit, {}, t));
        EXPECT_EQ("ok", t.integrity);
        EXPECT_EQ(before, t.state) << "killed before its commit";
    }
    int asBefore = 0, asAfter = 0;
    // A trial on the server seeds a schema of its own, which takes longer than copying a file:
    // there every fourth kill point is tried, across the same span of the commit.
    const int stride = onPostgres() ? 4 : 1;
    for (int k = 0; k < kKillPoints; k += stride) {
        Trial<Value> t;
        ASSERT_NO_FATAL_FAILURE(this->run(number++, KillPoint::DuringCommit, commitTime * k / kStepsPerCommit, t));
        EXPECT_EQ("ok", t.integrity) << "kill point " << k;
        if (t.state == before) {
            ++asBefore;
        } else if (t.state == after) {
            ++asAfter;
        } else {
            ADD_FAILURE() << "killed at " << k << "/" << kStepsPerCommit << " of the commit, the file is neither "
                          << "as before nor as after it: " << ::testing::PrintToString(t.state.rows);
        }
    }
    for (int k = 0; k < kKillsAtEachEnd; ++k) {
        Trial<Value> t;
        ASSERT_NO_FATAL_FAILURE(this->run(number++, KillPoint::AfterCommit, {}, t));
        EXPECT_EQ("ok", t.integrity);
        EXPECT_EQ(after, t.state) << "killed after its commit";
    }
    std::printf("%s: one commit took %.2f ms; of %d stations killed during it, %d left the file as before, %d as after\n",
                F::kFamilyName, times[times.size() / 2] * 1e3, asBefore + asAfter, asBefore, asAfter);
}

}  // namespace
}  // namespace zeb::test

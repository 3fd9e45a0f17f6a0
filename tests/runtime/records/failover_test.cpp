// A primary and a streaming standby with synchronous replication, and stations working on both
// through one connection string (both hosts, target_session_attrs=read-write): the primary is
// stopped with -m immediate and the standby promoted while the stations write. Every commit
// a station was told had succeeded is on the new primary, no station's write overwrote
// another's, no hold is left and no record the stations did not write changed. The test runs
// on a pair of servers of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/records/postgres_driver.h"
#include "support/private_server.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStations = 3;
constexpr double kCounter = 1;  // the project every station increments under its hold
constexpr int kFirstUntouched = 2, kLastUntouched = 5;
constexpr double homeOf(int station) { return 100 + station; }
constexpr int kAcksEachSide = 5;  // commits of every station before the failover, and after it
constexpr auto kPatience = std::chrono::seconds(90);

long long nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

Status readProject(ProjectStation& s, double number) {
    s.clear();
    s.buf.PROJECT_NO = number;
    return s->getByKey(PRO_PROJECT_KEY);
}

// What one station did, as it wrote it down: per line "try N", "ack N" (its home record named
// N, acknowledged), "count-try", "count-ack" (the counter raised) or "back T" (the first
// operation that went through after the connection was lost, at steady-clock time T in ns).
struct Journal {
    long homeAcked = 0;  // the last home write acknowledged
    std::vector<long> homeTried;
    long counterTries = 0, counterAcks = 0, acks = 0;
    std::vector<long long> backAt;
};

Journal readJournal(const std::filesystem::path& file) {
    Journal j;
    std::ifstream in(file);
    std::string what;
    long long n = 0;
    while (in >> what) {
        if (what == "count-try") {
            ++j.counterTries;
        } else if (what == "count-ack") {
            ++j.counterAcks;
            ++j.acks;
        } else if (in >> n) {
            if (what == "try") j.homeTried.push_back(static_cast<long>(n));
            if (what == "ack") {
                j.homeAcked = static_cast<long>(n);
                ++j.acks;
            }
            if (what == "back") j.backAt.push_back(n);
        }
    }
    return j;
}

// A station: until the stop file appears, renames its home project (N = 1, 2, ...) and raises
// the counter under its hold, noting every attempt and acknowledgement in its journal.
int runStation(const std::string& conninfo, const std::string& schema, int station, const std::filesystem::path& dir) {
    PostgresDriver driver(conninfo, PostgresSettings{.schema = schema});
    ProjectStation s(driver, ProjectLayout);
    if (s->open(OpenMode::Shared) != Status::Ok) return 3;
    std::FILE* journal = std::fopen((dir / ("station-" + std::to_string(station))).c_str(), "w");
    if (!journal) return 4;
    const auto note = [&](const std::string& line) {
        std::fprintf(journal, "%s\n", line.c_str());
        std::fflush(journal);
    };
    bool cutOff = false;  // the last operation met the connection lost
    const auto outcome = [&](Status st) {
        if (st == Status::Ok && cutOff) note("back " + std::to_string(nowNs()));
        if (st != Status::Ok) {
            cutOff = st == Status::IoError;
            s->release();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else {
            cutOff = false;
        }
        return st == Status::Ok;
    };
    for (long n = 1; !std::filesystem::exists(dir / "stop"); ++n) {
        if (outcome(readProject(s, homeOf(station)))) {
            setText(s.buf.PROJECT_NAME, std::to_string(n));
            note("try " + std::to_string(n));
            if (outcome(s->put())) note("ack " + std::to_string(n));
        }
        // Held first, then read, so that the value raised is the one the hold guards.
        s.clear();
        s.buf.PROJECT_NO = kCounter;
        if (outcome(s->setAt(PRO_PROJECT_KEY)) && outcome(s->hold(5)) && outcome(s->next())) {
            const long count = std::stol("0" + trimmed(text(s.buf.PROJECT_MILES)));
            setText(s.buf.PROJECT_MILES, std::to_string(count + 1));
            note("count-try");
            if (outcome(s->put())) note("count-ack");
        }
    }
    std::fclose(journal);
    return 0;
}

class Failover : public ::testing::Test {
protected:
    void SetUp() override {
        if (server.missing()) GTEST_SKIP() << "PostgreSQL server programs are not installed: " << server.why();
        ASSERT_TRUE(server.started()) << server.why();
    }

    // Until every station has made `acks` acknowledged writes; false when they do not in time.
    bool untilEveryStationHas(long acks) {
        for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
            bool all = true;
            for (int i = 0; i < kStations; ++i) all = all && readJournal(dir / ("station-" + std::to_string(i))).acks >= acks;
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    PrivateServer server{PrivateServer::Kind::Pair};
    TempDir dir;
    const std::string schema = "failover";
};

TEST_F(Failover, EveryAcknowledgedCommitSurvivesThePromotionOfTheStandby) {
    PostgresDriver driver(server.conninfo(), PostgresSettings{.schema = schema});
    ProjectStation check(driver, ProjectLayout);
    ASSERT_EQ(Status::Ok, check->create()) << errorText();
    ASSERT_EQ(Status::Ok, check->open(OpenMode::Shared)) << errorText();
    ASSERT_EQ(Status::Ok, addProject(check, kCounter, "counter"));
    for (int n = kFirstUntouched; n <= kLastUntouched; ++n)
        ASSERT_EQ(Status::Ok, addProject(check, n, "untouched " + std::to_string(n), "memo " + std::to_string(n)));
    for (int i = 0; i < kStations; ++i) ASSERT_EQ(Status::Ok, addProject(check, homeOf(i), "0"));
    check->close();

    std::vector<std::unique_ptr<Child>> stations;
    for (int i = 0; i < kStations; ++i)
        stations.push_back(std::make_unique<Child>(
            [&, i](Child&) { return runStation(server.conninfo(), schema, i, dir.path()); }));
    ASSERT_TRUE(untilEveryStationHas(kAcksEachSide)) << "the stations did not write before the failover";
    long acksBefore[kStations];
    for (int i = 0; i < kStations; ++i) acksBefore[i] = readJournal(dir / ("station-" + std::to_string(i))).acks;
    const long long stopped = nowNs();  // the primary stops at once
    ASSERT_TRUE(server.failover()) << server.why();
    long most = 0;
    for (long a : acksBefore) most = std::max(most, a);
    const bool wroteAfter = untilEveryStationHas(most + kAcksEachSide);
    std::ofstream(dir / "stop").put('\n');
    for (auto& s : stations) EXPECT_EQ(0, s->wait());
    ASSERT_TRUE(wroteAfter) << "a station did not write again after the failover";

    // The new primary, as the stations left it.
    ASSERT_EQ(Status::Ok, check->open(OpenMode::Shared)) << errorText();
    long counterAcks = 0, counterTries = 0;
    double slowestBackMs = 0;
    for (int i = 0; i < kStations; ++i) {
        SCOPED_TRACE("station " + std::to_string(i));
        const Journal j = readJournal(dir / ("station-" + std::to_string(i)));
        counterAcks += j.counterAcks;
        counterTries += j.counterTries;
        for (long long t : j.backAt)
            if (t > stopped) slowestBackMs = std::max(slowestBackMs, (t - stopped) / 1e6);
        ASSERT_EQ(Status::Ok, readProject(check, homeOf(i))) << errorText();
        // As its last acknowledged write left it, or as a later write whose answer was lost.
        const long stored = std::stol(trimmed(text(check.buf.PROJECT_NAME)));
        EXPECT_GE(stored, j.homeAcked) << "an acknowledged write is missing";
        EXPECT_TRUE(stored == j.homeAcked || std::find(j.homeTried.begin(), j.homeTried.end(), stored) != j.homeTried.end())
            << stored;
        EXPECT_EQ(Status::Ok, check->hold(5)) << "a hold was left";
        check->release();
    }
    ASSERT_EQ(Status::Ok, readProject(check, kCounter));
    const long counter = std::stol(trimmed(text(check.buf.PROJECT_MILES)));
    EXPECT_GE(counter, counterAcks) << "a station's raise of the counter overwrote another's";
    EXPECT_LE(counter, counterTries);
    EXPECT_EQ(Status::Ok, check->hold(5)) << "a hold was left";
    for (int n = kFirstUntouched; n <= kLastUntouched; ++n) {
        ASSERT_EQ(Status::Ok, readProject(check, n));
        EXPECT_EQ("untouched " + std::to_string(n), trimmed(text(check.buf.PROJECT_NAME)));
        EXPECT_EQ("memo " + std::to_string(n), trimmed(text(check.buf.PROJECT_TEXT)));
    }
    EXPECT_EQ(kLastUntouched + kStations, check->records());
    std::printf("failover: %ld raises of the counter acknowledged (%ld tried, %ld stored); the slowest station was "
                "through again %.0f ms after the primary stopped\n",
                counterAcks, counterTries, counter, slowestBackMs);
}

}  // namespace
}  // namespace zeb::test

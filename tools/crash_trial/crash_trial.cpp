// The kill-point trial of the work-list commit as a tool: for each child family (a project's
// structures, a structure's elements), stations on fresh copies of one file load the parent's
// children, make random edits (changes of every field, removals, additions, a rename) and
// commit; the tool kills each station (SIGKILL) before, during or after its commit, at a point
// drawn at random across the time one commit takes. The file must then be sound and exactly as
// before the commit or exactly as the commit makes it. Exits 1 on any violation, 2 on a wrong
// option.
//
// With --faults (on PostgreSQL) the station is not killed: its connection is lost at that
// point instead, cut by a proxy of the trial's own between it and the server or ended by the
// server (pg_terminate_backend), and the station goes on as a user would: it loads the list
// again when the load failed and presses Commit again when the commit did not go through. Its
// commit must then be acknowledged and the file exactly as the commit makes it.
//
//   zeb_crash_trial [--count N] [--seed X] [--driver sqlite|postgresql] [--faults 1]
//                                               N trials for each family; on PostgreSQL each
//                                               trial seeds a schema of its own on the server
//                                               that ZEB_TEST_PG names
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/cutting_proxy.h"
#include "support/element_children.h"
#include "support/structure_children.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPerParent = 24;
constexpr int kPatienceMs = 60000;

enum class KillPoint { BeforeCommit, DuringCommit, AfterCommit };

struct Tally {
    int trials = 0, killedBefore = 0, killedAfter = 0, killedDuring = 0, duringAsBefore = 0, duringAsAfter = 0;
    double slowestCommitMs = 0;
    // With faults: connections cut by the proxy, sessions the server ended, loads and commits
    // that met the loss and were tried again.
    long cut = 0, ended = 0, loadsAgain = 0, commitsAgain = 0;
    std::vector<std::string> violations;
};

// How long the proxy of a run with faults relays at most.
constexpr std::chrono::seconds kProxyLifetime{3600};

// The station of a trial with faults: as committingStation, but a load or commit that meets a
// lost connection is tried once more, as the user would. Its exit status: 0 when the first
// commit was acknowledged, 1 when the second was, 10 + n for the step n that failed; bit 4
// set when the load was tried again.
template <class F>
int stationThroughFaults(Child& c, const std::filesystem::path& dir, const std::vector<Edit<typename F::Value>>& edits) {
    int loadedAgain = 0;
    std::unique_ptr<FamilyWorkList<F>> work = std::make_unique<FamilyWorkList<F>>(dir);
    if (work->load() != Status::Ok) {
        work = std::make_unique<FamilyWorkList<F>>(dir);
        loadedAgain = 16;
        if (work->load() != Status::Ok) return 10;
    }
    if (work->apply(edits) != Status::Ok) return 10;
    c.tellParent();
    if (!c.heardFromParent(kPatienceMs)) return 11;
    c.tellParent();
    if (work->commit().result == CommitOutcome::Result::Written) return loadedAgain;
    if (work->commit().result == CommitOutcome::Result::Written) return loadedAgain | 1;
    return 12;
}

template <class F>
class FamilyTrials {
public:
    using Value = typename F::Value;
    using Edits = std::vector<Edit<Value>>;

    FamilyTrials(const std::filesystem::path& root, std::uint64_t seed, CuttingProxies* proxy)
        : root_(root), rng_(seed), proxy_(proxy) {}

    Tally run(int count) {
        std::filesystem::create_directories(root_ / "template");
        writeChildren<F>(root_ / "template", seed_);
        before_ = readFileState<F>(root_ / "template");
        if (contents<F>(before_) != inKeyOrder<F>(seed_)) tally_.violations.push_back("the seeded file does not hold the seed");
        for (int n = 0; n < count && tally_.violations.size() < 10; ++n) trial(n);
        return tally_;
    }

private:
    // A random mix of edits on distinct children of the edited parent.
    Edits randomEdits() {
        std::vector<int> children(kPerParent);
        for (int i = 0; i < kPerParent; ++i) children[i] = i;
        std::shuffle(children.begin(), children.end(), rng_);
        const auto changes = F::fieldChanges();
        Edits edits;
        std::size_t next = 0;
        for (int k = upTo(8); k > 0; --k)
            edits.push_back(changed<F>(seed_, children[next++], changes[upTo(static_cast<int>(changes.size()) - 1)].change));
        for (int k = upTo(5); k > 0; --k) edits.push_back(removed<F>(children[next++]));
        for (int k = upTo(5); k > 0; --k) edits.push_back(added<F>("Added " + std::to_string(k)));
        if (upTo(1) == 1) edits.push_back(renamed<F>(seed_, children[next++], "Renamed child"));
        if (edits.empty()) edits.push_back(removed<F>(children[0]));
        std::shuffle(edits.begin(), edits.end(), rng_);
        return edits;
    }

    void trial(int n) {
        const Edits edits = randomEdits();
        // The first trial measures a whole commit; the others fall before, after, or mostly
        // during one, up to half again as long as the slowest commit seen.
        const int draw = upTo(19);
        const KillPoint point = n == 0 || draw == 0 ? KillPoint::AfterCommit
                                : draw == 1         ? KillPoint::BeforeCommit
                                                    : KillPoint::DuringCommit;
        const auto delay = std::chrono::duration<double, std::milli>(
            std::uniform_real_distribution<double>(0, 1.5 * tally_.slowestCommitMs)(rng_));
        const std::filesystem::path dir = root_ / ("trial-" + std::to_string(n));
        std::filesystem::create_directories(dir);
        if (onPostgres()) {
            writeChildren<F>(dir, seed_);  // seeded the same way, so the record ids match
        } else {
            std::filesystem::copy_file(root_ / "template" / database_, dir / database_);
        }
        const std::string where = std::string(F::kFamilyName) + " trial " + std::to_string(n) + ": ";
        if (proxy_) {
            faultTrial(point, delay, edits, dir, where);
            return;
        }
        {
            Child child([&](Child& c) { return committingStation<F>(c, dir, edits, kPatienceMs); });
            if (!child.started() || !child.heardFromChild(kPatienceMs)) {
                tally_.violations.push_back(where + "the station did not load and edit its list");
                return;
            }
            if (point != KillPoint::BeforeCommit) {
                child.tellChild();
                if (!child.heardFromChild(kPatienceMs)) {
                    tally_.violations.push_back(where + "the station did not start its commit");
                    return;
                }
                const Clock::time_point start = Clock::now();
                if (point == KillPoint::DuringCommit) {
                    while (Clock::now() - start < delay) {
                    }
                } else if (!child.heardFromChild(kPatienceMs)) {
                    tally_.violations.push_back(where + "the commit did not succeed");
                    return;
                } else {
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    tally_.slowestCommitMs = std::max(tally_.slowestCommitMs, ms);
                }
            }
            child.kill();
        }
        check(point, edits, dir, where);
        std::filesystem::remove_all(dir);
        dropTestStorage(dir);
    }

    // The trial with the connection lost at `point` instead of the station killed: by the proxy
    // or by the server, in turn; the station's connections go through the proxy.
    void faultTrial(KillPoint point, std::chrono::duration<double, std::milli> delay, const Edits& edits,
                    const std::filesystem::path& dir, const std::string& where) {
        const bool byProxy = upTo(1) == 0;
        const auto lose = [&] {
            if (byProxy) {
                tally_.cut += std::max(proxy_->cutAll(0), 0);
            } else if (endTestSessions(dir)) {
                ++tally_.ended;
            }
        };
        Child child([&](Child& c) {
            setenv("ZEB_TEST_PG", proxy_->conninfo(0).c_str(), 1);
            return stationThroughFaults<F>(c, dir, edits);
        });
        const Clock::time_point start = Clock::now();
        if (point == KillPoint::BeforeCommit) {
            // Mostly while it reads its list, else while it waits to commit.
            while (Clock::now() - start < delay) {
            }
            lose();
        }
        if (!child.started() || !child.heardFromChild(kPatienceMs)) {
            tally_.violations.push_back(where + "the station did not load and edit its list");
            return;
        }
        child.tellChild();
        if (!child.heardFromChild(kPatienceMs)) {
            tally_.violations.push_back(where + "the station did not start its commit");
            return;
        }
        const Clock::time_point commitStart = Clock::now();
        if (point == KillPoint::DuringCommit) {
            while (Clock::now() - commitStart < delay) {
            }
            lose();
        }
        const int status = child.wait();
        if (point == KillPoint::AfterCommit)  // the trial without a fault measures the commit
            tally_.slowestCommitMs = std::max(
                tally_.slowestCommitMs, std::chrono::duration<double, std::milli>(Clock::now() - commitStart).count());
        if (status < 0 || (status & 15) > 1) {
            tally_.violations.push_back(where + "the commit was not acknowledged, not even when tried again (status " +
                                        std::to_string(status) + ")");
            return;
        }
        tally_.loadsAgain += (status & 16) ? 1 : 0;
        tally_.commitsAgain += status & 1;
        // Acknowledged: the file must be as the commit makes it, whenever the loss came.
        check(KillPoint::AfterCommit, edits, dir, where);
        std::filesystem::remove_all(dir);
        dropTestStorage(dir);
    }

    void check(KillPoint point, const Edits& edits, const std::filesystem::path& dir, const std::string& where) {
        RawSql raw{dir, F::layout().fileName};
        // The server keeps its own tables sound; a killed client cannot damage them.
        const std::string integrity = onPostgres() ? "ok" : raw.scalar("PRAGMA integrity_check");
        const FileState<Value> state = readFileState<F>(raw);
        ++tally_.trials;
        if (integrity != "ok") tally_.violations.push_back(where + "integrity_check says " + integrity);
        if (const std::string left = lockLeftBehind<F>(dir); !left.empty()) tally_.violations.push_back(where + left);
        const bool asBefore = state == before_;
        const auto untouched = rowsUntouchedBy<F>(before_, edits);
        const bool asAfter = contents<F>(state) == afterEdits<F>(seed_, edits) &&
                             std::all_of(untouched.begin(), untouched.end(), [&](const auto& r) {
                                 return std::find(state.rows.begin(), state.rows.end(), r) != state.rows.end();
                             });
        switch (point) {
            case KillPoint::BeforeCommit:
                ++tally_.killedBefore;
                if (!asBefore) tally_.violations.push_back(where + "killed before its commit, the file changed");
                return;
            case KillPoint::AfterCommit:
                ++tally_.killedAfter;
                if (!asAfter) tally_.violations.push_back(where + "killed after its commit, the file is not as the commit made it");
                return;
            case KillPoint::DuringCommit:
                ++tally_.killedDuring;
                tally_.duringAsBefore += asBefore ? 1 : 0;
                tally_.duringAsAfter += asAfter ? 1 : 0;
                if (!asBefore && !asAfter)
                    tally_.violations.push_back(where + "killed during its commit, the file is neither as before nor as after it (" +
                                                std::to_string(state.rows.size()) + " rows)");
                return;
        }
    }

    int upTo(int most) { return std::uniform_int_distribution<int>(0, most)(rng_); }

    std::filesystem::path root_;
    std::mt19937_64 rng_;
    const std::string database_ = databaseName<F>();
    const std::vector<Value> seed_ = F::seed(kPerParent);
    FileState<Value> before_;
    Tally tally_;
    CuttingProxies* proxy_;  // with faults: one, in a process of its own
};

template <class F>
bool runFamily(const std::filesystem::path& root, int count, std::uint64_t seed, CuttingProxies* proxy) {
    const Tally t = FamilyTrials<F>(root / F::kFamilyName, seed, proxy).run(count);
    for (const std::string& v : t.violations) std::printf("VIOLATION: %s\n", v.c_str());
    if (proxy) {
        std::printf("crash trial with faults, %s: %d trials, %d commits acknowledged: %ld connections cut by the proxy, "
                    "%ld times the server ended its sessions; %ld loads and %ld commits tried again; %zu violations\n",
                    F::kFamilyName, t.trials, t.killedAfter, t.cut, t.ended, t.loadsAgain, t.commitsAgain,
                    t.violations.size());
        return t.violations.empty();
    }
    std::printf("crash trial, %s: %d trials: %d killed before the commit, %d after it, %d during it (%d left the file as "
                "before, %d as after); slowest commit %.2f ms; %zu violations\n",
                F::kFamilyName, t.trials, t.killedBefore, t.killedAfter, t.killedDuring, t.duringAsBefore, t.duringAsAfter,
                t.slowestCommitMs, t.violations.size());
    return t.violations.empty();
}

}  // namespace
}  // namespace zeb::test

int main(int argc, char** argv) {
    int count = 50;
    std::uint64_t seed = 1;
    bool faults = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return 2;
        if (name == "--count") count = std::atoi(argv[i + 1]);
        else if (name == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (name == "--driver" && (std::string(argv[i + 1]) == "sqlite" || std::string(argv[i + 1]) == "postgresql"))
            setenv("ZEB_TEST_DRIVER", argv[i + 1], 1);
        else if (name == "--faults" && (std::string(argv[i + 1]) == "0" || std::string(argv[i + 1]) == "1"))
            faults = std::string(argv[i + 1]) == "1";
        else {
            std::fprintf(stderr, "usage: zeb_crash_trial [--count N] [--seed X] [--driver sqlite|postgresql] [--faults 1]\n");
            return 2;
        }
    }
    if (count <= 0) return 2;
    if (faults && !zeb::test::onPostgres()) {
        std::fprintf(stderr, "zeb_crash_trial: --faults needs --driver postgresql\n");
        return 2;
    }
    if (zeb::test::onPostgres() && !std::getenv("ZEB_TEST_PG")) {
        std::fprintf(stderr, "zeb_crash_trial: --driver postgresql needs ZEB_TEST_PG, a connection string to a test server\n");
        return 2;
    }
    std::unique_ptr<zeb::test::CuttingProxies> proxy;
    if (faults) {
        proxy = std::make_unique<zeb::test::CuttingProxies>(std::getenv("ZEB_TEST_PG"), 1, zeb::test::kProxyLifetime);
        if (!proxy->listening()) {
            std::fprintf(stderr, "zeb_crash_trial: %s\n", proxy->why().c_str());
            return 1;
        }
    }
    zeb::test::TempDir root;
    const bool structures = zeb::test::runFamily<zeb::test::StructureChildren>(root.path(), count, seed, proxy.get());
    const bool elements = zeb::test::runFamily<zeb::test::ElementChildren>(root.path(), count, seed, proxy.get());
    return structures && elements ? 0 : 1;
}

// The kill-point trial of the work-list commit as a tool: for each child family (a project's
// structures, a structure's elements), stations on fresh copies of one file load the parent's
// children, make random edits (changes of every field, removals, additions, a rename) and
// commit; the tool kills each station (SIGKILL) before, during or after its commit, at a point
// drawn at random across the time one commit takes. The file must then be sound and exactly as
// before the commit or exactly as the commit makes it. Exits 1 on any violation, 2 on a wrong
// option.
//
//   zeb_crash_trial [--count N] [--seed X] [--driver sqlite|postgresql]
//                                               N trials for each family; on PostgreSQL each
//                                               trial seeds a schema of its own on the server
//                                               that ZEB_TEST_PG names
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/element_children.h"
#include "support/structure_children.h"

namespace zeb::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPerParent = 24;
constexpr int kPatienceMs = 60000;

enum class KillPoint { BeforeCommit, DuringCommit, AfterCommit };

struct Tally {
    int trials = 0, killedBefore = 0, killedAfter = 0, killedDuring = 0, duringAsBefore = 0, duringAsAfter = 0;
    double slowestCommitMs = 0;
    std::vector<std::string> violations;
};

template <class F>
class FamilyTrials {
public:
    using Value = typename F::Value;
    using Edits = std::vector<Edit<Value>>;

    FamilyTrials(const std::filesystem::path& root, std::uint64_t seed) : root_(root), rng_(seed) {}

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
};

template <class F>
bool runFamily(const std::filesystem::path& root, int count, std::uint64_t seed) {
    const Tally t = FamilyTrials<F>(root / F::kFamilyName, seed).run(count);
    for (const std::string& v : t.violations) std::printf("VIOLATION: %s\n", v.c_str());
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
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return 2;
        if (name == "--count") count = std::atoi(argv[i + 1]);
        else if (name == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (name == "--driver" && (std::string(argv[i + 1]) == "sqlite" || std::string(argv[i + 1]) == "postgresql"))
            setenv("ZEB_TEST_DRIVER", argv[i + 1], 1);
        else {
            std::fprintf(stderr, "usage: zeb_crash_trial [--count N] [--seed X] [--driver sqlite|postgresql]\n");
            return 2;
        }
    }
    if (count <= 0) return 2;
    if (zeb::test::onPostgres() && !std::getenv("ZEB_TEST_PG")) {
        std::fprintf(stderr, "zeb_crash_trial: --driver postgresql needs ZEB_TEST_PG, a connection string to a test server\n");
        return 2;
    }
    zeb::test::TempDir root;
    const bool structures = zeb::test::runFamily<zeb::test::StructureChildren>(root.path(), count, seed);
    const bool elements = zeb::test::runFamily<zeb::test::ElementChildren>(root.path(), count, seed);
    return structures && elements ? 0 : 1;
}

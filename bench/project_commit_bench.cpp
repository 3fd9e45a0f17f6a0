// The commit of a changed project as the single-record forms do it (hold, read again, compare
// with the snapshot, write) against a PROJECT file of 100,000 projects, beside a plain SQLite
// UPDATE of the same row in its own transaction on the same database. Both write with the
// file's durability (WAL, synchronous=FULL).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ratio_reporter.h"
#include "support/temp_dir.h"
#include "model/records.h"
#include "protocol_commit.h"
#include "runtime/records/sqlite_driver.h"

namespace {

// Two benchmarks rename one project in the same database file, the first through a bound record
// file and protocolCommits, the second through a prepared UPDATE on its own SQLite connection.
// Both reach the file through database(), whose first call builds it before any timed loop starts;
// the later calls share it. main compares the medians of their repetitions and accepts a ratio of
// up to 1.5.
constexpr int kProjects = 100000;
// Must lie in 1..kProjects: outside it the keyed read finds no project and the UPDATE changes no
// row.
constexpr double kChanged = 50000;

struct ProjectDatabase {
    zeb::test::TempDir scratch;
    // Refers into scratch, so scratch must stay declared above it: members are initialised in the
    // order of their declaration.
    const std::filesystem::path& dir = scratch.path();
    ProjectBuffer buf{};
    std::unique_ptr<zeb::RecordFile> file;

    ProjectDatabase() {
        zeb::SqliteDriver driver(dir);
        file = driver.bind(ProjectLayout, buffersOf(buf));
        file->create();
        file->open(zeb::OpenMode::Shared);
        file->beginTransaction(5);
        for (int i = 1; i <= kProjects; ++i) {
            zeb::clearRecord(ProjectLayout, file->buffers().record);
            zeb::clearMemo(file->buffers().memo);
            buf.PROJECT_NO = i;
            setText(buf.PROJECT_NAME, "Project " + std::to_string(i));
            setText(buf.PROJECT_TEXT, "Comments of project " + std::to_string(i));
            file->add();
        }
        file->commit();
    }
    ~ProjectDatabase() { file.reset(); }  // closed before the directory goes
};

ProjectDatabase& database() {
    static ProjectDatabase db;
    return db;
}

void ProtocolCommit(benchmark::State& state) {
    ProjectDatabase& db = database();
    zeb::bench::protocolCommits(state, *db.file, db.buf, kChanged);
}

void RawSqliteUpdate(benchmark::State& state) {
    ProjectDatabase& db = database();
    sqlite3* raw = nullptr;
    sqlite3_open_v2((db.dir / "PROJECT.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(raw, 5000);
    // synchronous belongs to a connection and is not stored in the file, so it has to be set here
    // for the UPDATE to pay for the same syncs.
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE \"PROJECT\" SET \"PROJECT_NAME\" = ?1 WHERE \"PROJECT_NO\" = ?2", -1, &update,
                       nullptr);
    if (update == nullptr) state.SkipWithError(sqlite3_errmsg(raw));
    long n = 0;
    for (auto _ : state) {
        if (update == nullptr) break;
        const std::string name = "Raw " + std::to_string(++n);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(update, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(update, 2, kChanged);
        if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(raw));
        // A stepped statement takes new bindings only after a reset.
        sqlite3_reset(update);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_close_v2(raw);
}

}  // namespace

int main(int argc, char** argv) {
    // Both wait mostly for the disk, which the machine's other work slows by the second: many
    // short rounds, so that both sides meet the same disk.
    const auto us = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->MinTime(0.05); };
    zeb::bench::registerRounds({{"RawSqliteUpdate", RawSqliteUpdate, us}, {"ProtocolCommit", ProtocolCommit, us}}, 15);
    return zeb::bench::runWithComparisons(
        argc, argv, {{"commit of a change / raw SQLite UPDATE", "ProtocolCommit/min_time:0.050", "RawSqliteUpdate/min_time:0.050", 1.5}});
}

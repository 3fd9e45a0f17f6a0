// The browse service through the headless screen, on the project list's window: opening the
// list and drawing its first page on files of 1,000 and 1,000,000 projects (the cost must not
// grow with the file), and a key press (Down, PgDn) until the list and the detail fields are
// drawn again. Raw SQLite reading the same first page on the same file gives the yardstick.
//
// The two files are built once with raw SQLite in one transaction and kept under the system's
// temporary directory (zebdict-browse-bench/), since a million adds take a while.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "model/records.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/headless_backend.h"
#include "runtime/widgets/browse.h"
#include "prebuilt_file.h"
#include "project_list_harness.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

using zeb::bench::checkSqlite;

// A directory holding PROJECT.db with `records` projects numbered 1..records.
fs::path projectFile(long records) {
    return zeb::bench::prebuiltFile<ProjectBuffer>(
        "zebdict-browse-bench", "projects-" + std::to_string(records), ProjectLayout, [records](sqlite3* db) {
            sqlite3_stmt* st = nullptr;
            checkSqlite(sqlite3_prepare_v2(db,
                                     "INSERT INTO \"PROJECT\" (\"PROJECT_NO\", \"PROJECT_NAME\", \"DATE_OF_PROJECT\", "
                                     "\"DATE_COMPLETED\", \"PROJECT_MILES\", \"PROJECT_TEXT\") VALUES (?, ?, ?, 0, ?, ?)",
                                     -1, &st, nullptr),
                  db, "prepare");
            for (long n = 1; n <= records; ++n) {
                const std::string name = "Project number " + std::to_string(n);
                const std::string miles = "Milestone " + std::to_string(n % 17);
                const std::string memo = "Comments on project " + std::to_string(n) + ", written by the analyst.";
                sqlite3_bind_double(st, 1, static_cast<double>(n));
                sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 3, static_cast<int>(70000 + n % 1000));
                sqlite3_bind_text(st, 4, miles.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 5, memo.c_str(), -1, SQLITE_TRANSIENT);
                checkSqlite(sqlite3_step(st), db, "insert");
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        });
}

// One station with the file open, for the whole run.
struct Station {
    ProjectBuffer buf{};
    zeb::SqliteDriver driver;
    std::unique_ptr<zeb::RecordFile> file;
    explicit Station(const fs::path& dir) : driver(dir), file(driver.bind(ProjectLayout, buffersOf(buf))) {
        if (file->open(zeb::OpenMode::Shared) != zeb::Status::Ok) {
            std::fprintf(stderr, "browse_bench: cannot open %s\n", dir.c_str());
            std::exit(1);
        }
    }
};

Station& station(long records) {
    static std::map<long, std::unique_ptr<Station>> stations;
    auto& s = stations[records];
    if (!s) s = std::make_unique<Station>(projectFile(records));
    return *s;
}

struct ProjectList : zeb::bench::ProjectList {
    explicit ProjectList(Station& s) : zeb::bench::ProjectList(*s.file, s.buf) {}
};

void BM_BrowseFirstPage(benchmark::State& state) {
    Station& st = station(state.range(0));
    zeb::useHeadlessScreen();
    for (auto _ : state) {
        ProjectList list(st);
        list.open();
        list.settle();
        zeb::screen().refresh();
        list.browse.end();
    }
}

// Raw SQLite reading the same ten projects in key order from the same file.
void BM_RawSqliteFirstPage(benchmark::State& state) {
    const fs::path dir = projectFile(state.range(0));
    sqlite3* db = nullptr;
    checkSqlite(sqlite3_open_v2((dir / "PROJECT.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        checkSqlite(sqlite3_prepare_v2(db,
                                 "SELECT * FROM \"PROJECT\" ORDER BY \"PROJECT_NO\", \"RECORD_ID\" LIMIT 10", -1,
                                 &st, nullptr),
              db, "prepare");
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, 1);
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// One key press on an open list until it and the detail fields are drawn again. At the end of
// the file the next press goes Home, so the list keeps moving.
void keyPresses(benchmark::State& state, zeb::KeyCode k) {
    Station& st = station(state.range(0));
    zeb::HeadlessBackend& backend = zeb::useHeadlessScreen();
    ProjectList list(st);
    list.open();
    list.settle();
    zeb::KeyCode next = k;
    for (auto _ : state) {
        backend.press(next);
        next = list.settle() ? k : zeb::key::Home;
    }
    list.browse.end();
}
void BM_BrowseLineDown(benchmark::State& state) { keyPresses(state, zeb::key::Down); }
void BM_BrowsePageDown(benchmark::State& state) { keyPresses(state, zeb::key::PgDn); }

}  // namespace

int main(int argc, char** argv) {
    const auto sizes = [](benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond); };
    zeb::bench::registerRounds({{"BM_BrowseFirstPage", BM_BrowseFirstPage, sizes},
                                {"BM_RawSqliteFirstPage", BM_RawSqliteFirstPage, sizes},
                                {"BM_BrowseLineDown", BM_BrowseLineDown, sizes},
                                {"BM_BrowsePageDown", BM_BrowsePageDown, sizes}});
    return zeb::bench::runWithComparisons(
        argc, argv,
        {{"first page, 1,000,000 vs 1,000 projects", "BM_BrowseFirstPage/1000000", "BM_BrowseFirstPage/1000", 1.2},
         {"line down redrawn, 1,000,000 projects", "BM_BrowseLineDown/1000000", "", 2.0},
         {"page down redrawn, 1,000,000 projects", "BM_BrowsePageDown/1000000", "", 2.0}});
}

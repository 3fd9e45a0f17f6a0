// The library pop-up of the element form (SelectLibraryItem itself, on the headless screen)
// over 100,000 entries against 100: opening it until its first page is drawn and leaving
// again, and the same with one key press (Down, PgDn) between. The browse reads a page at a
// time, so the size of the file must not show.
//
// The files are written in key order and kept under the system's temporary directory
// (zebdict-library-bench/).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "model/files.h"
#include "pickers/select_library_item.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/headless_backend.h"
#include "prebuilt_file.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

// A directory holding LIBRARY.db with `entries` field types, named so that they come in key order.
fs::path libraryFile(long entries) {
    return zeb::bench::prebuiltFile<LibraryBuffer>(
        "zebdict-library-bench", "library-" + std::to_string(entries), LibraryLayout, [entries](sqlite3* db) {
            sqlite3_stmt* st = nullptr;
            zeb::bench::checkSqlite(sqlite3_prepare_v2(db,
                                                       "INSERT INTO \"LIBRARY\" (\"FIELD_TYPE_DEF\", \"DATATYPE\", "
                                                       "\"FORMAT\", \"LENGTH\", \"TEXT\") VALUES (?, ?, ?, ?, ?)",
                                                       -1, &st, nullptr),
                                    db, "prepare");
            static const char* const kTypes[] = {"Alphanumeric", "Date", " Numeric", " Time", " Currency"};
            for (long n = 1; n <= entries; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "Type %07ld", n);
                const std::string text = "Field type " + std::to_string(n) + " of the library.";
                sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, kTypes[n % 5], -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 3, "@n6.2", -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 4, static_cast<double>(n % 100000) / 100.0);
                sqlite3_bind_text(st, 5, text.c_str(), -1, SQLITE_TRANSIENT);
                zeb::bench::checkSqlite(sqlite3_step(st), db, "insert");
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        });
}

// The program's files bound to the directory of `entries` entries (kept bound between runs of
// the same size, so that the file is opened once, as in the program).
void useLibrary(long entries) {
    static long bound = -1;
    if (bound == entries) return;
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(libraryFile(entries)));
    InitRecordBuffers();
    bound = entries;
}

// Opens the pop-up, presses `key` (none when key::None) and leaves with Escape.
void popup(benchmark::State& state, zeb::KeyCode key) {
    const long entries = state.range(0);
    libraryFile(entries);
    useLibrary(entries);
    zeb::HeadlessBackend& backend = zeb::useHeadlessScreen();
    for (auto _ : state) {
        if (key != zeb::key::None) backend.press(key);
        backend.press(zeb::key::Esc);
        if (SelectLibraryItem() != LibraryChoice::None) state.SkipWithError("the pop-up chose an entry");
    }
}

void BM_PopupFirstPage(benchmark::State& state) { popup(state, zeb::key::None); }
void BM_PopupLineDown(benchmark::State& state) { popup(state, zeb::key::Down); }
void BM_PopupPageDown(benchmark::State& state) { popup(state, zeb::key::PgDn); }

}  // namespace

int main(int argc, char** argv) {
    const auto sizes = [](benchmark::internal::Benchmark* b) { b->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond); };
    zeb::bench::registerRounds({{"BM_PopupFirstPage", BM_PopupFirstPage, sizes},
                                {"BM_PopupLineDown", BM_PopupLineDown, sizes},
                                {"BM_PopupPageDown", BM_PopupPageDown, sizes}});
    return zeb::bench::runWithComparisons(
        argc, argv,
        {{"pop-up first page, 100,000 vs 100 entries", "BM_PopupFirstPage/100000", "BM_PopupFirstPage/100", 1.2},
         {"pop-up + Down, 100,000 vs 100 entries", "BM_PopupLineDown/100000", "BM_PopupLineDown/100", 1.2},
         {"pop-up + PgDn, 100,000 vs 100 entries", "BM_PopupPageDown/100000", "BM_PopupPageDown/100", 1.2}});
}

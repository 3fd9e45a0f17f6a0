#pragma once
// Data files for the benchmarks, built once with raw SQLite in one transaction and kept under
// the system's temporary directory, since a large file takes a while to write. A file is built
// beside its final place and renamed into it, so an interrupted build is never used.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/records/sqlite_driver.h"

namespace zeb::bench {

// Ends the benchmark with a message when an SQLite call failed.
inline void checkSqlite(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "bench: %s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
}

// The directory <temp>/<root>/<name> holding the file of `layout` (created empty by the
// record-file services as `Buffer`'s file), filled by `fill` inside one transaction.
template <class Buffer>
std::filesystem::path prebuiltFile(const std::string& root, const std::string& name, const RecordLayout& layout,
                                   const std::function<void(sqlite3*)>& fill) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / root;
    const fs::path dir = base / name;
    if (fs::exists(dir / "complete")) return dir;

    const fs::path building = base / ("building-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(building);
    fs::create_directories(building);
    {
        Buffer b{};
        SqliteDriver driver{building};
        auto file = driver.bind(layout, buffersOf(b));
        if (file->create() != Status::Ok) checkSqlite(SQLITE_ERROR, nullptr, "create the file");
    }
    std::fprintf(stderr, "bench: building %s ...\n", dir.c_str());
    sqlite3* db = nullptr;
    const fs::path data = building / (std::string(layout.fileName) + ".db");
    checkSqlite(sqlite3_open(data.c_str(), &db), db, "open");
    checkSqlite(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    fill(db);
    checkSqlite(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    std::FILE* done = std::fopen((building / "complete").c_str(), "w");
    if (done) std::fclose(done);
    fs::remove_all(dir);
    fs::rename(building, dir);
    return dir;
}

}  // namespace zeb::bench

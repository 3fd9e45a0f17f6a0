#pragma once
// Owning handles for SQLite connections and statements, and the mapping of SQLite result codes
// to runtime statuses.
#include <sqlite3.h>

#include <memory>

#include "runtime/core/status.h"

namespace zeb {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteCloser>;

// Resets a statement and drops its bindings when the scope ends, so that no read statement
// stays open between calls (an open statement would pin an old snapshot of the file).
class StatementRun {
public:
    explicit StatementRun(sqlite3_stmt* st) : st_(st) {}
    ~StatementRun() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3_stmt* st_;
};

// Runs SQL that returns no rows; the SQLite result code.
inline int execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The status for a failed SQLite call (rc is an extended result code).
Status statusForSqlite(int rc);

}  // namespace zeb

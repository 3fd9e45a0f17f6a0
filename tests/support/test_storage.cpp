/*
 * Gives a test its storage on SQLite or PostgreSQL and raw SQL access beside it, as environment
 * variables decide at each call. On PostgreSQL, testSchema ties the parts together: testDriver,
 * RawSql, dropTestStorage and endTestSessions each derive the schema name from the directory's
 * path, so no name is passed between them. testDriver and RawSql also count their uses, and a
 * listener registered at program start reads that count when a test ends.
 */
#include "support/test_storage.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/records/postgres_driver.h"
#include "runtime/records/sqlite_driver.h"
#include "support/raw_db.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

std::string setting(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string server() { return setting("ZEB_TEST_PG"); }

// A run on PostgreSQL without a server skips every test, saying why.
class ServerCheck : public ::testing::Environment {
    void SetUp() override {
        if (onPostgres() && server().empty())
            GTEST_SKIP() << "PostgreSQL tests skipped: ZEB_TEST_PG is not set (scripts/test.sh starts a server)";
    }
};

// Every test program runs a second time on PostgreSQL. A test that used none of the test
// storage there (no testDriver, no RawSql) ran just as it does on SQLite: it says so, and the
// rerun counts it as skipped (tests/CMakeLists.txt) rather than as a second pass.
int storageUses = 0;

class StorageUseCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { storageUses = 0; }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (!onPostgres() || storageUses > 0 || test.result()->Failed() || test.result()->Skipped()) return;
        std::printf("PostgreSQL run not needed: the test uses no test storage\n");
    }
};

// The initializer is run for its effects, before main starts the tests; the value itself only
// gives it a variable to initialize. GoogleTest takes ownership of the environment and the
// listener.
const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new ServerCheck);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StorageUseCheck);
    TempDir::whenRemoved = dropTestStorage;
    return true;
}();

}  // namespace

bool onPostgres() { return setting("ZEB_TEST_DRIVER") == "postgresql"; }

// The path's text is hashed as given, so callers must spell a directory the same way: a trailing
// slash gives another schema. The result is zt_ and 16 lowercase hex digits, 19 characters, which
// SQL accepts unquoted.
std::string testSchema(const std::filesystem::path& dir) {
    // FNV-1a of the directory's path.
    std::uint64_t h = 1469598103934665603ull;
    // unsigned char keeps bytes above 127 from being sign-extended into the upper bits; the
    // product wraps modulo 2^64.
    for (const unsigned char c : dir.string()) h = (h ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "zt_%016llx", static_cast<unsigned long long>(h));
    return name;
}

std::unique_ptr<RecordDriver> testDriver(const std::filesystem::path& dir, const Timing& timing) {
    ++storageUses;
    if (onPostgres()) {
        PostgresSettings s;
        s.schema = testSchema(dir);
        s.writeWait = timing.writeWait;
        s.clock = timing.clock;
        if (timing.readAhead) s.readAhead = *timing.readAhead;
        return std::make_unique<PostgresDriver>(server(), std::move(s));
    }
    SqliteSettings s;
    s.writeWait = timing.writeWait;
    s.clock = timing.clock;
    if (timing.readAhead) s.readAhead = *timing.readAhead;
    return std::make_unique<SqliteDriver>(dir, std::move(s));
}

// One of the two is set, by the driver of the run; the methods take a null sqlite to mean
// PostgreSQL.
struct RawSql::Impl {
    std::unique_ptr<RawDb> sqlite;
    PGconn* pg = nullptr;
};

RawSql::RawSql(const std::filesystem::path& dir, std::string_view file) : impl_(std::make_unique<Impl>()) {
    ++storageUses;
    if (onPostgres()) {
        impl_->pg = PQconnectdb(server().c_str());
        // Lets the tests' SQL name tables without the schema, as it does on SQLite.
        exec("SET search_path = " + testSchema(dir));
    } else {
        impl_->sqlite = std::make_unique<RawDb>(dir / (std::string(file) + ".db"));
    }
}

RawSql::~RawSql() {
    if (impl_->pg) PQfinish(impl_->pg);
}

// libpq reads the status of a null result as a fatal error, so a query that could not be sent also
// gives false.
bool RawSql::exec(const std::string& sql) {
    if (impl_->sqlite) return impl_->sqlite->exec(sql) == SQLITE_OK;
    PGresult* r = PQexec(impl_->pg, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// On PostgreSQL a failed query, an empty result and a NULL all give an empty string, so callers
// cannot tell them apart.
std::string RawSql::scalar(const std::string& sql) {
    if (impl_->sqlite) return impl_->sqlite->scalar(sql);
    std::string out;
    PGresult* r = PQexec(impl_->pg, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        out.assign(PQgetvalue(r, 0, 0), static_cast<std::size_t>(PQgetlength(r, 0, 0)));
    PQclear(r);
    return out;
}

std::vector<std::vector<std::string>> RawSql::rows(const std::string& sql, std::string* error) {
    std::vector<std::vector<std::string>> out;
    const auto failed = [&](const std::string& why) {
        if (error) *error = why;
        else ADD_FAILURE() << why << ": " << sql;
    };
    if (impl_->sqlite) {
        sqlite3* db = impl_->sqlite->get();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            failed(sqlite3_errmsg(db));
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string>& row = out.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_FLOAT) {
                    char buf[32];
                    // to_chars without a precision writes the shortest text that reads back as the
                    // same double: 0.1 stays 0.1 and 2.0 becomes 2.
                    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(st, c));
                    row.emplace_back(buf, ec == std::errc{} ? end : buf);
                } else {
                    // The text is fetched before its byte count, because the conversion to text
                    // can change the length. A NULL has a null pointer and length 0.
                    const auto* p = sqlite3_column_text(st, c);
                    row.emplace_back(p ? reinterpret_cast<const char*>(p) : "",
                                     static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
                }
            }
        }
        sqlite3_finalize(st);
        return out;
    }
    PGresult* r = PQexec(impl_->pg, sql.c_str());
    // Without a result object the reason is found on the connection. The loop below tests the
    // status again, so a failure returns no rows.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) failed(r ? PQresultErrorMessage(r) : PQerrorMessage(impl_->pg));
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
        std::vector<std::string>& row = out.emplace_back();
        for (int c = 0; c < PQnfields(r); ++c)
            row.emplace_back(PQgetvalue(r, i, c), static_cast<std::size_t>(PQgetlength(r, i, c)));
    }
    PQclear(r);
    return out;
}

// A file without records gives 0 on both: sqlite_sequence has no row for it yet, and max over no
// rows is NULL, which scalar turns into an empty string.
std::int64_t RawSql::lastRecordId(std::string_view file) {
    const std::string last = impl_->sqlite ? scalar("SELECT seq FROM sqlite_sequence WHERE name = '" + std::string(file) + "'")
                                       : scalar("SELECT max(record_id) FROM " + std::string(file));
    return last.empty() ? 0 : std::stoll(last);
}

void dropTestStorage(const std::filesystem::path& dir) {
    if (!onPostgres() || server().empty()) return;
    PGconn* pg = PQconnectdb(server().c_str());
    if (PQstatus(pg) == CONNECTION_OK) {
        // The first setting silences the notice about a schema that does not exist; the second
        // makes the drop give up after ten seconds when a session still holds a lock on a table.
        PQclear(PQexec(pg, "SET client_min_messages = warning; SET lock_timeout = 10000"));
        PQclear(PQexec(pg, ("DROP SCHEMA IF EXISTS " + testSchema(dir) + " CASCADE").c_str()));
    }
    PQfinish(pg);
}

// With no file open the count is 0 and the call still succeeds. A schema that does not exist makes
// the regnamespace cast fail, and with it the test.
bool endTestSessions(const std::filesystem::path& dir) {
    if (!onPostgres()) return true;
    PGconn* pg = PQconnectdb(server().c_str());
    // A file's connection holds the open lock (an advisory lock named by its table's id).
    const std::string sql = "SELECT count(pg_terminate_backend(l.pid, 10000)) FROM pg_locks l JOIN pg_class c ON "
                            "c.oid = l.classid WHERE l.locktype = 'advisory' AND l.objsubid = 2 AND l.objid = 0 AND "
                            "c.relnamespace = '" + testSchema(dir) + "'::regnamespace";
    PGresult* r = PQexec(pg, sql.c_str());
    const bool ended = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ended) ADD_FAILURE() << PQerrorMessage(pg);
    PQclear(r);
    PQfinish(pg);
    return ended;
}

}  // namespace zeb::test

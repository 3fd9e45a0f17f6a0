#pragma once
// Live databases for the ddl, import and diff tests: an SQLite file made from SQL, and a
// PostgreSQL schema of its own (unique to the test process, dropped at the end) on the test
// server named by ZEB_TEST_PG. Both read back through the program's catalogue readers.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands/live_schema_postgres.h"
#include "commands/live_schema_sqlite.h"

namespace zeb::test {

// A schema with several tables, a primary key of one and of two columns, composite and
// descending indexes, a UNIQUE constraint, and most column types; the same SQL builds it in
// SQLite and in PostgreSQL.
inline const char* const kShopSchema = R"sql(
CREATE TABLE customers (id INTEGER, last_name VARCHAR(40), first_name VARCHAR(30), email TEXT,
                        balance NUMERIC(10,2), born DATE, active BOOLEAN, CONSTRAINT customers_pkey PRIMARY KEY (id));
CREATE INDEX customers_name ON customers (last_name, first_name DESC);
CREATE UNIQUE INDEX customers_email ON customers (email);
CREATE TABLE orders (order_no BIGINT, customer_id INTEGER, placed TIMESTAMP, weight REAL, total DOUBLE PRECISION,
                     qty SMALLINT, note TEXT, PRIMARY KEY (order_no));
CREATE INDEX orders_placed ON orders (placed DESC);
CREATE INDEX orders_customer ON orders (customer_id, placed);
CREATE TABLE order_lines (order_no BIGINT, line_no SMALLINT, price NUMERIC(12,3), starts TIME,
                          PRIMARY KEY (order_no, line_no));
CREATE TABLE tags (name VARCHAR(20) UNIQUE, "Odd ""quoted"" name" NUMERIC);
)sql";

inline std::string sqliteError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "no database"; }

// Runs `sql` on the SQLite file `path` (made when missing); "" or the error.
inline std::string runSqlite(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        error = sqliteError(db);
    sqlite3_close(db);
    return error;
}

inline model::Schema readSqlite(const std::filesystem::path& path) {
    model::Schema s;
    std::string error;
    EXPECT_TRUE(commands::readSqliteSchema(path, s, error)) << error;
    return s;
}

// A schema of its own on the PostgreSQL test server; available() is false when ZEB_TEST_PG is
// not set (the test then skips).
class PgSchema {
public:
    PgSchema() {
        const char* conninfo = std::getenv("ZEB_TEST_PG");
        if (!conninfo || !*conninfo) return;
        conninfo_ = conninfo;
        static int made = 0;
        name_ = "zeb_ddl_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
        conn_ = PQconnectdb(conninfo_.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            ADD_FAILURE() << "ZEB_TEST_PG: " << PQerrorMessage(conn_);
            return;
        }
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // "drop cascades to ..." is expected
        EXPECT_EQ(run("DROP SCHEMA IF EXISTS \"" + name_ + "\" CASCADE; CREATE SCHEMA \"" + name_ + "\""), "");
    }
    ~PgSchema() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) run("DROP SCHEMA IF EXISTS \"" + name_ + "\" CASCADE");
        if (conn_) PQfinish(conn_);
    }
    PgSchema(const PgSchema&) = delete;
    PgSchema& operator=(const PgSchema&) = delete;

    bool available() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    const std::string& name() const { return name_; }
    const std::string& conninfo() const { return conninfo_; }

    // Runs `sql` in the schema; "" or the server's message.
    std::string inSchema(const std::string& sql) { return run("SET search_path TO \"" + name_ + "\";\n" + sql); }

    model::Schema read() {
        model::Schema s;
        std::string error;
        EXPECT_TRUE(commands::readPostgresSchema(conninfo_, name_, s, error)) << error;
        return s;
    }

private:
    std::string run(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        std::string error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? "" : PQerrorMessage(conn_);
        PQclear(r);
        return error;
    }
    std::string conninfo_;
    std::string name_;
    PGconn* conn_ = nullptr;
};

}  // namespace zeb::test

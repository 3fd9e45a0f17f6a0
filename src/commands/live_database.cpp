/*
 * Runs schema-changing SQL on an SQLite file or a PostgreSQL server behind one interface.
 * openLiveDatabase picks the implementation from the source's kind and hands out a connection only
 * once it has opened. A caller then asks its counts, calls begin, runs its statements and ends
 * with commit or rollback; the reason for a failure comes back in the caller's error string. From
 * begin to the end of the transaction the SQLite side remembers whether foreign keys were
 * enforced, so that it can put that back.
 */
#include "commands/live_database.h"

#include <sqlite3.h>

#include <chrono>

#include "commands/ddl_render.h"
#include "commands/live_schema_postgres.h"
#include "runtime/records/postgres_connection.h"

namespace zeb::commands {
namespace {

class SqliteDatabase final : public LiveDatabase {
public:
    // Takes over the handle: the destructor closes it, so the caller must not.
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    ~SqliteDatabase() override { sqlite3_close_v2(db_); }

    bool execute(const std::string& sql, std::string& error) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : sqlite3_errmsg(db_);
        // SQLite allocated the message, so it is copied into `error` first and then released with
        // sqlite3_free, which accepts null.
        sqlite3_free(message);
        return false;
    }

    std::optional<long long> count(const std::string& sql, std::string& error) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return std::nullopt;
        }
        std::optional<long long> n;
        if (sqlite3_step(statement) == SQLITE_ROW) n = sqlite3_column_int64(statement, 0);
        else error = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        return n;
    }

    // The name is compared byte for byte, so `table` must be spelled as SQLite stored it.
    std::vector<std::string> triggersOf(const std::string& table, std::string& error) override {
        std::vector<std::string> out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 ORDER BY name",
                               -1, &statement, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return out;
        }
        sqlite3_bind_text(statement, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(statement, 0)) out.emplace_back(reinterpret_cast<const char*>(text));
        sqlite3_finalize(statement);
        return out;
    }

    std::vector<model::Check> namedChecks(const std::string&, std::string&) override { return {}; }

    bool begin(std::string& error) override {
        const std::optional<long long> enforced = count("PRAGMA foreign_keys", error);
        if (!enforced) return false;
        foreignKeys_ = *enforced != 0;
        return execute("PRAGMA foreign_keys = OFF; BEGIN IMMEDIATE", error);
    }

    // The check gives one row per broken reference even with enforcement off, and counts those
    // that were there before begin. Three of them stop the commit with "3 rows refer to a row that
    // is not there"; the transaction is then still open until rollback() ends it.
    bool commit(std::string& error) override {
        const std::optional<long long> broken = count("SELECT count(*) FROM pragma_foreign_key_check", error);
        if (!broken) return false;
        if (*broken > 0) {
            error = std::to_string(*broken) + (*broken == 1 ? " row refers" : " rows refer") +
                    " to a row that is not there (PRAGMA foreign_key_check)";
            return false;
        }
        if (!execute("COMMIT", error)) return false;
        restoreForeignKeys();
        return true;
    }

    void rollback() override {
        std::string ignored;
        execute("ROLLBACK", ignored);
        restoreForeignKeys();
    }

private:
    void restoreForeignKeys() {
        std::string ignored;
        if (foreignKeys_) execute("PRAGMA foreign_keys = ON", ignored);
    }

    sqlite3* db_;
    bool foreignKeys_ = false;
};

class PostgresDatabase final : public LiveDatabase {
public:
    bool open(const std::string& conninfo, const std::string& schema, std::string& error) {
        if (!connection_.connect(conninfo, std::chrono::seconds(10))) {
            error = connection_.why();
            return false;
        }
        // Set outside a transaction, the path lasts for the session and a later rollback does not
        // undo it. namedChecks depends on it through current_schema().
        return schema.empty() || execute("SET search_path TO " + quoteName(schema), error);
    }

    bool execute(const std::string& sql, std::string& error) override {
        const PgResult result = connection_.exec(sql);
        if (succeeded(result.get())) return true;
        connection_.outcome(result.get(), error);
        return false;
    }

    // The query must give exactly one row holding an integer: std::stoll throws on other text, and
    // a NULL arrives as an empty string.
    std::optional<long long> count(const std::string& sql, std::string& error) override {
        const PgResult result = connection_.exec(sql);
        if (!succeeded(result.get()) || PQntuples(result.get()) != 1) {
            connection_.outcome(result.get(), error);
            return std::nullopt;
        }
        return std::stoll(PQgetvalue(result.get(), 0, 0));
    }

    std::vector<std::string> triggersOf(const std::string&, std::string&) override { return {}; }

    std::vector<model::Check> namedChecks(const std::string& table, std::string& error) override {
        PgParams params;
        params.add(table);
        const PgResult result = connection_.runOnce(
            "SELECT c.conname, pg_get_constraintdef(c.oid, true) FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid "
            "WHERE c.contype = 'c' AND t.relname = $1 AND t.relnamespace = current_schema()::regnamespace ORDER BY 1",
            params);
        std::vector<model::Check> out;
        if (!succeeded(result.get())) {
            connection_.outcome(result.get(), error);
            return out;
        }
        for (int row = 0; row < PQntuples(result.get()); ++row)
            out.push_back({PQgetvalue(result.get(), row, 0), checkExpression(PQgetvalue(result.get(), row, 1))});
        return out;
    }

    bool begin(std::string& error) override { return execute("BEGIN", error); }
    bool commit(std::string& error) override { return execute("COMMIT", error); }
    void rollback() override {
        std::string ignored;
        execute("ROLLBACK", ignored);
    }

private:
    PgConnection connection_;
};

}  // namespace

std::unique_ptr<LiveDatabase> openLiveDatabase(const LiveSource& source, const std::string& pgSchema, std::string& error) {
    if (source.kind == LiveSource::Kind::Sqlite) {
        sqlite3* db = nullptr;
        // The file must be there already: a misspelled name must not become a new, empty database.
        if (sqlite3_open_v2(source.from.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails; it carries the message
            // and still has to be closed.
            error = source.from + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
            sqlite3_close_v2(db);
            return nullptr;
        }
        // Statements wait up to 10 seconds for another connection's lock before they fail as busy.
        sqlite3_busy_timeout(db, 10000);
        return std::make_unique<SqliteDatabase>(db);
    }
    if (source.kind == LiveSource::Kind::Postgresql) {
        auto db = std::make_unique<PostgresDatabase>();
        if (!db->open(source.from, pgSchema, error)) return nullptr;
        return db;
    }
    error = source.from + " is neither an SQLite file nor a PostgreSQL connection string";
    return nullptr;
}

}  // namespace zeb::commands

#include "commands/live_schema_sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>

#include "runtime/records/sqlite_handle.h"

namespace zeb::commands {
namespace {

std::string columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

class Catalogue {
public:
    explicit Catalogue(sqlite3* db) : db_(db) {}

    // Runs `sql` with `argument` bound to ?1 (when given), calling `row` for each row. The
    // statements are prepared once and run again for every table and index.
    bool query(const char* sql, const std::string* argument, const std::function<void(sqlite3_stmt*)>& row) {
        SqliteStatement& st = statements_[sql];
        if (!st) {
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr) != SQLITE_OK) return fail();
            st.reset(raw);
        }
        StatementRun run(st.get());
        if (argument) sqlite3_bind_text(st.get(), 1, argument->data(), static_cast<int>(argument->size()), SQLITE_TRANSIENT);
        for (;;) {
            const int rc = sqlite3_step(st.get());
            if (rc == SQLITE_DONE) return true;
            if (rc != SQLITE_ROW) return fail();
            row(st.get());
        }
    }
    const std::string& error() const { return error_; }

private:
    bool fail() {
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    sqlite3* db_;
    std::string error_;
    std::map<const char*, SqliteStatement> statements_;
};

struct IndexEntry {
    std::string name;
    bool unique = false;
    std::string origin;  // "c" CREATE INDEX, "u" UNIQUE constraint, "pk" PRIMARY KEY
    bool partial = false;
};

bool readTable(Catalogue& cat, model::SchemaTable& t, std::vector<std::string>& notes) {
    std::vector<std::pair<int, std::string>> primary;  // (position in the key, column)
    const bool columns = cat.query("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid", &t.name,
                                   [&](sqlite3_stmt* st) {
                                       model::SchemaColumn c{columnText(st, 0), model::parseSqlType(columnText(st, 1))};
                                       if (const int pk = sqlite3_column_int(st, 2); pk > 0) primary.emplace_back(pk, c.name);
                                       t.columns.push_back(std::move(c));
                                   });
    if (!columns) return false;

    std::vector<IndexEntry> entries;
    const bool list = cat.query("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1) ORDER BY name", &t.name,
                                [&](sqlite3_stmt* st) {
                                    entries.push_back({columnText(st, 0), sqlite3_column_int(st, 1) != 0,
                                                       columnText(st, 2), sqlite3_column_int(st, 3) != 0});
                                });
    if (!list) return false;

    model::SchemaIndex pk{t.name + "_pkey", model::IndexKind::Primary, {}};
    std::sort(primary.begin(), primary.end());
    for (const auto& [position, name] : primary) pk.columns.push_back({name, false});

    for (const IndexEntry& e : entries) {
        model::SchemaIndex i{e.name, e.unique ? model::IndexKind::Unique : model::IndexKind::Plain, {}};
        bool expression = false;
        const bool read = cat.query("SELECT cid, name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
                                    &e.name, [&](sqlite3_stmt* st) {
                                        if (sqlite3_column_int(st, 0) < 0) expression = true;
                                        i.columns.push_back({columnText(st, 1), sqlite3_column_int(st, 2) != 0});
                                    });
        if (!read) return false;
        if (e.origin == "pk") {
            pk.columns = i.columns;  // the index tells the directions
            continue;
        }
        if (expression || e.partial) {
            notes.push_back(t.name + ": index \"" + e.name + "\" is " + (expression ? "on an expression" : "partial") +
                            ", which the dictionary cannot hold; left out");
            continue;
        }
        if (e.origin == "u") {
            i.name = t.name;
            for (const model::IndexColumn& c : i.columns) i.name += "_" + c.name;
            i.name += "_key";
        }
        t.indexes.push_back(std::move(i));
    }
    if (!pk.columns.empty()) t.indexes.push_back(std::move(pk));
    model::orderIndexes(t);
    return true;
}

}  // namespace

bool readSqliteSchema(const std::filesystem::path& file, model::Schema& out, std::string& error) {
    out = {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such database file";
        return false;
    }
    // A link the user named is followed here, once: SQLite then opens only the regular file.
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2((ec ? file : real).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) {
        error = file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "cannot be opened");
        return false;
    }
    // One read transaction: the catalogue is read as one moment of the database, under one lock.
    zeb::execute(raw, "BEGIN");
    Catalogue cat(raw);
    const bool tables = cat.query(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
        nullptr, [&](sqlite3_stmt* st) { out.tables.push_back({columnText(st, 0), {}, {}}); });
    bool read = tables;
    for (model::SchemaTable& t : out.tables) {
        if (!read) break;
        read = readTable(cat, t, out.notes);
    }
    zeb::execute(raw, "COMMIT");
    if (!read) {
        error = file.string() + ": " + cat.error();
        out = {};
        return false;
    }
    return true;
}

}  // namespace zeb::commands

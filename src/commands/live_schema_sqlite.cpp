#include "commands/live_schema_sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>

#include "commands/sqlite_statement.h"
#include "model/schema_fields.h"
#include "model/sql_tokens.h"
#include "runtime/records/sqlite_handle.h"
#include "runtime/text/strings.h"

namespace zeb::commands {
namespace {

// The text is asked for before the byte count, because sqlite3_column_bytes counts the form the
// last conversion left. A NULL gives an empty string, so callers that must tell NULL from '' ask
// sqlite3_column_type first.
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
        // The key is the address of the text, not its characters, so `sql` must be a literal or
        // otherwise outlive the Catalogue. A row callback must not call query with the same text,
        // as it would disturb the statement being stepped.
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
    // Copies the message at once, since a later call on the connection can replace it; error()
    // therefore still holds it after the COMMIT in readSqliteSchema.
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

constexpr std::size_t kNameSize = 40;  // the dictionary's name fields: made-up names fit them

model::ReferentialAction actionOf(const std::string& text) {
    const std::string a = upper(text);
    if (a == "CASCADE") return model::ReferentialAction::Cascade;
    if (a == "RESTRICT") return model::ReferentialAction::Restrict;
    if (a == "SET NULL") return model::ReferentialAction::SetNull;
    if (a == "SET DEFAULT") return model::ReferentialAction::SetDefault;
    return model::ReferentialAction::NoAction;
}

// {"a", "b"} gives _a_b: the leading underscore joins the columns to the table name put before
// them.
std::string joinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += "_" + n;
    return out;
}

class TableReader {
public:
    TableReader(Catalogue& cat, model::SchemaTable& t, std::vector<std::string>& notes) : cat_(cat), t_(t), notes_(notes) {}

    // The order matters. The parsed statement comes first, as the column extras and madeName draw
    // on it. The columns come before the indexes, because index() looks up a column's collation by
    // using its cid as a position in t_.columns.
    bool read(const std::string& createSql) {
        statement_ = readTableStatement(createSql);
        const SqliteTableStatement& statement = statement_;
        for (const std::string& what : statement.notKept) note(what + "; left out");
        t_.checks = statement.checks;
        std::vector<std::pair<int, std::string>> primary;  // (position in the key, column)
        const bool columns = cat_.query(
            "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1) ORDER BY cid", &t_.name,
            [&](sqlite3_stmt* st) {
                if (sqlite3_column_int(st, 5) == 1) return;  // a virtual table's hidden column
                model::SchemaColumn c;
                c.name = columnText(st, 0);
                const std::string declared = columnText(st, 1);
                c.type = model::parseSqlType(declared);
                if (trim(declared).empty()) note("column " + c.name + " has no declared type, which the dictionary cannot say; taken as TEXT");
                c.notNull = sqlite3_column_int(st, 2) != 0;
                // A NULL here means there is no DEFAULT clause, so defaultValue is left alone;
                // DEFAULT NULL arrives as the text NULL and is kept.
                if (sqlite3_column_type(st, 3) != SQLITE_NULL) c.defaultValue = model::withoutOuterParentheses(columnText(st, 3));
                if (const int pk = sqlite3_column_int(st, 4); pk > 0) primary.emplace_back(pk, c.name);
                if (const auto extras = statement.columns.find(lower(c.name)); extras != statement.columns.end()) {
                    c.checks = extras->second.checks;
                    c.collation = extras->second.collation;
                    if (extras->second.autoincrement) c.generated = model::Generated::Autoincrement;
                }
                t_.columns.push_back(std::move(c));
            });
        if (!columns) return false;

        std::vector<IndexEntry> entries;
        const bool list = cat_.query("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1) ORDER BY name",
                                     &t_.name, [&](sqlite3_stmt* st) {
                                         entries.push_back({columnText(st, 0), sqlite3_column_int(st, 1) != 0,
                                                            columnText(st, 2), sqlite3_column_int(st, 3) != 0});
                                     });
        if (!list) return false;

        model::SchemaIndex pk;
        pk.name = model::fittedName(t_.name + "_pkey", kNameSize);
        pk.kind = model::IndexKind::Primary;
        // Sorting by position puts the key in its declared order: for columns a, b and PRIMARY KEY
        // (b, a) the pairs (2, a), (1, b) become b, a.
        std::sort(primary.begin(), primary.end());
        for (const auto& [position, name] : primary) pk.columns.push_back({name, false});
        // An INTEGER PRIMARY KEY of a rowid table has no index in this list, so its columns stay
        // as collected above.
        for (const IndexEntry& e : entries) {
            model::SchemaIndex i;
            if (!index(e, i)) return false;
            if (e.origin == "pk") {
                pk.columns = i.columns;  // the index tells the directions
                continue;
            }
            if (!i.name.empty()) t_.indexes.push_back(std::move(i));
        }
        if (!pk.columns.empty()) t_.indexes.push_back(std::move(pk));
        if (!foreignKeys()) return false;
        model::orderIndexes(t_);
        return true;
    }

private:
    // The index `e` in `i` (its name left empty when it is not kept); false when the catalogue
    // cannot be read.
    bool index(const IndexEntry& e, model::SchemaIndex& i) {
        i = {};
        i.name = e.name;
        i.kind = e.unique ? model::IndexKind::Unique : model::IndexKind::Plain;
        std::vector<int> expressionAt;
        bool collated = false;
        // key = 1 leaves out the columns SQLite appends to find the table row, so one result row
        // is one part of the index as written, and their number can be compared with
        // statement.parts.
        const bool read = cat_.query("SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
                                     &e.name, [&](sqlite3_stmt* st) {
                                         const int cid = sqlite3_column_int(st, 0);
                                         // A cid of -2 marks an expression, whose name is NULL.
                                         // Its place is noted before the push below: for an index
                                         // on (a, lower(b)) expressionAt becomes {1}.
                                         if (cid == -2) expressionAt.push_back(static_cast<int>(i.columns.size()));
                                         // A column's index takes the column's collation; only another one is the index's own.
                                         const std::string own = cid >= 0 && cid < int(t_.columns.size()) && !t_.columns[cid].collation.empty()
                                                                     ? upper(t_.columns[cid].collation) : "BINARY";
                                         // A NOCASE index on a NOCASE column compares equal; on a
                                         // column without a collation, NOCASE differs from BINARY
                                         // and sets the flag.
                                         collated = collated || upper(columnText(st, 3)) != own;
                                         i.columns.push_back({columnText(st, 1), sqlite3_column_int(st, 2) != 0});
                                     });
        if (!read) return false;
        if (e.origin == "pk") return true;
        // The catalogue rows give neither the text of an expression nor the WHERE condition, so
        // both are taken from the stored CREATE INDEX.
        if (!expressionAt.empty() || e.partial) {
            std::string sql;
            if (!cat_.query("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = ?1", &e.name,
                            [&](sqlite3_stmt* st) { sql = columnText(st, 0); }))
                return false;
            const SqliteIndexStatement statement = readIndexStatement(sql);
            // Equal counts keep parts[at] in range and pair each part with its row. Otherwise the
            // index is dropped with a note and the result is true, so that one unread index does
            // not end the whole reading.
            if (!statement.read || statement.parts.size() != i.columns.size()) {
                note("index \"" + e.name + "\": its statement is not read; left out");
                i.name.clear();
                return true;
            }
            for (const int at : expressionAt) {
                i.columns[at].name = model::withoutOuterParentheses(statement.parts[at]);
                i.columns[at].expression = true;
            }
            i.predicate = statement.predicate;
        }
        if (collated) note("index \"" + e.name + "\" has a column with a collation of its own, which the dictionary does not keep for keys; left out");
        if (collated) i.name.clear();
        // SQLite's automatic name for such an index is replaced by a constraint name: UNIQUE
        // (email) on users, unnamed in the statement, gives users_email_key.
        if (e.origin == "u") {
            std::vector<std::string> names;
            for (const model::IndexColumn& c : i.columns) names.push_back(c.name);
            i.name = madeName('u', names, "_key");
            i.constraint = true;
        }
        return true;
    }

    // A key over several columns comes as several rows with one id, gathered in byId: FOREIGN KEY
    // (a, b) REFERENCES p (x, y) gives the rows a, x and b, y, hence columns {a, b} and referenced
    // {x, y}.
    bool foreignKeys() {
        std::map<int, model::ForeignKey> byId;
        std::map<int, bool> toPrimary;
        const bool read = cat_.query(
            "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete, \"match\" FROM pragma_foreign_key_list(?1) ORDER BY id, seq",
            &t_.name, [&](sqlite3_stmt* st) {
                const int id = sqlite3_column_int(st, 0);
                model::ForeignKey& fk = byId[id];
                fk.table = columnText(st, 1);
                fk.columns.push_back(columnText(st, 2));
                // The target column is NULL when REFERENCES names just the table; `referenced` is
                // then left empty, and the key points to the parent's primary key.
                if (sqlite3_column_type(st, 3) == SQLITE_NULL) toPrimary[id] = true;
                else fk.referenced.push_back(columnText(st, 3));
                fk.onUpdate = actionOf(columnText(st, 4));
                fk.onDelete = actionOf(columnText(st, 5));
                const std::string match = upper(columnText(st, 6));
                fk.matchFull = match == "FULL";
                if (match != "NONE" && match != "FULL" && match != "SIMPLE" && !match.empty())
                    note("foreign key to " + fk.table + ": MATCH " + match + "; left out");
            });
        if (!read) return false;
        for (auto& [id, fk] : byId) {
            if (toPrimary[id]) fk.referenced.clear();
            fk.name = madeName('f', fk.columns, "_fkey");
            t_.foreignKeys.push_back(std::move(fk));
        }
        return true;
    }

    // The constraint's name in the statement, or one made as PostgreSQL makes it, fitted to the
    // dictionary's name fields.
    std::string madeName(char kind, const std::vector<std::string>& columns, const char* suffix) const {
        if (const auto given = statement_.constraintNames.find(constraintKey(kind, columns)); given != statement_.constraintNames.end())
            return given->second;
        return model::fittedName(t_.name + joinedNames(columns) + suffix, kNameSize);
    }

    void note(const std::string& what) { notes_.push_back(t_.name + ": " + what); }

    SqliteTableStatement statement_;
    Catalogue& cat_;
    model::SchemaTable& t_;
    std::vector<std::string>& notes_;
};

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
    // The handle is owned before rc is looked at, because SQLite normally hands one back even when
    // opening fails, and the message is read from it. `raw` is null when there was no memory for a
    // handle.
    SqliteDb db(raw);
    if (rc != SQLITE_OK) {
        error = file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "cannot be opened");
        return false;
    }
    // One read transaction: the catalogue is read as one moment of the database, under one lock.
    zeb::execute(raw, "BEGIN");
    Catalogue cat(raw);
    std::vector<std::string> statements;
    // A file that is not a database fails here, not at the opening, since SQLite does not read the
    // file until a statement needs it. The underscore in the pattern is escaped, as a bare _
    // matches any character and would also drop a table named sqlitedata.
    const bool tables = cat.query(
        "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
        nullptr, [&](sqlite3_stmt* st) {
            const std::string sql = columnText(st, 1);
            if (model::sqlTokens(sql).size() > 1 && model::sqlTokens(sql)[1].isWord("VIRTUAL")) {
                out.notes.push_back(columnText(st, 0) + ": a virtual table, which the dictionary does not keep; left out");
                return;
            }
            // Tables and statements grow together, so out.tables[n] is described by statements[n];
            // a virtual table enters neither.
            out.tables.emplace_back().name = columnText(st, 0);
            statements.push_back(sql);
        });
    bool read = tables;
    // Runs after the list is complete, because a TableReader holds a reference into out.tables,
    // which a further emplace_back could invalidate.
    for (std::size_t n = 0; read && n < out.tables.size(); ++n) read = TableReader(cat, out.tables[n], out.notes).read(statements[n]);
    // Views and triggers are not tables; they are named so that nothing is left out unseen.
    read = read && cat.query("SELECT type, name FROM sqlite_schema WHERE type IN ('view', 'trigger') ORDER BY type, name", nullptr,
                             [&](sqlite3_stmt* st) {
                                 out.notes.push_back(columnText(st, 0) + " " + columnText(st, 1) +
                                                     ": the dictionary keeps tables only; left out");
                             });
    zeb::execute(raw, "COMMIT");
    if (!read) {
        error = file.string() + ": " + cat.error();
        out = {};
        return false;
    }
    return true;
}

}  // namespace zeb::commands

#include "runtime/records/sqlite_schema.h"

#include <cctype>
#include <map>
#include <strings.h>
#include <vector>

#include "runtime/records/sqlite_handle.h"

namespace zeb::sqlite_schema {
namespace {

struct Column {
    std::string type;
    bool primaryKey = false;
};

struct Index {
    bool unique = false;
    bool partial = false;
};

// Runs a pragma query and hands each row to `row`; the SQLite result code.
template <class Row>
int eachRow(sqlite3* db, const std::string& sql, Row row) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    SqliteStatement st{raw};
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) row(st.get());
    // Reaching the last row counts as success, so callers compare with SQLITE_OK alone. After a
    // failure halfway, the row handler has already seen the earlier rows.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string text(sqlite3_stmt* st, int col) {
    const auto* p = sqlite3_column_text(st, col);
    // A NULL value gives an empty string. The length is asked for after sqlite3_column_text, so it
    // counts the bytes of the UTF-8 form.
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string{};
}

bool sameName(std::string_view a, std::string_view b) {
    // Without the comparison of lengths, a longer name that merely begins with the shorter one
    // would pass.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Runs `sql` with the table's name bound to ?1, handing each row to `row`; the SQLite result code.
template <class Row>
int eachRowOfTable(sqlite3* db, const char* sql, const RecordLayout& layout, Row row) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    SqliteStatement st{raw};
    if (rc != SQLITE_OK) return rc;
    // The name is bound by its length and not copied (SQLITE_STATIC), so the layout's text must
    // stay alive until the last step.
    sqlite3_bind_text(st.get(), 1, layout.fileName.data(), static_cast<int>(layout.fileName.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) row(st.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Verdict failure(sqlite3* db, int rc) { return {statusForSqlite(rc), sqlite3_errmsg(db)}; }

}  // namespace

// Several field types share a column type, so verify cannot tell a LongDate column from a Byte
// one: both are INTEGER.
std::string_view columnType(FieldType type) {
    switch (type) {
        case FieldType::Real:
        case FieldType::Decimal: return "REAL";
        case FieldType::LongDate:
        case FieldType::Byte: return "INTEGER";
        case FieldType::String: return "TEXT";
    }
    return "TEXT";
}

std::string createTableSql(const RecordLayout& layout) {
    std::string sql = "CREATE TABLE " + quoted(layout.fileName) + " (" + quoted(kRecordId) +
                      " INTEGER PRIMARY KEY AUTOINCREMENT";
    // A String field adds TEXT NOT NULL DEFAULT '', a Byte field INTEGER NOT NULL DEFAULT 0.
    for (const FieldDecl& f : layout.fields) {
        const std::string_view type = columnType(f.type);
        sql += ", " + quoted(f.name) + " " + std::string(type) + " NOT NULL DEFAULT " +
               (type == "TEXT" ? "''" : "0");
    }
    sql += ", " + quoted(layout.memo.name) + " TEXT NOT NULL DEFAULT '')";
    return sql;
}

std::string createIndexSql(const RecordLayout& layout, const KeyDecl& key) {
    std::string sql = std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX " + quoted(key.name) +
                      " ON " + quoted(layout.fileName) + " (";
    // The key holds positions in layout.fields, counted from 0, which must lie within it. Their
    // order becomes the column order of the index: {2, 0} lists the third field before the first.
    for (std::size_t i = 0; i < key.fields.size(); ++i)
        sql += (i ? ", " : "") + quoted(layout.fields[static_cast<std::size_t>(key.fields[i])].name);
    return sql + ")";
}

Verdict verify(sqlite3* db, const RecordLayout& layout) {
    const std::string table = quoted(layout.fileName);
    std::map<std::string, Column, std::less<>> columns;
    int rc = eachRow(db, "PRAGMA table_info(" + table + ")", [&](sqlite3_stmt* st) {
        std::string name = text(st, 1);
        // The map is keyed by upper-case names while expect looks names up unchanged, so a layout
        // name has to be upper case to be found.
        for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // Field 5 of table_info is the column's place in the primary key, counted from 1, and 0
        // for a column outside it.
        columns[name] = Column{text(st, 2), sqlite3_column_int(st, 5) != 0};
    });
    if (rc != SQLITE_OK) return failure(db, rc);
    const std::string file{layout.fileName};
    if (columns.empty()) return {Status::LayoutInvalid, "the table " + file + " is missing"};

    auto expect = [&](std::string_view name, std::string_view type) -> Verdict {
        const auto found = columns.find(name);
        if (found == columns.end()) return {Status::LayoutInvalid, "the column " + std::string(name) + " is missing"};
        if (!sameName(found->second.type, type))
            return {Status::LayoutInvalid, "the column " + std::string(name) + " is " +
                                               (found->second.type.empty() ? "untyped" : found->second.type) +
                                               ", not " + std::string(type)};
        return {};
    };
    if (Verdict v = expect(kRecordId, "INTEGER"); v.status != Status::Ok) return v;
    if (!columns.find(kRecordId)->second.primaryKey)
        return {Status::LayoutInvalid, "the column RECORD_ID is not the primary key"};
    for (const FieldDecl& f : layout.fields)
        if (Verdict v = expect(f.name, columnType(f.type)); v.status != Status::Ok) return v;
    if (Verdict v = expect(layout.memo.name, "TEXT"); v.status != Status::Ok) return v;

    std::map<std::string, Index, std::less<>> indexes;
    rc = eachRow(db, "PRAGMA index_list(" + table + ")", [&](sqlite3_stmt* st) {
        indexes[text(st, 1)] = Index{sqlite3_column_int(st, 2) != 0, sqlite3_column_int(st, 4) != 0};
    });
    if (rc != SQLITE_OK) return failure(db, rc);
    for (const KeyDecl& key : layout.keys) {
        const std::string name{key.name};
        const auto found = indexes.find(name);
        if (found == indexes.end()) return {Status::KeysInvalid, "the index " + name + " is missing"};
        // A partial index leaves out the rows that fail its WHERE clause, so it cannot stand for a
        // key over all records.
        if (found->second.unique != key.unique || found->second.partial)
            return {Status::KeysInvalid, "the index " + name + " is not declared as its key"};
        std::vector<std::string> stored;
        // index_info lists the columns in index order. An expression has a NULL name there, which
        // becomes an empty string and so differs from a field's name.
        rc = eachRow(db, "PRAGMA index_info(" + quoted(name) + ")", [&](sqlite3_stmt* st) { stored.push_back(text(st, 2)); });
        if (rc != SQLITE_OK) return failure(db, rc);
        bool same = stored.size() == key.fields.size();
        for (std::size_t i = 0; same && i < stored.size(); ++i)
            same = sameName(stored[i], layout.fields[static_cast<std::size_t>(key.fields[i])].name);
        if (!same) return {Status::KeysInvalid, "the index " + name + " does not cover the fields of its key"};
    }
    return {};
}

bool tableReadsWhole(sqlite3* db, const RecordLayout& layout) {
    // NOT INDEXED keeps SQLite from answering out of an index, which would hide the state of the
    // table. Any failure gives false, a locked file as well as damage.
    const std::string sql = "SELECT " + selectColumns(layout) + " FROM " + quoted(layout.fileName) + " NOT INDEXED";
    return eachRow(db, sql, [](sqlite3_stmt*) {}) == SQLITE_OK;
}

int indexNames(sqlite3* db, const RecordLayout& layout, std::vector<std::string>& names) {
    names.clear();
    // Indexes that SQLite makes itself for a constraint have no SQL text and are left out. The
    // table name is compared with its case, unlike names in ordinary SQL.
    return eachRowOfTable(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
                          layout, [&](sqlite3_stmt* st) { names.push_back(text(st, 0)); });
}

int countRecords(sqlite3* db, const RecordLayout& layout, std::int64_t& count) {
    // The count stays -1 when the query fails before giving its row.
    count = -1;
    return eachRow(db, "SELECT count(*) FROM " + quoted(layout.fileName) + " NOT INDEXED",
                   [&](sqlite3_stmt* st) { count = sqlite3_column_int64(st, 0); });
}

int forgetIndexes(sqlite3* db, const RecordLayout& layout) {
    int rc = execute(db, "PRAGMA writable_schema=ON");
    if (rc == SQLITE_OK)
        rc = eachRowOfTable(db, "DELETE FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
                            layout, [](sqlite3_stmt*) {});
    // Switched off after a failed delete too, so that the connection does not keep a writable
    // schema; the first error is the one returned.
    const int off = execute(db, "PRAGMA writable_schema=OFF");
    return rc != SQLITE_OK ? rc : off;
}

}  // namespace zeb::sqlite_schema

#pragma once
// The SQL form of a record layout: one table named after the file with a column per field
// (named without the prefix) and the memo column, the record id as an AUTOINCREMENT key that
// is never reused, and one index per key named after the key.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/records/layout.h"
#include "runtime/records/sql_names.h"

namespace zeb::sqlite_schema {

using sql_names::kRecordId;
using sql_names::quoted;
using sql_names::selectColumns;

std::string_view columnType(FieldType type);

std::string createTableSql(const RecordLayout& layout);
std::string createIndexSql(const RecordLayout& layout, const KeyDecl& key);

struct Verdict {
    Status status = Status::Ok;
    std::string detail;
};
// Compares the stored table and its indexes with the layout: LayoutInvalid when a column is
// missing or of another type, KeysInvalid when an index is missing or does not match its key.
Verdict verify(sqlite3* db, const RecordLayout& layout);

// True when every record of the table reads in full without the help of an index: damage a
// read met then lies in an index, and rebuilding the keys mends it.
bool tableReadsWhole(sqlite3* db, const RecordLayout& layout);

// The names of the table's indexes, those made by CREATE INDEX; the SQLite result code.
int indexNames(sqlite3* db, const RecordLayout& layout, std::vector<std::string>& names);
// The number of records, counted in the table itself; the SQLite result code.
int countRecords(sqlite3* db, const RecordLayout& layout, std::int64_t& count);
// Strikes the table's indexes from the schema without reading them, inside the caller's
// transaction; their pages are left unreferenced until VACUUM copies the file without them. The
// connection's own picture of the schema is stale afterwards: it must be closed.
int forgetIndexes(sqlite3* db, const RecordLayout& layout);

}  // namespace zeb::sqlite_schema

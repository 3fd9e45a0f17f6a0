#pragma once
// The SQL form of a record layout on a PostgreSQL server: the SQLite table's names (in lower
// case, which the server's users may write unquoted in any case), its columns and
// types (REAL as double precision, INTEGER as bigint, TEXT as text ordered byte by byte) in a
// table of the driver's schema, the record id from a sequence that never gives an id twice,
// and one index per key (unique where the key is). An index of a key that is not unique ends
// with the record id, as every SQLite index does, so that the sequences' order is the index's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/records/layout.h"
#include "runtime/records/postgres_connection.h"
#include "runtime/records/sql_names.h"

namespace zeb::postgres_schema {

// The largest record id the program gives out: record holds are locks named by the id in 32
// bits. A record another tool stored with an id past it is read, but it cannot be held or written.
inline constexpr std::int64_t kMaxRecordId = 2147483647;

// The server's names: the layout's names in lower case, quoted.
std::string name(std::string_view declared);
std::string selectColumns(const RecordLayout& layout);
std::string fieldColumn(const RecordLayout& layout, int index);

std::string_view columnType(FieldType type);
// The quoted, schema-qualified name of the layout's table.
std::string tableName(std::string_view schema, const RecordLayout& layout);
std::string createTableSql(std::string_view schema, const RecordLayout& layout);
std::string createIndexSql(std::string_view schema, const RecordLayout& layout, const KeyDecl& key);

struct Verdict {
    Status status = Status::Ok;
    std::string detail;
};
// The table's object id (0 when there is no such table), for the locks that stand for the file.
Verdict tableOid(PgConnection& conn, std::string_view schema, const RecordLayout& layout, std::uint32_t& oid);
// Compares the stored table and its indexes with the layout: LayoutInvalid when a column is
// missing or of another type, KeysInvalid when an index is missing or does not match its key.
Verdict verify(PgConnection& conn, std::uint32_t oid, const RecordLayout& layout);
// The names of the table's indexes other than its primary key.
Verdict indexNames(PgConnection& conn, std::uint32_t oid, std::vector<std::string>& names);

}  // namespace zeb::postgres_schema

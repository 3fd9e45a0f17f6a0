#pragma once
// The SQL names of a record layout, the same in every database: a table named after the file,
// the record id column, one column per field (named without the prefix) and the memo column.
// A server that folds unquoted names to lower case gets them in lower case, so that its users
// can write them unquoted, as with SQLite.
#include <string>
#include <string_view>

#include "runtime/records/layout.h"

namespace zeb::sql_names {

inline constexpr std::string_view kRecordId = "RECORD_ID";

enum class Case { AsDeclared, Lower };

// A double-quoted SQL identifier.
std::string quoted(std::string_view identifier, Case style = Case::AsDeclared);
// "RECORD_ID", the field columns in layout order, then the memo column.
std::string selectColumns(const RecordLayout& layout, Case style = Case::AsDeclared);
// The quoted column of field `index` of the layout.
std::string fieldColumn(const RecordLayout& layout, int index, Case style = Case::AsDeclared);
std::string lowerCase(std::string_view name);

}  // namespace zeb::sql_names

#pragma once
// The SQL of a record file's keyed reads, the same for every database but for its names and
// the form of its parameters: the first rows in key order, the rows after a key position, a
// unique key's rows from a key value on, the first record with a key value, and whether
// another record has one. Key -1 is record-id order.
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/records/layout.h"
#include "runtime/records/sql_names.h"

namespace zeb::keyed_sql {

// After: records past the bound key (and record id, unless the key is unique); From: a unique
// key's records from the bound key on, that key included.
enum class Query { First, After, From, Equal, Duplicate };

struct Dialect {
    sql_names::Case names = sql_names::Case::AsDeclared;
    char placeholder = '?';  // "?1" or "$1"
};

// The statement's parameters: the key's fields, then (After and From on a key that is not
// unique, and Duplicate) a record id, then the number of rows unless `limit` writes it in.
// After and From `within` a number of the key's leading fields read only rows whose leading
// fields equal their parameters. `select` is the list of columns to read and `table` the
// table, both as the database names them.
std::string select(const RecordLayout& layout, int key, Query query, bool forward, std::string_view select,
                   std::string_view table, const Dialect& dialect, std::size_t limit = 0, std::size_t within = 0);

}  // namespace zeb::keyed_sql

#pragma once
// What differs between the schema a dictionary designs and a live database: the dictionary is
// the design, the database what was built. Tables are matched by name, columns by name within a
// table, the primary key as the table's primary key (SQLite gives it no name), other indexes by
// name.
#include <string>
#include <vector>

#include "model/schema.h"

namespace zeb::commands {

struct SchemaDifference {
    enum class Kind {
        MissingTable,   // designed, not built
        ExtraTable,     // built, not designed
        MissingColumn,
        ExtraColumn,
        ColumnType,
        MissingIndex,
        ExtraIndex,
        ChangedIndex,
    };
    Kind kind;
    std::string table;
    std::string name;        // the column or index; "" for a table
    std::string dictionary;  // what the dictionary has ("" when it has nothing)
    std::string database;    // what the database has
    friend bool operator==(const SchemaDifference&, const SchemaDifference&) = default;
};

std::vector<SchemaDifference> compareSchemas(const model::Schema& design, const model::Schema& database);

const char* differenceKindName(SchemaDifference::Kind kind);  // "missing_table", ...
std::string differenceLine(const SchemaDifference& d);        // one line for people
std::string differencesJson(const std::vector<SchemaDifference>& differences);

// An index as its kind and columns: "unique index (last_name, first_name DESC)".
std::string indexDefinition(const model::SchemaIndex& index);

}  // namespace zeb::commands

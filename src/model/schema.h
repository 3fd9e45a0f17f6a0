#pragma once
// A database schema as this program sees it: tables with their columns in order, and their
// indexes with their columns and directions. The same model holds what a database was built as
// (read from its catalogue) and what the dictionary designs (ddl_schema.h), so that ddl, import
// and diff all work on it. Names are UTF-8, as the databases and the dictionary loader give them.
#include <string>
#include <vector>

#include "commands/type_mapping.h"

namespace zeb::commands {

struct SchemaColumn {
    std::string name;
    ColumnType type;
    friend bool operator==(const SchemaColumn&, const SchemaColumn&) = default;
};

enum class IndexKind { Primary, Unique, Plain };

struct IndexColumn {
    std::string name;
    bool descending = false;
    friend bool operator==(const IndexColumn&, const IndexColumn&) = default;
};

struct SchemaIndex {
    std::string name;
    IndexKind kind = IndexKind::Plain;
    std::vector<IndexColumn> columns;
    friend bool operator==(const SchemaIndex&, const SchemaIndex&) = default;
};

struct SchemaTable {
    std::string name;
    std::vector<SchemaColumn> columns;  // in their order in the table
    std::vector<SchemaIndex> indexes;   // the primary key first, then by name
    friend bool operator==(const SchemaTable&, const SchemaTable&) = default;
};

struct Schema {
    std::vector<SchemaTable> tables;  // by name
    // What could not be taken into the model, one line each ("orders: index orders_lower is on
    // an expression"), so that nothing is left out unseen.
    std::vector<std::string> notes;
};

// The tables' indexes put in the order the model keeps (the primary key first, then by name).
void orderIndexes(SchemaTable& table);

const char* indexKindText(IndexKind kind);  // "primary key", "unique index", "index"

}  // namespace zeb::commands

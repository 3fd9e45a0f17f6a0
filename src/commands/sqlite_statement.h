#pragma once
// What SQLite keeps only in the text of a table's or an index's CREATE statement (its
// sqlite_schema.sql): CHECK constraints, collations, AUTOINCREMENT, the expressions of an index
// and its WHERE. The pragmas give everything else; this reads only what they lack, and names what
// it finds but does not keep.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/schema.h"

namespace zeb::commands {

struct SqliteColumnExtras {
    std::vector<model::Check> checks;
    std::string collation;  // "" for none
    bool autoincrement = false;
};

struct SqliteTableStatement {
    std::map<std::string, SqliteColumnExtras> columns;  // by the column's name, in lower case
    std::vector<model::Check> checks;                   // table constraints
    std::vector<std::string> notKept;                   // "column qty: ON CONFLICT ABORT", "WITHOUT ROWID"
    // The names the statement gives its UNIQUE constraints and foreign keys (the pragmas give
    // none), by constraintKey.
    std::map<std::string, std::string> constraintNames;
};

// The key of a UNIQUE constraint ('u') or a foreign key ('f') on `columns` in constraintNames.
std::string constraintKey(char kind, const std::vector<std::string>& columns);

// The CREATE TABLE statement `sql` read; what it holds that the model does not is in notKept.
SqliteTableStatement readTableStatement(std::string_view sql);

struct SqliteIndexStatement {
    std::vector<std::string> parts;  // each part as written, without its COLLATE and direction
    std::string predicate;           // WHERE, "" for none
    bool read = false;               // false: the statement could not be read
};

SqliteIndexStatement readIndexStatement(std::string_view sql);

}  // namespace zeb::commands

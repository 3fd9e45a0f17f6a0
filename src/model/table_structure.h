#pragma once
// A live table as a dictionary structure: the table as a "Table" structure, its columns as
// elements (COLUMN holds the position, the type through type_mapping.h), its primary key and
// indexes as keys (ddl_key_columns.h). Names must fit their fields (STRUCTURE, ELEMENT and
// KEY_INDEX_NAME hold 40 characters, a key's column list 40) and be written in code page 437:
// a table that does not fit is refused, an index that does not fit is left out, each with the
// reason, never cut short.
#include <optional>
#include <string>
#include <vector>

#include "commands/live_schema.h"
#include "commands/project_dictionary.h"

namespace zeb::commands {

struct ImportedTable {
    std::optional<DictionaryStructure> structure;  // nullopt when the table is refused
    std::string refusal;                           // why it is refused
    std::vector<std::string> notes;                // what was left out or taken with a guess
};

ImportedTable importTable(const SchemaTable& table);

}  // namespace zeb::commands

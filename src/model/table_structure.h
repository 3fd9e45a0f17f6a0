#pragma once
// A live table as a dictionary structure, in the documented form of schema_fields.h: the table
// as a "Table" structure (its checks in the narrative), its columns as elements (COLUMN holds
// the position, the type through column_types.h, with a TYPE clause where the data type does not
// say it exactly, and NOT NULL, DEFAULT, CHECK ... in the rules), its primary key, unique
// constraints, indexes and foreign keys as keys. The schema's own types become library entries.
//
// Names must be written in code page 437 and fit their fields (STRUCTURE and ELEMENT hold 40
// characters): a table that does not fit is refused with the reason, never cut short, and so is
// a name that the databases cannot take back (blank, with a control character or trailing blanks,
// or meeting another but for case). A key whose name is longer than KEY_INDEX_NAME is kept under
// a shortened name (fittedName) with its real name in its comments. What still cannot be kept is
// listed in `leftOut`.
#include <optional>
#include <string>
#include <vector>

#include "model/project_dictionary.h"
#include "model/schema.h"

namespace zeb::model {

struct ImportedTable {
    std::optional<DictionaryStructure> structure;  // nullopt when the table is refused
    std::string refusal;                           // why it is refused
    std::vector<std::string> leftOut;              // what was not kept, one line each
};

// `schema` gives the types the table's columns may name.
ImportedTable importTable(const SchemaTable& table, const Schema& schema);

struct ImportedTypes {
    std::vector<DictionaryLibraryEntry> entries;  // one per type, in the schema's order
    std::vector<std::string> leftOut;
};

ImportedTypes importTypes(const Schema& schema);

// Why `name` cannot be a name of the dictionary that ddl writes back the same, or "" when it can:
// blank, a control character, trailing blanks, characters outside code page 437, or longer than
// `size`.
std::string unusableName(const std::string& name, std::size_t size);

}  // namespace zeb::model

#pragma once
// The schema a project's dictionary designs: its "Table" structures as tables, their elements
// as columns and their keys as the primary key and indexes. ddl writes it out; diff compares it
// with a live database.
#include <string>
#include <vector>

#include "commands/live_schema.h"
#include "commands/project_dictionary.h"

namespace zeb::commands {

struct DesignedSchema {
    Schema schema;                    // its notes: what was taken with a guess (an unknown data type)
    std::vector<std::string> errors;  // what keeps the schema from being built, one line each
};

// Whether a structure is a table: its category, without surrounding blanks, is "Table".
bool isTable(const DictionaryStructure& structure);

// Columns follow column_order.h.
DesignedSchema designSchema(const ProjectDictionary& dictionary, SqlDialect dialect);

}  // namespace zeb::commands

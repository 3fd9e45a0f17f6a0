#pragma once
// What an import of a live schema will write: its tables as structures and its own types as
// library entries (model/table_structure.h), with a line for each table refused and each thing
// left out. A table whose name the dictionary cannot keep as it is, or that meets another table
// but for case, is refused with the reason; the dry run and the real run take the same plan.
#include <string>
#include <vector>

#include "model/project_dictionary.h"
#include "model/schema.h"

namespace zeb::commands {

struct ImportPlan {
    std::vector<model::DictionaryStructure> structures;
    std::vector<model::DictionaryLibraryEntry> types;
    std::string report;     // "left out: ..." and "refused ...: ..." lines
    bool complete = true;   // false: something is refused or left out
};

ImportPlan planImport(const model::Schema& database);

}  // namespace zeb::commands

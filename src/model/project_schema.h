#pragma once
// The schema a project's dictionary designs: its "Table" structures as tables, their elements in
// column order as columns (type, NOT NULL, DEFAULT, CHECK ... from the rules), their keys as the
// primary key, unique constraints, indexes and foreign keys, the narrative's checks as the
// table's, and the library types the elements name. ddl writes it out, diff and migrate compare
// it with a live database, the exports and the diagrams draw it.
#include <string>
#include <vector>

#include "model/project_dictionary.h"
#include "model/schema.h"

namespace zeb::model {

struct DesignedSchema {
    // Its notes: what was taken with a guess (an unknown data type).
    Schema schema;
    std::vector<std::string> errors;  // what keeps the schema from being built, one line each
    // Text that begins like the documented form and does not read as it (a REFERENCES line with
    // an unknown action): it stays the person's, and diff names it as not compared.
    std::vector<std::string> notUnderstood;
};

// Whether a structure is a table: its category, without surrounding blanks, is "Table".
bool isTable(const DictionaryStructure& structure);

// The elements in column order: those with a COLUMN number first, in that order, then the
// others in the order given (the files give them by name).
std::vector<const DictionaryElement*> inColumnOrder(const DictionaryStructure& structure);

// `library` is the field-type library; its entries that define a type (schema_fields.h) are the
// types the elements can name. The tables come by name.
DesignedSchema designSchema(const ProjectDictionary& dictionary, const std::vector<DictionaryLibraryEntry>& library,
                            SqlDialect dialect);

}  // namespace zeb::model

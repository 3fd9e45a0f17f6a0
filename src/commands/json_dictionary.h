#pragma once
// One project's dictionary as a JSON document, both ways. The document's shape is published as
// a JSON Schema in schema/project-dictionary.schema.json; field names are part of it and stay.
// Writing and reading back give an equal dictionary.
#include <string>
#include <string_view>

#include "model/project_dictionary.h"

namespace zeb::commands {

// The version written in every document; a reader takes only the versions it knows.
inline constexpr int kDictionaryJsonVersion = 1;

// The document, indented by two blanks, ending in a line break.
std::string exportJson(const model::ProjectDictionary& d);

// Reads a document written by exportJson (or by hand after the schema). Fields the schema
// leaves optional default to empty texts, false and 0. false, with `out` cleared and the place
// and reason in `error` ("structures[1].elements[0].length: not a number"), when the text is
// not such a document.
bool readDictionaryJson(std::string_view text, model::ProjectDictionary& out, std::string& error);

}  // namespace zeb::commands

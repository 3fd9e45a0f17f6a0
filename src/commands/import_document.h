#pragma once
// The program's own JSON export (json_dictionary.h) read back for `zebdict import`, so that a
// project's dictionary can be kept in a file under version control and brought back. Every
// text must fit its field in the files whole (code page 437, the field's length): a structure
// with one that does not is refused with the reason, never cut short.
#include <filesystem>
#include <string>
#include <vector>

#include "model/project_dictionary.h"

namespace zeb::commands {

// Whether the file at `path` is a JSON document rather than a database: its first byte other
// than white space is "{".
bool isDictionaryDocument(const std::filesystem::path& path);

struct DocumentStructures {
    std::vector<model::DictionaryStructure> structures;  // those that fit, in the document's order
    std::vector<std::string> refusals;            // "Kunden: element \"CITY\": description: it is ..."
};

// Reads the document at `path`. false, with the reason in `error`, when it cannot be read or is
// not a dictionary document.
bool readDocumentStructures(const std::filesystem::path& path, DocumentStructures& out, std::string& error);

}  // namespace zeb::commands

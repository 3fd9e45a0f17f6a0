#pragma once
// One project's dictionary as the text of each export format. The texts are UTF-8.
#include <string>
#include <string_view>

#include "model/project_dictionary.h"
#include "model/project_schema.h"

namespace zeb::commands {

// What the export formats are made from: the project's dictionary, and the schema its "Table"
// structures design for PostgreSQL (as ddl builds them: SQL types, columns in column order,
// NOT NULL, defaults, checks, keys and foreign keys).
struct ProjectExport {
    model::ProjectDictionary dictionary;
    model::DesignedSchema design;
};

// `library` gives the types the elements may name.
ProjectExport projectExport(model::ProjectDictionary dictionary, const std::vector<model::DictionaryLibraryEntry>& library);

// One section per structure with its details, an element table and a key table, and for a
// table its columns' constraints and its relationships, as a code-hosting site shows Markdown.
std::string exportMarkdown(const ProjectExport& p);

// The tables as DBML: columns with their types and settings, indexes, checks, enums and Ref
// lines.
std::string exportDbml(const ProjectExport& p);

// The tables as a Mermaid `erDiagram`: entities with PK, FK and UK markers, and a relationship
// line with its cardinalities for each foreign key.
std::string exportMermaid(const ProjectExport& p);

// One CSV table (RFC 4180: CRLF line ends, a header row) per record kind; elements and keys
// carry the constraints and relationships their table's design gives them.
struct CsvTables {
    std::string structures;
    std::string elements;
    std::string keys;
};
CsvTables exportCsv(const ProjectExport& p);

// A CSV field: quoted when it holds a comma, a double quote, a line break or a blank at either
// end, with double quotes doubled.
std::string csvField(std::string_view text);

}  // namespace zeb::commands

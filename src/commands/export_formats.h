#pragma once
// One project's dictionary as the text of each export format. The texts are UTF-8.
#include <string>
#include <string_view>

#include "model/project_dictionary.h"

namespace zeb::commands {

// One section per structure with its details, an element table and a key table, as a
// code-hosting site shows Markdown.
std::string exportMarkdown(const model::ProjectDictionary& d);

// The structures of category "Table" as DBML tables, with their elements as columns and their
// keys as indexes.
std::string exportDbml(const model::ProjectDictionary& d);

// The structures of category "Table" as a Mermaid `erDiagram`.
std::string exportMermaid(const model::ProjectDictionary& d);

// One CSV table (RFC 4180: CRLF line ends, a header row) per record kind.
struct CsvTables {
    std::string structures;
    std::string elements;
    std::string keys;
};
CsvTables exportCsv(const model::ProjectDictionary& d);

// A CSV field: quoted when it holds a comma, a double quote, a line break or a blank at either
// end, with double quotes doubled.
std::string csvField(std::string_view text);

// Whether a structure goes into the diagrams: its category, without surrounding blanks, is
// "Table" (the form stores the categories as written, some with a leading blank).
bool isTableStructure(const model::DictionaryStructure& s);

}  // namespace zeb::commands

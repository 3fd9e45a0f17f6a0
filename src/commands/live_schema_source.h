#pragma once
// Where a live schema comes from, as the user names it: an existing file is an SQLite database;
// a text that begins with postgresql:// or postgres://, or a key=value connection string, is a
// PostgreSQL server. A file that holds a JSON document is the program's own export
// (import_document.h), which only import reads.
#include <string>

#include "model/schema.h"

namespace CLI {
class App;
}

namespace zeb::commands {

struct LiveSource {
    enum class Kind { Sqlite, Postgresql, DictionaryDocument, Unknown };
    Kind kind = Kind::Unknown;
    std::string from;
};

LiveSource classifySource(const std::string& from);

// The command's required FROM argument, naming a live schema as classifySource reads it.
void addLiveSourceArgument(CLI::App& command, std::string& from);

// Reads the schema of `source`; `pgSchema` names the PostgreSQL schema ("" for the current one).
// false with the reason in `error`.
bool readLiveSchema(const LiveSource& source, const std::string& pgSchema, model::Schema& out, std::string& error);

}  // namespace zeb::commands

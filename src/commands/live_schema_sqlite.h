#pragma once
// Reading the schema of an SQLite database file from its catalogue, through the pragma
// table-valued functions with bound parameters. A primary key has no name of its own in SQLite;
// it is called "<table>_pkey", and the index SQLite makes for a UNIQUE constraint
// "<table>_<columns>_key", as PostgreSQL would name them.
#include <filesystem>
#include <string>

#include "model/schema.h"

namespace zeb::commands {

// false with the reason in `error` when the file cannot be opened or is not a database.
bool readSqliteSchema(const std::filesystem::path& file, model::Schema& out, std::string& error);

}  // namespace zeb::commands

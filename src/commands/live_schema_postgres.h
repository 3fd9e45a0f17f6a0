#pragma once
// Reading the schema of a PostgreSQL database from its catalogue (pg_class, pg_attribute,
// pg_index), with the names passed as parameters of the queries.
#include <string>

#include "model/schema.h"

namespace zeb::commands {

// The tables of schema `schemaName` (the connection's current schema when it is empty).
// false with the reason in `error` when the server cannot be reached or the reading fails.
bool readPostgresSchema(const std::string& conninfo, const std::string& schemaName, model::Schema& out, std::string& error);

}  // namespace zeb::commands

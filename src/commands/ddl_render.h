#pragma once
// A schema as SQL: one CREATE TABLE per table (its primary key as a table constraint) and one
// CREATE INDEX per other index. Every name is quoted; nothing from the dictionary is written
// into the SQL unquoted.
#include <string>
#include <string_view>

#include "model/schema.h"

namespace zeb::commands {

// "name" in double quotes, a double quote inside doubled.
std::string quoteName(std::string_view name);

std::string renderDdl(const model::Schema& schema, model::SqlDialect dialect);

}  // namespace zeb::commands

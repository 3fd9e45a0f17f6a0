#pragma once
// A schema as SQL: PostgreSQL's types first, one CREATE TABLE per table (its columns with their
// defaults, NOT NULL and checks, its primary key, unique constraints and checks as table
// constraints; SQLite's foreign keys too), one CREATE INDEX per other index, and PostgreSQL's
// foreign keys once every table exists. Every name is quoted; the expressions are SQL as the
// dictionary keeps them, each one self-contained (model/sql_tokens.h), and a person's own words
// become comments.
#include <string>
#include <string_view>
#include <vector>

#include "model/schema.h"

namespace zeb::commands {

// "name" in double quotes, a double quote inside doubled.
std::string quoteName(std::string_view name);

// What the dialect cannot say as the schema has it is written without, with a line in `notes`.
std::string renderDdl(const model::Schema& schema, model::SqlDialect dialect, std::vector<std::string>& notes);

}  // namespace zeb::commands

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
// Names quoted and joined by commas: "a", "b".
std::string quotedNames(const std::vector<std::string>& names);

// What the dialect cannot say as the schema has it is written without, with a line in `notes`.
std::string renderDdl(const model::Schema& schema, model::SqlDialect dialect, std::vector<std::string>& notes);

// Whether an index is written inside CREATE TABLE (the primary key, a unique constraint) rather
// than as a CREATE INDEX of its own.
bool isTableConstraint(const model::SchemaIndex& index);

// The pieces of the same SQL one at a time, for a change script: what renderDdl writes for a
// table, an index, a column, a foreign key, a check or a type of `schema`, in `dialect`.
class DdlPieces {
public:
    DdlPieces(const model::Schema& schema, model::SqlDialect dialect, std::vector<std::string>& notes);
    std::string createTable(const model::SchemaTable& t, const std::string& as) const;  // CREATE TABLE "as" (...);
    std::string indexes(const model::SchemaTable& t) const;  // its CREATE INDEX statements
    std::string index(const model::SchemaTable& t, const model::SchemaIndex& i) const;
    std::string column(const model::SchemaTable& t, const model::SchemaColumn& c) const;  // "name" TYPE DEFAULT ... NOT NULL ...
    std::string columnType(const model::SchemaTable& t, const model::SchemaColumn& c) const;
    std::string foreignKey(const model::ForeignKey& fk) const;  // CONSTRAINT "name" FOREIGN KEY (...) REFERENCES ...
    std::string check(const model::Check& c) const;             // [CONSTRAINT "name"] CHECK (...)
    std::string type(const model::UserType& t) const;           // CREATE TYPE / CREATE DOMAIN ...;
    std::string defaultValue(const std::string& expression) const;
    std::string parts(const std::vector<model::IndexColumn>& columns) const;  // "a", "b" DESC, (lower("c"))

private:
    const model::Schema& schema_;
    model::SqlDialect dialect_;
    std::vector<std::string>& notes_;
};

}  // namespace zeb::commands

#pragma once
// What differs between the schema a dictionary designs and a live database: the dictionary is
// the design, the database what was built. Tables are matched by name, columns by name within a
// table, the primary key as the table's primary key (SQLite gives it no name), other indexes and
// foreign keys by name, checks by their expressions, types by name. Expressions are compared in
// one spelling (model/sql_tokens.h comparableExpression). What either side holds that could not
// be compared is a difference of its own (NotCompared), so that "equal" is never said where
// something went unseen.
#include <string>
#include <vector>

#include "model/schema.h"

namespace zeb::commands {

struct SchemaDifference {
    enum class Kind {
        MissingTable,   // designed, not built
        ExtraTable,     // built, not designed
        MissingColumn,
        ExtraColumn,
        ColumnType,
        ColumnConstraint,  // NOT NULL, DEFAULT, CHECK, collation, generated values of a column
        MissingIndex,
        ExtraIndex,
        ChangedIndex,
        MissingForeignKey,
        ExtraForeignKey,
        ChangedForeignKey,
        MissingCheck,   // a table's check
        ExtraCheck,
        MissingType,    // an enum or domain
        ExtraType,
        ChangedType,
        NotCompared,    // a construct that one side holds and this program does not read
    };
    Kind kind;
    std::string table;
    std::string name;        // the column, index, foreign key, check or type; "" for a table
    std::string dictionary;  // what the dictionary has ("" when it has nothing)
    std::string database;    // what the database has
    friend bool operator==(const SchemaDifference&, const SchemaDifference&) = default;
};

std::vector<SchemaDifference> compareSchemas(const model::Schema& design, const model::Schema& database);
// A NotCompared difference for each note: the database reader's (what it found and could not
// take into the model), or the dictionary's documented text that could not be read.
std::vector<SchemaDifference> notCompared(const std::vector<std::string>& notes, bool inDatabase);

const char* differenceKindName(SchemaDifference::Kind kind);  // "missing_table", ...
std::string differenceLine(const SchemaDifference& d);        // one line for people
std::string differencesJson(const std::vector<SchemaDifference>& differences);

// An index as its kind, method, parts, INCLUDE and WHERE: "unique index (last_name, first_name DESC)".
std::string indexDefinition(const model::SchemaIndex& index);
// A foreign key as its columns and reference: "(customer_id) REFERENCES customers (id) ON DELETE CASCADE".
std::string foreignKeyDefinition(const model::ForeignKey& fk);

}  // namespace zeb::commands

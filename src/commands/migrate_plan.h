#pragma once
// The change script that brings a live database to the schema a dictionary designs: one step
// for each difference diff finds (a step is one or more statements), in an order that every
// database takes (types, then what is dropped, then tables, columns and keys, then the foreign
// keys that need them). SQLite's ALTER TABLE cannot change a column, a key, a check or a
// foreign key: such a table is rebuilt under its own name (new table, copy of every row, drop,
// rename, its indexes and triggers made again), inside the same transaction.
//
// A step may lose data (a table or a column dropped, a type narrowed): it says so. A step may
// fail on the data there is (a new unique key over duplicates, NOT NULL over empty values): it
// carries the counting queries that find out before anything runs.
#include <string>
#include <vector>

#include "commands/diff_schema.h"
#include "model/schema.h"

namespace zeb::commands {

// A name the user says was renamed, rather than dropped and added: a table ("orders" →
// "purchases") or a column of a table of the live database.
struct Rename {
    std::string table;  // the live table (its old name, for a table rename)
    std::string column; // "" for a table rename; else the column's old name
    std::string to;     // the new name
};

// A query counting the rows that would make a step fail, and what a count above 0 means.
struct Probe {
    std::string countSql;
    std::string problem;  // "rows of orders hold no customer_id"; the count goes in front
};

struct MigrationStep {
    std::vector<std::string> statements;  // each one statement, without its ";"
    std::string mends;                    // what it mends, as diff says it
    std::string loses;                    // "" or what data it gives up ("drops column orders.note")
    std::vector<Probe> probes;
    // A rebuilt SQLite table drops its triggers with it: they are made again, as the database
    // holds them, at the end of the step (the command reads them; the plan does not know them).
    std::string triggersOf;
};

struct MigrationPlan {
    std::vector<MigrationStep> steps;
    // The first steps, which rename; the probes are written for the names after them.
    std::size_t renames = 0;
    std::vector<std::string> notMended;  // differences no statement here mends, each as diff says it
};

// `design` and `live` as diff compares them; `designNotRead` as allDifferences takes it. The
// renames are checked against both schemas; a wrong one is an error in `error` (false).
bool planMigration(const model::Schema& design, const std::vector<std::string>& designNotRead, const model::Schema& live,
                   model::SqlDialect dialect, const std::vector<Rename>& renames, MigrationPlan& plan, std::string& error);

// "old=new" or "table.old=new" as --rename takes it; false with the reason.
bool parseRename(const std::string& text, const model::Schema& live, Rename& out, std::string& error);

}  // namespace zeb::commands

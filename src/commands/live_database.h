#pragma once
// A live database opened to change it: statements run one at a time inside one transaction,
// row counts asked before anything runs. An SQLite file is opened for writing as it is (never
// made); a PostgreSQL server is reached as the connection string says.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/live_schema_source.h"
#include "model/schema.h"

namespace zeb::commands {

class LiveDatabase {
public:
    virtual ~LiveDatabase() = default;
    // One statement (or several separated by semicolons); false with the database's reason.
    virtual bool execute(const std::string& sql, std::string& error) = 0;
    // The number a `SELECT count(*) ...` gives; nullopt with the reason when it fails.
    virtual std::optional<long long> count(const std::string& sql, std::string& error) = 0;
    // The CREATE TRIGGER statements of `table` (SQLite keeps them with the table and drops them
    // with it); none on PostgreSQL, whose ALTER TABLE keeps them.
    virtual std::vector<std::string> triggersOf(const std::string& table, std::string& error) = 0;
    // The checks of `table` with the names the database gave them (PostgreSQL names every check;
    // its catalogue reader leaves out the names it made up). None on SQLite, whose checks change
    // only with a rebuild.
    virtual std::vector<model::Check> namedChecks(const std::string& table, std::string& error) = 0;
    // One transaction around every change. SQLite's foreign keys are not enforced inside it (a
    // table is rebuilt under its own name), but checked whole before the commit; a commit that
    // finds a broken reference fails and rolls back.
    virtual bool begin(std::string& error) = 0;
    virtual bool commit(std::string& error) = 0;
    virtual void rollback() = 0;
};

// `pgSchema` is the PostgreSQL schema the changes go to ("" for the connection's current one).
// null, with the reason in `error`, when the database cannot be opened.
std::unique_ptr<LiveDatabase> openLiveDatabase(const LiveSource& source, const std::string& pgSchema, std::string& error);

}  // namespace zeb::commands

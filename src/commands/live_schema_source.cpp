/*
 * Sorts the text a user gives for a database into a kind of source with classifySource, and
 * readLiveSchema then hands it to the SQLite or PostgreSQL reader, or fails with a message where
 * the kind has no reader.
 */
#include "commands/live_schema_source.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "commands/import_document.h"
#include "commands/live_schema_postgres.h"
#include "commands/live_schema_sqlite.h"

namespace zeb::commands {

LiveSource classifySource(const std::string& from) {
    if (from.starts_with("postgresql://") || from.starts_with("postgres://")) return {LiveSource::Kind::Postgresql, from};
    std::error_code ec;
    // Asked before the '=' test, so an existing file named a=b.db is taken as a file; with `ec`
    // given, a path that cannot be examined counts as no file instead of throwing.
    if (std::filesystem::is_regular_file(from, ec))
        return {isDictionaryDocument(from) ? LiveSource::Kind::DictionaryDocument : LiveSource::Kind::Sqlite, from};
    // host=db dbname=app gets here, as long as no file has that name.
    if (from.find('=') != std::string::npos) return {LiveSource::Kind::Postgresql, from};
    return {LiveSource::Kind::Unknown, from};
}

bool readLiveSchema(const LiveSource& source, const std::string& pgSchema, model::Schema& out, std::string& error) {
    switch (source.kind) {
        case LiveSource::Kind::Sqlite: return readSqliteSchema(source.from, out, error);
        case LiveSource::Kind::Postgresql: return readPostgresSchema(source.from, pgSchema, out, error);
        case LiveSource::Kind::DictionaryDocument:
            error = source.from + ": a dictionary document (zebdict export --format json), not a database";
            return false;
        case LiveSource::Kind::Unknown: break;
    }
    error = source.from + ": neither an existing SQLite database file nor a PostgreSQL connection string "
                          "(postgresql://... or key=value)";
    return false;
}

void addLiveSourceArgument(CLI::App& command, std::string& from) {
    command.add_option("FROM", from, "An SQLite database file, or a PostgreSQL connection string (postgresql://... or key=value)")
        ->required();
}

}  // namespace zeb::commands

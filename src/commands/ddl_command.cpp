/*
 * Writes a project's tables as SQL on standard output. The project and the library are loaded,
 * designSchema turns them into a schema for the chosen dialect, and renderDdl makes the text.
 * Notes and errors go to standard error, so the output can be piped straight into a database tool.
 */
#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "commands/command_messages.h"
#include "commands/ddl_render.h"
#include "commands/export_output.h"
#include "commands/project_dictionary_load.h"
#include "commands/project_option.h"
#include "model/project_schema.h"

namespace zeb::commands {
namespace {

struct DdlOptions {
    double project = 0;
    std::string dialect;
};

const CommandMessages tell{"ddl"};

int runDdl(const DdlOptions& options) {
    std::string error;
    // The comma prints the message first and then makes 2 the returned value; the other error
    // returns work the same way.
    if (!bindCommandStorage(error, StorageUse::Reading)) return tell(error), 2;
    model::ProjectDictionary d;
    const LoadOutcome loaded = loadProjectDictionary(options.project, d);
    if (!loaded) return tell(loaded.error), loaded.result == LoadOutcome::Result::NoSuchProject ? 1 : 2;

    std::vector<model::DictionaryLibraryEntry> library;
    if (!loadLibrary(library, error)) return tell(error), 2;

    // The option's check lets only the two names through, so whatever is not "postgresql" is
    // "sqlite" here.
    const model::SqlDialect dialect = options.dialect == "postgresql" ? model::SqlDialect::Postgresql : model::SqlDialect::Sqlite;
    const model::DesignedSchema design = model::designSchema(d, library, dialect);
    for (const std::string& note : design.schema.notes) tell("note: " + note);
    // Design errors are all reported before giving up, and no SQL is written then. The script is
    // built whole in memory and written last, after its notes.
    if (!design.errors.empty()) {
        for (const std::string& e : design.errors) tell(e);
        return 1;
    }
    if (design.schema.tables.empty()) tell("note: project " + formatNumber(options.project) + " has no \"Table\" structures");
    std::vector<std::string> notes;
    const std::string sql = renderDdl(design.schema, dialect, notes);
    for (const std::string& note : notes) tell("note: " + note);
    if (!writeStandardOutput(sql, error)) return tell(error), 2;
    return 0;
}

}  // namespace

void addDdlCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<DdlOptions>();
    CLI::App* command = app.add_subcommand("ddl", "Writes CREATE TABLE and CREATE INDEX statements for a project's tables.");
    addProjectOption(*command, options->project)->required();
    command->add_option("--dialect", options->dialect, "sqlite or postgresql")
        ->required()
        ->check(CLI::IsMember({"sqlite", "postgresql"}));
    command->callback([options, &status] { status = runDdl(*options); });
}

}  // namespace zeb::commands

/*
 * Compares a project's dictionary with a live database and prints the differences as text or JSON.
 * The parser's callback starts the run, which reads the live schema, then loads the project and
 * the library, and designs from these the schema the dictionary stands for. Both sides then meet
 * in one list of differences, which decides the output as well as the exit status.
 */
#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "model/project_schema.h"
#include "commands/diff_schema.h"
#include "commands/command_messages.h"
#include "commands/export_output.h"
#include "commands/live_schema_source.h"
#include "commands/project_dictionary_load.h"
#include "commands/project_option.h"
#include "runtime/text/printable.h"

namespace zeb::commands {
namespace {

struct DiffOptions {
    double project = 0;
    std::string from;
    std::string format = "text";
    std::string schema;
};

const CommandMessages tell{"diff"};

// Returns 0 when the sides agree, 1 when they differ and 2 when something failed, so a script can
// tell a difference from an error. `return tell(error), 2` reports the message, then yields the 2.
int runDiff(const DiffOptions& options) {
    const LiveSource source = classifySource(options.from);
    model::Schema database;
    std::string error;
    if (!readLiveSchema(source, options.schema, database, error)) return tell(error), 2;
    if (!bindCommandStorage(error, StorageUse::Reading)) return tell(error), 2;
    model::ProjectDictionary d;
    if (const LoadOutcome loaded = loadProjectDictionary(options.project, d); !loaded) return tell(loaded.error), 2;

    std::vector<model::DictionaryLibraryEntry> library;
    if (!loadLibrary(library, error)) return tell(error), 2;

    const model::DesignedSchema design =
        model::designSchema(d, library, source.kind == LiveSource::Kind::Postgresql ? model::SqlDialect::Postgresql : model::SqlDialect::Sqlite);
    // Notes and design errors are told to the user but add no difference, so they alone leave the
    // status at 0.
    for (const std::string& note : design.schema.notes) tell("note: " + note);
    for (const std::string& e : design.errors) tell("note: the dictionary cannot be built as it is: " + e);
    // What either side holds that was not read is a difference: the comparison did not see it.
    std::vector<SchemaDifference> differences = compareSchemas(design.schema, database);
    for (const std::vector<SchemaDifference>& unseen : {notCompared(design.notUnderstood, false), notCompared(database.notes, true)})
        differences.insert(differences.end(), unseen.begin(), unseen.end());
    std::string out;
    if (options.format == "json") {
        out = differencesJson(differences);
    } else {
        for (const SchemaDifference& difference : differences) out += printable(differenceLine(difference)) + "\n";
    }
    if (!writeStandardOutput(out, error)) return tell(error), 2;
    return differences.empty() ? 0 : 1;
}

}  // namespace

void addDiffCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<DiffOptions>();
    CLI::App* command = app.add_subcommand(
        "diff", "Tells what differs between a project's dictionary and a live database; status 1 when they differ.");
    addProjectOption(*command, options->project)->required();
    addLiveSourceArgument(*command, options->from);
    command->add_option("--format", options->format, "text or json")->check(CLI::IsMember({"text", "json"}));
    command->add_option("--schema", options->schema, "The PostgreSQL schema to compare (default: the current schema)");
    // The callback runs during parsing, after this function has returned: the shared pointer keeps
    // the options alive, while `status` must outlive the parse.
    command->callback([options, &status] { status = runDiff(*options); });
}

}  // namespace zeb::commands

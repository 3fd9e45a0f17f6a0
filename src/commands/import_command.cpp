#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "commands/export_output.h"
#include "model/table_structure.h"
#include "commands/import_writer.h"
#include "commands/live_schema_source.h"
#include "commands/project_dictionary_load.h"

namespace zeb::commands {
namespace {

struct ImportCommandOptions {
    double project = 0;
    std::string from;
    std::string schema;
    ImportOptions write;
};

void tell(const std::string& line) { std::fprintf(stderr, "zebdict import: %s\n", line.c_str()); }

std::string contents(const model::DictionaryStructure& s) {
    return " (" + std::to_string(s.elements.size()) + " elements, " + std::to_string(s.keys.size()) + " keys)";
}

// One line for each structure: what was done, or would be done in a dry run.
std::string outcomeLine(const StructureOutcome& o, const model::DictionaryStructure& s, bool dryRun) {
    using Result = StructureOutcome::Result;
    switch (o.result) {
        case Result::Added: return (dryRun ? "would add " : "added ") + s.name + contents(s);
        case Result::Replaced:
            return (dryRun ? "would replace " : "replaced ") + s.name + contents(s) + (o.detail.empty() ? "" : "; " + o.detail);
        case Result::Exists:
        case Result::Held: return (dryRun ? "would leave alone " : "left alone ") + s.name + ": " + o.detail;
        case Result::Failed: return "failed " + s.name + ": " + o.detail;
    }
    return s.name;
}

int runImport(const ImportCommandOptions& options) {
    const LiveSource source = classifySource(options.from);
    model::Schema database;
    std::string error;
    if (!readLiveSchema(source, options.schema, database, error)) return tell(error), 2;

    std::string report;
    for (const std::string& note : database.notes) report += "note: " + note + "\n";
    if (database.tables.empty()) report += "note: the database has no tables\n";
    bool complete = true;
    std::vector<model::DictionaryStructure> structures;
    for (const model::SchemaTable& t : database.tables) {
        model::ImportedTable imported = model::importTable(t, database);
        for (const std::string& what : imported.leftOut) report += "left out: " + what + "\n";
        complete = complete && imported.leftOut.empty();
        if (!imported.structure) {
            report += "refused " + t.name + ": " + imported.refusal + "\n";
            complete = false;
            continue;
        }
        structures.push_back(std::move(*imported.structure));
    }

    if (!bindCommandStorage(error)) return tell(error), 2;
    const ImportOutcome outcome = importStructures(options.project, structures, options.write);
    switch (outcome.result) {
        case ImportOutcome::Result::Done: break;
        case ImportOutcome::Result::NoSuchProject:
        case ImportOutcome::Result::ProjectHeld: return tell(outcome.error), 1;
        case ImportOutcome::Result::FileError: return tell(outcome.error), 2;
    }
    for (std::size_t n = 0; n < outcome.structures.size(); ++n) {
        const StructureOutcome& o = outcome.structures[n];
        report += outcomeLine(o, structures[n], options.write.dryRun) + "\n";
        const bool written = o.result == StructureOutcome::Result::Added || o.result == StructureOutcome::Result::Replaced;
        complete = complete && written && o.detail.empty();
    }
    if (!writeStandardOutput(report, error)) return tell(error), 2;
    return complete ? 0 : 1;
}

}  // namespace

void addImportCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<ImportCommandOptions>();
    CLI::App* command = app.add_subcommand(
        "import", "Reads the tables of a live database into a project as structures with their elements and keys.");
    command->add_option("--project", options->project, "The project number; the project must exist")->required();
    addLiveSourceArgument(*command, options->from);
    command->add_flag("--replace", options->write.replace,
                      "Replace the elements and keys of structures that exist (they are left alone otherwise)");
    command->add_flag("--dry-run", options->write.dryRun, "Tell what would be done and write nothing");
    command->add_option("--schema", options->schema, "The PostgreSQL schema to read (default: the current schema)");
    command->add_option("--wait", options->write.waitSeconds,
                        "Seconds to wait for a project or structure that another station holds (default 5)")
        ->check(CLI::Range(0, 3600));
    command->callback([options, &status] { status = runImport(*options); });
}

}  // namespace zeb::commands

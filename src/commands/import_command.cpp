#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "commands/command_messages.h"
#include "commands/counted.h"
#include "commands/export_output.h"
#include "commands/import_document.h"
#include "model/table_structure.h"
#include "commands/import_writer.h"
#include "commands/live_schema_source.h"
#include "commands/project_dictionary_load.h"
#include "commands/project_option.h"
#include "runtime/text/printable.h"

namespace zeb::commands {
namespace {

struct ImportCommandOptions {
    double project = 0;
    std::string from;
    std::string schema;
    ImportOptions write;
};

const CommandMessages tell{"import"};

std::string contents(const model::DictionaryStructure& s) {
    return " (" + counted(s.elements.size(), "element", "elements") + ", " + counted(s.keys.size(), "key", "keys") + ")";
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

// The structures a database's tables stand for, with a line of the report for each note and
// refusal; false with the reason when the database cannot be read.
bool structuresOfDatabase(const LiveSource& source, const std::string& schema,
                          std::vector<model::DictionaryStructure>& structures, std::string& report, bool& complete,
                          std::string& error) {
    model::Schema database;
    if (!readLiveSchema(source, schema, database, error)) return false;
    for (const std::string& note : database.notes) report += printable("note: " + note) + "\n";
    if (database.tables.empty()) report += "note: the database has no tables\n";
    for (const model::SchemaTable& t : database.tables) {
        model::ImportedTable imported = model::importTable(t, database);
        for (const std::string& what : imported.leftOut) report += printable("left out: " + what) + "\n";
        complete = complete && imported.leftOut.empty();
        if (!imported.structure) {
            report += printable("refused " + t.name + ": " + imported.refusal) + "\n";
            complete = false;
            continue;
        }
        structures.push_back(std::move(*imported.structure));
    }
    return true;
}

// The structures of a dictionary document, whole: a structure replaced takes its description,
// category, status and narrative from the document too.
bool structuresOfDocument(const LiveSource& source, std::vector<model::DictionaryStructure>& structures, std::string& report,
                          bool& complete, std::string& error) {
    DocumentStructures document;
    if (!readDocumentStructures(source.from, document, error)) return false;
    for (const std::string& refusal : document.refusals) report += printable("refused " + refusal) + "\n";
    complete = document.refusals.empty();
    structures = std::move(document.structures);
    return true;
}

int runImport(const ImportCommandOptions& options) {
    const LiveSource source = classifySource(options.from);
    const bool fromDocument = source.kind == LiveSource::Kind::DictionaryDocument;
    std::string report, error;
    bool complete = true;
    std::vector<model::DictionaryStructure> structures;
    const bool read = fromDocument ? structuresOfDocument(source, structures, report, complete, error)
                                   : structuresOfDatabase(source, options.schema, structures, report, complete, error);
    if (!read) return tell(error), 2;

    if (!bindCommandStorage(error)) return tell(error), 2;
    ImportOptions write = options.write;
    write.wholeStructures = fromDocument;
    const ImportOutcome outcome = importStructures(options.project, structures, write);
    switch (outcome.result) {
        case ImportOutcome::Result::Done: break;
        case ImportOutcome::Result::NoSuchProject:
        case ImportOutcome::Result::ProjectHeld: return tell(outcome.error), 1;
        case ImportOutcome::Result::FileError: return tell(outcome.error), 2;
    }
    for (std::size_t n = 0; n < outcome.structures.size(); ++n) {
        const StructureOutcome& o = outcome.structures[n];
        report += printable(outcomeLine(o, structures[n], options.write.dryRun)) + "\n";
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
        "import", "Reads the tables of a live database, or a dictionary document that export wrote, into a project as "
                  "structures with their elements and keys.");
    addProjectOption(*command, options->project, "The project number; the project must exist")->required();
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

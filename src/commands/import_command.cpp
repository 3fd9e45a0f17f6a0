/*
 * Implements the import subcommand. The source is read completely into a plan, the storage is
 * bound, and the plan's structures are handed to the writer. The writer's outcome is then turned
 * into report lines on standard output and an exit status. The plan carries the report and a
 * completeness flag through these steps: whatever is refused, left out or not written clears the
 * flag, which turns a status of 0 into 1.
 */
#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <cstring>
#include <memory>

#include "commands/command_messages.h"
#include "commands/counted.h"
#include "commands/export_output.h"
#include "commands/import_document.h"
#include "commands/import_plan.h"
#include "commands/import_writer.h"
#include "commands/live_schema_source.h"
#include "commands/project_dictionary_load.h"
#include "commands/project_option.h"
#include "runtime/system/shutdown.h"
#include "runtime/text/printable.h"

namespace zeb::commands {
namespace {

// Filled by the command line parser, which binds its options to these fields. The initial values
// here stand when an option is not given.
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
    // A structure that exists and one that is held read alike, the detail telling them apart. The
    // line for one not written has no dry run wording.
    switch (o.result) {
        case Result::Added: return (dryRun ? "would add " : "added ") + s.name + contents(s);
        case Result::Replaced: return (dryRun ? "would replace " : "replaced ") + s.name + contents(s);
        case Result::Exists:
        case Result::Held: return (dryRun ? "would leave alone " : "left alone ") + s.name + ": " + o.detail;
        case Result::NotWritten: return "not written " + s.name + ": " + o.detail;
    }
    return s.name;
}

// What the source asks to write: a database's tables (import_plan.h), or the structures of a
// dictionary document whole (a structure replaced takes its description, category, status and
// narrative from the document too). false with the reason when the source cannot be read.
bool planOfSource(const LiveSource& source, const std::string& schema, ImportPlan& plan, std::string& error) {
    // A dictionary document already holds finished structures, so they are moved into the plan and
    // its types stay as they were. Refused entries do not stop the import: each adds a report
    // line, and the rest goes on with the plan marked incomplete.
    if (source.kind == LiveSource::Kind::DictionaryDocument) {
        DocumentStructures document;
        if (!readDocumentStructures(source.from, document, error)) return false;
        for (const std::string& refusal : document.refusals) plan.report += printable("refused " + refusal) + "\n";
        plan.complete = document.refusals.empty();
        plan.structures = std::move(document.structures);
        return true;
    }
    model::Schema database;
    if (!readLiveSchema(source, schema, database, error)) return false;
    plan = planImport(database);
    return true;
}

// Returns the exit status: 0 when everything was imported, 1 when something was not or the project
// cannot be used, 2 when the source, storage, files or output failed, and 128 plus the signal
// number after a stop.
int runImport(const ImportCommandOptions& options) {
    // A signal stops the writes at the next record; what was done is told before the end.
    if (!options.write.dryRun) installShutdownSignals();
    const LiveSource source = classifySource(options.from);
    ImportPlan plan;
    std::string error;
    if (!planOfSource(source, options.schema, plan, error)) return tell.fail(error, 2);

    // Bound only after the source has been read, so an unreadable source ends the command before
    // the storage is involved.
    if (!bindCommandStorage(error)) return tell.fail(error, 2);
    ImportOptions write = options.write;
    // Depends on the kind of source and not on an option, so it is set on a copy of the user's
    // options.
    write.wholeStructures = source.kind == LiveSource::Kind::DictionaryDocument;
    const ImportOutcome outcome = importStructures(options.project, plan.structures, plan.types, write);
    // The first three results still have structures to report, even when the run ended early. The
    // others end here with their error and no report.
    switch (outcome.result) {
        case ImportOutcome::Result::Done:
        case ImportOutcome::Result::Failed:
        case ImportOutcome::Result::Stopped: break;
        case ImportOutcome::Result::NoSuchProject:
        case ImportOutcome::Result::ProjectHeld: return tell.fail(outcome.error, 1);
        case ImportOutcome::Result::FileError: return tell.fail(outcome.error, 2);
    }
    for (const std::string& what : outcome.leftOut) {
        plan.report += printable("left out: " + what) + "\n";
        plan.complete = false;
    }
    for (std::size_t n = 0; n < outcome.structures.size(); ++n) {
        // Outcomes are matched to the plan by position: entry n must describe structure n of the
        // plan, and there must be no more outcomes than structures.
        const StructureOutcome& o = outcome.structures[n];
        plan.report += printable(outcomeLine(o, plan.structures[n], options.write.dryRun)) + "\n";
        // Anything but added or replaced makes the import incomplete. With two structures added
        // and one left alone because it exists, the status is 1.
        plan.complete = plan.complete && (o.result == StructureOutcome::Result::Added || o.result == StructureOutcome::Result::Replaced);
    }
    // The result is kept for later, so that a stop or a failure of the import is still told when
    // the report could not be written.
    const bool written = writeStandardOutput(plan.report, error);
    if (outcome.result == ImportOutcome::Result::Stopped) {
        tell(std::string("stopped by SIG") + sigabbrev_np(outcome.signal) + ": " + outcome.error);
        // The shell's convention for a command ended by a signal: SIGINT, number 2, gives 130.
        // This takes precedence over a failed write of the report.
        return 128 + outcome.signal;
    }
    if (outcome.result == ImportOutcome::Result::Failed) tell(outcome.error);
    if (!written) return tell.fail(error, 2);
    return plan.complete && outcome.result == ImportOutcome::Result::Done ? 0 : 1;
}

}  // namespace

void addImportCommand(CLI::App& app, int& status) {
    // Shared ownership, because the parser fills the fields and runs the callback after this
    // function has returned. The callback's copy of the pointer keeps them alive.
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
    // `status` is captured by reference, so the caller's variable must outlive the parsing.
    command->callback([options, &status] { status = runImport(*options); });
}

}  // namespace zeb::commands

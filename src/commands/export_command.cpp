/*
 * Writes one project to standard output or to files, in a text format or as a drawing. After the
 * parser's callback starts the run, the project and the library are loaded and joined into one
 * export value that the writers share. Drawing formats then branch off to a path that may yield
 * several files and a notice. The text formats each produce their content in memory first, and a
 * common last step writes it out.
 */
#include "commands/commands.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <map>
#include <memory>

#include "commands/command_messages.h"
#include "commands/export_drawing.h"
#include "commands/export_formats.h"
#include "commands/export_output.h"
#include "commands/json_dictionary.h"
#include "commands/project_dictionary_load.h"
#include "commands/project_option.h"

namespace zeb::commands {
namespace {

struct ExportOptions {
    double project = 0;
    std::string format;
    std::string output;
    std::string structure;
    int depth = 1;
};

const CommandMessages tell{"export"};

// Separates the two paths of runExport: formats named here never reach its table of writers, and
// only they accept --structure.
bool isDrawing(const std::string& format) { return format == "dot" || format == "svg" || format == "png"; }

// The project's diagram in one of the drawing formats; a diagram too large for one drawing is
// written in parts, and the user is told.
int runDrawing(const ExportOptions& options, const ProjectExport& p) {
    std::string error;
    // Refused only when the picture would land on a terminal; redirected or piped output is let
    // through.
    if (options.format == "png" && options.output.empty() && ::isatty(STDOUT_FILENO))
        return tell.fail("a PNG picture is no text for a terminal: name a file with --output", 2);
    DrawingRequest request;
    request.format = options.format;
    request.structure = options.structure;
    request.depth = options.depth;
    request.output = options.output;
    Drawing drawing;
    // The status reported if drawing fails, unless drawProject sets another.
    int status = 2;
    if (!drawProject(p.dictionary, p.design.schema, request, drawing, error, status)) return tell.fail(error, status);
    if (!drawing.notice.empty()) tell(drawing.notice);
    // Standard output receives the first file alone, so a successful drawing must hold at least
    // one.
    const bool written = options.output.empty() ? writeStandardOutput(drawing.files.front().text, error)
                                                : writeOutputFiles(drawing.files, error);
    return written ? 0 : tell.fail(error, 2);
}

// The three CSV files of `--output FILE`: FILE-structures.csv, FILE-elements.csv and
// FILE-keys.csv, a ".csv" ending of FILE left out first.
std::vector<OutputFile> csvFiles(const std::string& output, CsvTables tables) {
    std::string stem = output;
    // "shop.csv" gives "shop-structures.csv" and so on. The size test keeps a bare ".csv" from
    // shrinking to an empty stem, and an ending in capitals is not removed.
    if (stem.size() > 4 && stem.ends_with(".csv")) stem.resize(stem.size() - 4);
    return {{stem + "-structures.csv", std::move(tables.structures)},
            {stem + "-elements.csv", std::move(tables.elements)},
            {stem + "-keys.csv", std::move(tables.keys)}};
}

int runExport(const ExportOptions& options) {
    std::string error;
    if (!bindCommandStorage(error, StorageUse::Reading)) return tell.fail(error, 2);
    model::ProjectDictionary d;
    const LoadOutcome loaded = loadProjectDictionary(options.project, d);
    // Status 1 is kept for a project that does not exist; other failures give 2.
    if (!loaded) return tell.fail(loaded.error, loaded.result == LoadOutcome::Result::NoSuchProject ? 1 : 2);
    // Checked here because the rule joins two options. --depth is not checked against the format:
    // the text formats simply do not use it.
    if (!isDrawing(options.format) && !options.structure.empty())
        return tell.fail("--structure goes with the drawing formats dot, svg and png", 2);
    std::vector<model::DictionaryLibraryEntry> library;
    if (!loadLibrary(library, error)) return tell.fail(error, 2);
    // `d` is moved from here, so later code must reach the dictionary through `p`.
    const ProjectExport p = projectExport(std::move(d), library);
    if (isDrawing(options.format)) return runDrawing(options, p);

    std::vector<OutputFile> files;
    if (options.format == "csv") {
        CsvTables tables = exportCsv(p);
        if (!options.output.empty()) {
            files = csvFiles(options.output, std::move(tables));
        } else {
            // One stream: the three tables one after another, an empty line between them.
            files.push_back({"", tables.structures + "\r\n" + tables.elements + "\r\n" + tables.keys});
        }
    } else {
        // The keys must cover each format the parser accepts apart from csv and the drawings,
        // since at() throws for one that is absent. The lambda for json captures nothing, which
        // lets it convert to the plain function pointer, and adapts exportJson, which takes the
        // dictionary alone.
        static const std::map<std::string, std::string (*)(const ProjectExport&)> writers = {
            {"markdown", exportMarkdown},
            {"json", [](const ProjectExport& e) { return exportJson(e.dictionary); }},
            {"dbml", exportDbml},
            {"mermaid", exportMermaid}};
        // The name is empty when no --output was given; only the text is used then.
        files.push_back({options.output, writers.at(options.format)(p)});
    }
    const bool written = options.output.empty() ? writeStandardOutput(files.front().text, error)
                                                : writeOutputFiles(files, error);
    return written ? 0 : tell.fail(error, 2);
}

}  // namespace

void addExportCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* command = app.add_subcommand(
        "export",
        "Writes one project's structures, elements and keys as Markdown, CSV, JSON, DBML or Mermaid, or draws its "
        "diagram as DOT, SVG or PNG.");
    addProjectOption(*command, options->project)->required();
    // A new text format needs its name in this list and a writer in runExport; a new drawing
    // format must also be known to isDrawing.
    command->add_option("--format", options->format, "markdown, csv, json, dbml, mermaid, dot, svg or png")
        ->required()
        ->check(CLI::IsMember({"markdown", "csv", "json", "dbml", "mermaid", "dot", "svg", "png"}));
    command->add_option("--output", options->output,
                        "The file to write instead of standard output; for csv the stem of three files: "
                        "FILE-structures.csv, FILE-elements.csv, FILE-keys.csv");
    command->add_option("--structure", options->structure,
                        "With dot, svg or png: draw only this structure and its neighbours");
    command->add_option("--depth", options->depth, "With --structure: how many relationships away to draw (default 1)")
        ->check(CLI::Range(0, 100));
    // The options are shared with the callback because it runs after this function has returned;
    // `status` is held by reference and must still exist then.
    command->callback([options, &status] { status = runExport(*options); });
}

}  // namespace zeb::commands

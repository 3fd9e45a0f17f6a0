#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>

#include "commands/export_formats.h"
#include "commands/export_output.h"
#include "commands/json_dictionary.h"
#include "commands/project_dictionary_load.h"

namespace zeb::commands {
namespace {

struct ExportOptions {
    double project = 0;
    std::string format;
    std::string output;
};

int fail(const std::string& reason, int status) {
    std::fprintf(stderr, "zebdict export: %s\n", reason.c_str());
    return status;
}

// The three CSV files of `--output FILE`: FILE-structures.csv, FILE-elements.csv and
// FILE-keys.csv, a ".csv" ending of FILE left out first.
std::vector<OutputFile> csvFiles(const std::string& output, CsvTables tables) {
    std::string stem = output;
    if (stem.size() > 4 && stem.ends_with(".csv")) stem.resize(stem.size() - 4);
    return {{stem + "-structures.csv", std::move(tables.structures)},
            {stem + "-elements.csv", std::move(tables.elements)},
            {stem + "-keys.csv", std::move(tables.keys)}};
}

int runExport(const ExportOptions& options) {
    std::string error;
    if (!bindCommandStorage(error)) return fail(error, 2);
    model::ProjectDictionary d;
    const LoadOutcome loaded = loadProjectDictionary(options.project, d);
    if (!loaded) return fail(loaded.error, loaded.result == LoadOutcome::Result::NoSuchProject ? 1 : 2);

    std::vector<OutputFile> files;
    if (options.format == "csv") {
        CsvTables tables = exportCsv(d);
        if (!options.output.empty()) {
            files = csvFiles(options.output, std::move(tables));
        } else {
            // One stream: the three tables one after another, an empty line between them.
            files.push_back({"", tables.structures + "\r\n" + tables.elements + "\r\n" + tables.keys});
        }
    } else {
        static const std::map<std::string, std::string (*)(const model::ProjectDictionary&)> writers = {
            {"markdown", exportMarkdown}, {"json", exportJson}, {"dbml", exportDbml}, {"mermaid", exportMermaid}};
        files.push_back({options.output, writers.at(options.format)(d)});
    }
    const bool written = options.output.empty() ? writeStandardOutput(files.front().text, error)
                                                : writeOutputFiles(files, error);
    return written ? 0 : fail(error, 2);
}

}  // namespace

void addExportCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* command = app.add_subcommand(
        "export", "Writes one project's structures, elements and keys as Markdown, CSV, JSON, DBML or Mermaid.");
    command->add_option("--project", options->project, "The project number")->required();
    command->add_option("--format", options->format, "markdown, csv, json, dbml or mermaid")
        ->required()
        ->check(CLI::IsMember({"markdown", "csv", "json", "dbml", "mermaid"}));
    command->add_option("--output", options->output,
                        "The file to write instead of standard output; for csv the stem of three files: "
                        "FILE-structures.csv, FILE-elements.csv, FILE-keys.csv");
    command->callback([options, &status] { status = runExport(*options); });
}

}  // namespace zeb::commands

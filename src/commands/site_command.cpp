/*
 * Implements the "site" subcommand, which writes the dictionary as static pages. addSiteCommand
 * binds the command line to an options object, and its callback hands that to runSite, which loads
 * the content, optionally compares it with a live database, builds the files in memory and then
 * writes them. Each step reports through a shared error string, and the first failure ends the run
 * with a non-zero status.
 */
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

#include "commands/command_messages.h"
#include "commands/commands.h"
#include "commands/counted.h"
#include "commands/live_schema_source.h"
#include "commands/project_dictionary_load.h"
#include "commands/project_option.h"
#include "commands/site/site_content.h"
#include "commands/site/site_directory.h"
#include "commands/site/site_pages.h"
#include "model/project_schema.h"
#include "runtime/records/postgres_connection.h"

namespace zeb::commands {
namespace {

struct SiteCommandOptions {
    std::string out;
    // Unset means every project; whether it is set also decides the exit status when loading
    // fails.
    std::optional<double> project;
    // Empty means no comparison, and then the schema option below is not used either.
    std::string against;
    std::string schema;
    bool noDiagrams = false;
};

const CommandMessages tell{"site"};

// Each project's design compared with the live database, as diff compares them.
bool compareWithLive(const SiteCommandOptions& options, site::SiteContent& content, std::string& error) {
    // The live schema is read once and then compared with every project. A failed read returns
    // before content is changed.
    const LiveSource source = classifySource(options.against);
    model::Schema live;
    if (!readLiveSchema(source, options.schema, live, error)) return false;
    const model::SqlDialect dialect =
        source.kind == LiveSource::Kind::Postgresql ? model::SqlDialect::Postgresql : model::SqlDialect::Sqlite;
    // The content keeps the masked form of a PostgreSQL connection string, while the reading above
    // needs the original; an SQLite path is kept as given.
    content.against = source.kind == LiveSource::Kind::Postgresql ? maskedConninfo(options.against) : options.against;
    for (site::SiteProject& p : content.projects) {
        // Each design is generated in the dialect of the live source, so that both sides of the
        // comparison are expressed for the same database.
        const model::DesignedSchema design = model::designSchema(p.dictionary, content.library, dialect);
        p.drift = compareSchemas(design.schema, live);
    }
    return true;
}

int runSite(const SiteCommandOptions& options) {
    std::string error;
    if (!bindCommandStorage(error, StorageUse::Reading)) return tell.fail(error, 2);
    site::SiteContent content;
    // A failed load gives status 1 when one project was asked for and 2 otherwise; the other
    // failures here give 2.
    if (!site::loadSiteContent(options.project, content, error)) return tell.fail(error, options.project ? 1 : 2);
    if (!options.against.empty() && !compareWithLive(options, content, error)) return tell.fail(error, 2);
    std::vector<OutputFile> files;
    site::SiteOptions pages;
    pages.diagrams = !options.noDiagrams;
    // All pages are built before the folder is written, so a page that fails leaves the output
    // folder untouched by this run.
    if (!site::sitePages(content, pages, files, error)) return tell.fail(error, 2);
    if (!site::writeSiteDirectory(options.out, files, error)) return tell.fail(error, 2);
    std::size_t structures = 0, pageCount = 0;
    for (const site::SiteProject& p : content.projects) structures += p.dictionary.structures.size();
    // Only .html files count as pages: of 12 files with 10 ending in .html, pageCount is 10.
    for (const OutputFile& file : files) pageCount += file.path.extension() == ".html" ? 1 : 0;
    tell(counted(content.projects.size(), "project", "projects") + ", " + counted(structures, "structure", "structures") +
         ": " + counted(pageCount, "page", "pages") + " in " + options.out);
    return 0;
}

}  // namespace

void addSiteCommand(CLI::App& app, int& status) {
    // The options are bound by reference and filled when the command line is parsed, after this
    // function has returned. The callback's copy of the shared pointer keeps them alive until
    // then; status is captured by reference and must outlive the parse as well.
    auto options = std::make_shared<SiteCommandOptions>();
    CLI::App* command = app.add_subcommand(
        "site", "Writes a documentation site of the dictionary (static pages that open from the file system).");
    command->add_option("--out", options->out, "The folder to write: new, empty, or a site written before")
        ->required();
    addProjectOption(*command, options->project, "Only this project (default: every project)");
    command->add_option("--against", options->against,
                        "A live database to compare with: an SQLite file or a PostgreSQL connection string");
    command->add_option("--schema", options->schema, "The PostgreSQL schema to compare (default: the current schema)");
    command->add_flag("--no-diagrams", options->noDiagrams, "Leave the diagrams out");
    command->callback([options, &status] { status = runSite(*options); });
}

}  // namespace zeb::commands

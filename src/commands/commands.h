#pragma once
// The commands of the command line, each added to the application with its options by its own
// file (command_line.h tells how a command reports its exit status).
namespace CLI {
class App;
}

namespace zeb::commands {

// `zebdict backup DIR`: a consistent copy of the five data files, taken while other stations
// keep working, which the program opens as a data directory as it is.
void addBackupCommand(CLI::App& app, int& status);

// `zebdict copy --to URI | --from URI [--replace]`: moves a team's data between the five files
// of the current directory and the tables of a PostgreSQL schema, all or nothing.
void addCopyCommand(CLI::App& app, int& status);

// `zebdict ddl --project N --dialect sqlite|postgresql`: CREATE TABLE and CREATE INDEX
// statements for the project's "Table" structures.
void addDdlCommand(CLI::App& app, int& status);

// `zebdict diff --project N FROM [--format text|json]`: what differs between the project's
// dictionary (the design) and a live database (what was built); status 1 when they differ.
void addDiffCommand(CLI::App& app, int& status);

// `zebdict export --project N --format markdown|csv|json|dbml|mermaid|dot|svg|png [--output FILE]`:
// one project's structures, elements and keys in a format other tools read, or its diagram.
void addExportCommand(CLI::App& app, int& status);

// `zebdict import --project N FROM [--replace] [--dry-run]`: the tables of a live SQLite or
// PostgreSQL database as "Table" structures of project N, with their elements and keys.
void addImportCommand(CLI::App& app, int& status);

// `zebdict project add NAME | list`: a new project, numbered as the project form numbers, or
// the list of projects.
void addProjectCommand(CLI::App& app, int& status);

// `zebdict lint [--project N] [--format text|json]`: reports what is inconsistent in the
// dictionary files. Exit status 0 when clean, 1 when something was found, 2 on a usage or file
// error.
void addLintCommand(CLI::App& app, int& status);

// `zebdict site --out DIR [--project N] [--against URI]`: a documentation site of the
// dictionary, static pages that open from the file system, with the drift from a live database.
void addSiteCommand(CLI::App& app, int& status);

}  // namespace zeb::commands

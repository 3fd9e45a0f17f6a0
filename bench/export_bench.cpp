// `zebdict export` of a project with 1,000 structures and 50,000 elements, as JSON and as
// Markdown into a file, beside the sqlite3 shell writing the same rows of the same three files
// as JSON (`sqlite3 -json`), in key order.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "large_export_project.h"
#include "ratio_reporter.h"
#include "sqlite_shell.h"

namespace {

namespace fs = std::filesystem;

// Built on the first call and shared by the three benchmarks, which each call it before their
// timed loop, so filling the files is never measured.
zeb::bench::ExportData& data() {
    static zeb::bench::ExportData d;
    return d;
}

// Runs the command inside this process, so the time holds no program start, unlike a run of the
// sqlite3 shell.
void exportTo(benchmark::State& state, const char* format, const char* file) {
    zeb::bench::ExportData& d = data();
    const fs::path out = d.dir / file;
    // The strings need a named owner that stays unchanged through the loop, because argv only
    // points into their characters.
    std::vector<std::string> words = {"zebdict", "export", "--project", "1", "--format", format, "--output", out.string()};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    for (auto _ : state) {
        if (zeb::commands::runCommandLine(static_cast<int>(argv.size()), argv.data()).status != 0)
            state.SkipWithError("the export failed");
    }
    // Read after the loop, so it is not timed; every run writes the same path, and the size is
    // that of the last one.
    state.counters["bytes"] = static_cast<double>(fs::file_size(out));
}

void ExportJson(benchmark::State& state) { exportTo(state, "json", "export.json"); }
void ExportMarkdown(benchmark::State& state) { exportTo(state, "markdown", "export.md"); }

// Reads 1,000 structures, 50,000 elements and 2,000 keys; the WHERE clauses leave out project 2.
// STRUCTURE.db is the main database, and the ATTACH names are relative, so they rely on the data
// directory being the current one.
void SqliteShellJson(benchmark::State& state) {
    zeb::bench::ExportData& d = data();
    zeb::bench::sqliteShellToFile(
        state, d.dir / "STRUCTURE.db",
        "ATTACH \"ELEMENTS.db\" AS e; ATTACH \"KEYS_INDX.db\" AS k; "
        "SELECT STRUCTURE, DESCRIPTION, CATEGORY, STATUS, NARRATIVE FROM STRUCTURE WHERE PROJECT_NO = 1 "
        "ORDER BY PROJECT_NO, STRUCTURE; "
        "SELECT STRUCTURE, ELEMENT, DESCRIPTION, FIELDUSED, DATATYPE, FORMAT, LENGTH, USE, \"COLUMN\", RULES_TEXT, "
        "COMMENTS FROM e.ELEMENTS WHERE PROJECT_NO = 1 ORDER BY PROJECT_NO, STRUCTURE, ELEMENT; "
        "SELECT STRUCTURE, KEY_INDEX_NAME, DESCRIPTION, ELEMENT, ASC_DESC, TYPE_OF_INDEX, COMMENTS FROM k.KEYS_INDX "
        "WHERE PROJECT_NO = 1 ORDER BY PROJECT_NO, STRUCTURE, KEY_INDEX_NAME",
        d.dir / "sqlite.json", "-json");
}

}  // namespace

int main(int argc, char** argv) {
    zeb::bench::registerRounds({{"SqliteShellJson", SqliteShellJson, zeb::bench::timedOnce},
                                {"ExportJson", ExportJson, zeb::bench::timedOnce},
                                {"ExportMarkdown", ExportMarkdown, zeb::bench::timedOnce}});
    // The suffix must match the one the registered runs report, since the comparisons find their
    // results by full name. The shell's run is the yardstick of both.
    const std::string& oneRun = zeb::bench::kTimedOnce;
    return zeb::bench::runWithComparisons(
        argc, argv,
        {{"export as JSON / sqlite3 -json of the same rows", "ExportJson" + oneRun, "SqliteShellJson" + oneRun, 2.0},
         {"export as Markdown / sqlite3 -json of the same rows", "ExportMarkdown" + oneRun, "SqliteShellJson" + oneRun,
          2.0}});
}

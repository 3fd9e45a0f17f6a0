// `zebdict export` of a project with 1,000 structures and 50,000 elements, as JSON and as
// Markdown into a file, beside the sqlite3 shell writing the same rows of the same three files
// as JSON (`sqlite3 -json`), in key order.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "model/files.h"
#include "project_records.h"
#include "bench_support.h"
#include "data_directory.h"
#include "ratio_reporter.h"
#include "shell/open_file_guard.h"
#include "sqlite_shell.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStructures = 1000;
constexpr int kElementsEach = 50;
constexpr int kKeysEach = 2;

using zeb::bench::words;

// Project 1 with every structure, then one structure of project 2, which ends the export.
struct ExportData : zeb::bench::DataDirectory {
    ExportData() {
        zeb::bench::addProjects(2, [](int) { return std::string(); });
        fill(StructureFile(), [](int p, int s, int) {
            STR.PROJECT_NO = p;
            setText(STR.STRUCTURE, "Structure " + std::to_string(s));
            setText(STR.DESCRIPTION, "Description of structure " + std::to_string(s));
            setText(STR.CATEGORY, s % 3 ? "Table" : " Screen");
            STR.STATUS = 1;
            setText(STR.NARRATIVE, words("narrative", s % 20));
        }, 1);
        fill(ElementsFile(), [](int p, int s, int e) {
            const int i = s * kElementsEach + e;
            zeb::bench::fillElement(p, s, e, i);
            // A pipe, which Markdown must escape, and a used field.
            setText(ELE.DESCRIPTION, "Description of element " + std::to_string(i) + " | of the structure");
            ELE.FIELDUSED = 1;
        }, kElementsEach);
        fill(KeysIndxFile(), [](int p, int s, int k) {
            KIN.PROJECT_NO = p;
            setText(KIN.STRUCTURE, "Structure " + std::to_string(s));
            setText(KIN.KEY_INDEX_NAME, "Key" + std::to_string(k));
            setText(KIN.DESCRIPTION, "Key " + std::to_string(k) + " of the structure");
            setText(KIN.ELEMENT, "ELEMENT_" + std::to_string(k));
            setText(KIN.ASC_DESC, "Ascending");
            setText(KIN.TYPE_OF_INDEX, "Key");
            setText(KIN.COMMENTS, "");
        }, kKeysEach);
    }
    // `each` records per structure of project 1, and of the one structure of project 2, in
    // one transaction; `set(project, structure, n)` fills the buffer.
    template <class Set>
    static void fill(zeb::RecordFile& file, Set set, int each) {
        OpenFileGuard(file);
        file.beginTransaction(5);
        for (int s = 1; s <= kStructures + 1; ++s)
            for (int n = 1; n <= each; ++n) {
                clearBuffers(file);
                set(s <= kStructures ? 1 : 2, s, n);
                file.add();
            }
        file.commit();
    }
};

ExportData& data() {
    static ExportData d;
    return d;
}

void exportTo(benchmark::State& state, const char* format, const char* file) {
    ExportData& d = data();
    const fs::path out = d.dir / file;
    std::vector<std::string> words = {"zebdict", "export", "--project", "1", "--format", format, "--output", out.string()};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    for (auto _ : state) {
        if (zeb::commands::runCommandLine(static_cast<int>(argv.size()), argv.data()) != 0)
            state.SkipWithError("the export failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(out));
}

void ExportJson(benchmark::State& state) { exportTo(state, "json", "export.json"); }
void ExportMarkdown(benchmark::State& state) { exportTo(state, "markdown", "export.md"); }

void SqliteShellJson(benchmark::State& state) {
    ExportData& d = data();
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
    const std::string& oneRun = zeb::bench::kTimedOnce;
    return zeb::bench::runWithComparisons(
        argc, argv,
        {{"export as JSON / sqlite3 -json of the same rows", "ExportJson" + oneRun, "SqliteShellJson" + oneRun, 2.0},
         {"export as Markdown / sqlite3 -json of the same rows", "ExportMarkdown" + oneRun, "SqliteShellJson" + oneRun,
          2.0}});
}

// The element report of a project with 100,000 elements written to a file, as the user runs it
// (the project picked, the destination dialog answered with a file name, the progress window,
// the look for Esc after every element, the viewer opened on the file and left at once), beside
// the sqlite3 shell printing the same fields of the same rows to a file, in key order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "data_directory.h"
#include "project_records.h"
#include "ratio_reporter.h"
#include "sqlite_shell.h"
#include "model/files.h"
#include "reports/dictionary_reports.h"
#include "runtime/screen/headless_backend.h"
#include "shell/open_file_guard.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStructures = 1000;
constexpr int kElementsEach = 100;

struct ElementData : zeb::bench::DataDirectory {
    ElementData() {
        OpenFileGuard(ProjectFile());
        for (int p = 1; p <= 2; ++p) {
            clearBuffers(ProjectFile());
            PRO.PROJECT_NO = p;
            setText(PRO.PROJECT_NAME, "Project " + std::to_string(p));
            ProjectFile().add();
        }
        OpenFileGuard(ElementsFile());
        zeb::RecordFile& file = ElementsFile();
        file.beginTransaction(5);
        // Project 1 with every element, then a few of project 2, which end the report.
        for (int s = 1; s <= kStructures + 1; ++s) {
            for (int e = 1; e <= (s <= kStructures ? kElementsEach : 5); ++e) {
                clearBuffers(file);
                zeb::bench::fillElement(s <= kStructures ? 1 : 2, s, e, s * kElementsEach + e);
                file.add();
            }
        }
        file.commit();
    }
};

ElementData& data() {
    static ElementData d;
    return d;
}

void ElementReportToFile(benchmark::State& state) {
    ElementData& d = data();
    const fs::path out = d.dir / "elements.txt";
    for (auto _ : state) {
        zeb::HeadlessBackend& ui = zeb::useHeadlessScreen();
        ui.press(zeb::key::Enter);  // project 1 in the picker
        ui.press('F').type("elements.txt").press(zeb::key::Enter);
        for (int i = 0; i <= kStructures * kElementsEach; ++i) ui.idle();  // no Esc while it runs
        // The viewer: its large-file warning acknowledged, the loading stopped, Exit.
        ui.press(zeb::key::Enter).press(zeb::key::Esc).press(zeb::key::Esc);
        ReportElementsByStructure();
        if (!ui.scriptEmpty() || !fs::exists(out)) state.SkipWithError("the report did not run to its end");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(out));
}

void SqliteShellToFile(benchmark::State& state) {
    ElementData& d = data();
    zeb::bench::sqliteShellToFile(state, d.dir / "ELEMENTS.db",
                                  "SELECT PROJECT_NO, STRUCTURE, ELEMENT, DESCRIPTION, DATATYPE, FORMAT, LENGTH, USE, \"COLUMN\", "
                                  "RULES_TEXT, COMMENTS FROM ELEMENTS WHERE PROJECT_NO = 1 ORDER BY PROJECT_NO, STRUCTURE, ELEMENT",
                                  d.dir / "sqlite.txt");
}

}  // namespace

int main(int argc, char** argv) {
    zeb::bench::registerRounds({{"SqliteShellToFile", SqliteShellToFile, zeb::bench::timedOnce}, {"ElementReportToFile", ElementReportToFile, zeb::bench::timedOnce}});
    return zeb::bench::runWithComparisons(argc, argv,
                                          {{"element report to a file / sqlite3 shell to a file",
                                            "ElementReportToFile" + zeb::bench::kTimedOnce,
                                            "SqliteShellToFile" + zeb::bench::kTimedOnce, 2.0}});
}

// The list of projects for 100,000 projects written to a file, as the user runs it (the
// destination dialog answered with a file name, the progress window, the look for Esc after
// every project, the viewer opened on the file and left at once), beside the sqlite3 shell
// printing the same fields of the same database to a file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ratio_reporter.h"
#include "dictionary/files.h"
#include "reports/report_destination.h"
#include "reports/report_project_list.h"
#include "runtime/core/date.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/headless_backend.h"
#include "shell/open_file_guard.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProjects = 100000;

struct ProjectData {
    fs::path dir;

    ProjectData() {
        char pattern[] = "/tmp/zeb-report-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        fs::current_path(dir);  // the report's file name is typed relative to it
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir));
        InitRecordBuffers();
        OpenFileGuard(ProjectFile());
        zeb::RecordFile& file = ProjectFile();
        file.beginTransaction(5);
        const std::int32_t start = *zeb::dayNumber(1994, 3, 15);
        for (int i = 1; i <= kProjects; ++i) {
            clearBuffers(file);
            PRO.PROJECT_NO = i;
            setText(PRO.PROJECT_NAME, "Project number " + std::to_string(i) + " of the county");
            PRO.DATE_OF_PROJECT = start + i % 3000;
            PRO.DATE_COMPLETED = i % 2 ? start + 4000 : 0;
            setText(PRO.PROJECT_MILES, "Milestone " + std::to_string(i % 17));
            std::string comments;
            for (int w = 0; w < 20 + i % 40; ++w) comments += "comment" + std::to_string(w) + " ";
            setText(PRO.PROJECT_TEXT, comments);
            file.add();
        }
        file.commit();
    }
    ~ProjectData() {
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir));
        fs::remove_all(dir);
    }
};

ProjectData& data() {
    static ProjectData d;
    return d;
}

void ReportProjectListToFile(benchmark::State& state) {
    ProjectData& d = data();
    const fs::path out = d.dir / "projects.txt";
    for (auto _ : state) {
        zeb::HeadlessBackend& ui = zeb::useHeadlessScreen();
        ui.press('F').type("projects.txt").press(zeb::key::Enter);
        for (int i = 0; i <= kProjects; ++i) ui.idle();  // no Esc while it runs
        // The viewer: its large-file warning acknowledged, the loading stopped, Exit.
        ui.press(zeb::key::Enter).press(zeb::key::Esc).press(zeb::key::Esc);
        ReportProjectList();
        if (!ui.scriptEmpty() || !fs::exists(out)) state.SkipWithError("the report did not run to its end");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(out));
}

void SqliteShellToFile(benchmark::State& state) {
    ProjectData& d = data();
    const std::string command = "sqlite3 '" + (d.dir / "PROJECT.db").string() +
                                "' 'SELECT PROJECT_NO, PROJECT_NAME, DATE_OF_PROJECT, DATE_COMPLETED, PROJECT_MILES, "
                                "PROJECT_TEXT FROM PROJECT ORDER BY PROJECT_NO' > '" +
                                (d.dir / "sqlite.txt").string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(d.dir / "sqlite.txt"));
}

// Reading the 100,000 projects alone, as the report reads them: what of the report's time is
// the record-file services'.
void ReadProjectsAlone(benchmark::State& state) {
    data();
    for (auto _ : state) {
        clearBuffers(ProjectFile());
        ProjectFile().set(PRO_PROJECT_KEY);
        int n = 0;
        while (ProjectFile().next() == zeb::Status::Ok) ++n;
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

BENCHMARK(SqliteShellToFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReportProjectListToFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadProjectsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return zeb::bench::runWithComparisons(argc, argv,
                                          {{"list of projects to a file / sqlite3 shell to a file",
                                            "ReportProjectListToFile/real_time", "SqliteShellToFile/real_time", 2.0}});
}

// The list of projects for 100,000 projects written to a file, as the user runs it (the
// destination dialog answered with a file name, the progress window, the looks for Esc, the
// viewer opened on the file and left at once), beside the sqlite3 shell printing the same
// fields of the same database to a file. The report runs twice: on the headless screen, and
// through a pseudo-terminal with the ncurses backend, as in a terminal window, where every
// look at the keyboard and every redraw of the progress window costs a system call.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "data_directory.h"
#include "project_records.h"
#include "ratio_reporter.h"
#include "sqlite_shell.h"
#include "model/files.h"
#include "reports/report_destination.h"
#include "reports/report_project_list.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/headless_backend.h"
#include "runtime/screen/terminal_backend.h"
#include "shell/open_file_guard.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProjects = 100000;
constexpr const char* kTerminalChild = "--report-through-terminal";
std::string selfPath;  // this program, started again as the terminal's child

struct ProjectData : zeb::bench::DataDirectory {
    ProjectData() {
        zeb::bench::addProjects(kProjects, [](int i) { return zeb::bench::words("comment", 20 + i % 40); });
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

// The pseudo-terminal's side of the user: reads what the program draws until `marker` shows
// (false when the program ended first). Keeps a tail of the output so that a marker split
// between two reads is still found.
bool waitFor(int master, std::string& seen, std::string_view marker) {
    char chunk[65536];
    for (;;) {
        if (seen.find(marker) != std::string::npos) return true;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) return false;
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) return false;
        seen.append(chunk, static_cast<std::size_t>(n));
        if (seen.size() > 4096) seen.erase(0, seen.size() - 4096);
    }
}

// The report from the destination dialog to the viewer's large-file warning, in a process of
// its own on an 80 x 25 pseudo-terminal (TERM=xterm-256color), keys typed as a user would.
void ReportProjectListThroughTerminal(benchmark::State& state) {
    ProjectData& d = data();
    const fs::path out = d.dir / "projects.txt";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(out);
        int master = -1;
        winsize size{25, 80, 0, 0};
        const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::execl(selfPath.c_str(), selfPath.c_str(), kTerminalChild, d.dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::string seen;
        const bool dialog = child > 0 && waitFor(master, seen, "Destination:");
        state.ResumeTiming();
        bool finished = false;
        if (dialog) {
            const std::string keys = "Fprojects.txt\r";
            finished = ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()) &&
                       waitFor(master, seen, "This is a large file");
        }
        state.PauseTiming();
        if (child > 0) {
            ::kill(child, SIGTERM);  // the report is written; the viewer is not measured here
            // Drains the terminal so that the program can give it back and end.
            char chunk[4096];
            for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 5000) > 0 && ::read(master, chunk, sizeof chunk) > 0;) {
            }
            ::kill(child, SIGKILL);  // in case it did not end
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        if (master >= 0) ::close(master);
        if (!finished || !fs::exists(out)) state.SkipWithError("the report did not run to its end in the terminal");
        state.ResumeTiming();
    }
}

// The child of the pseudo-terminal: the program's files and its terminal screen, then the
// report. It ends when the benchmark stops it.
int runReportInTerminal(const char* dir) {
    fs::current_path(dir);
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir));
    InitRecordBuffers();
    OpenFileGuard(ProjectFile());
    if (!zeb::useTerminalScreen()) return 2;
    ReportProjectList();
    return 0;
}

void SqliteShellToFile(benchmark::State& state) {
    ProjectData& d = data();
    zeb::bench::sqliteShellToFile(state, d.dir / "PROJECT.db",
                                  "SELECT PROJECT_NO, PROJECT_NAME, DATE_OF_PROJECT, DATE_COMPLETED, PROJECT_MILES, PROJECT_TEXT FROM PROJECT "
                                  "ORDER BY PROJECT_NO",
                                  d.dir / "sqlite.txt");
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

constexpr int kRounds = 7;

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kTerminalChild) == 0) return runReportInTerminal(argv[2]);
    std::error_code error;
    selfPath = fs::read_symlink("/proc/self/exe", error).string();
    // The three runs take turns, one report each, so that the machine's changing load falls on
    // all three; each goal compares medians.
    for (int r = 0; r < kRounds; ++r)
        for (auto [name, run] : {std::pair{"SqliteShellToFile", &SqliteShellToFile},
                                 std::pair{"ReportProjectListToFile", &ReportProjectListToFile},
                                 std::pair{"ReportProjectListThroughTerminal", &ReportProjectListThroughTerminal}})
            benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("ReadProjectsAlone", &ReadProjectsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
    const std::string oneRun = "/iterations:1/real_time";
    return zeb::bench::runWithComparisons(
        argc, argv,
        {{"list of projects to a file / sqlite3 shell to a file", "ReportProjectListToFile" + oneRun,
          "SqliteShellToFile" + oneRun, 2.0},
         {"list of projects through a terminal / sqlite3 shell to a file", "ReportProjectListThroughTerminal" + oneRun,
          "SqliteShellToFile" + oneRun, 1.6}});
}

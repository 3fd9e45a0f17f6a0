// The viewer opening a real report, as a user opens it: the list of projects for 100,000
// projects written to a file by the program's own report, opened in a fresh process (the
// large-file warning acknowledged, the file loaded, the first screen drawn and the line count
// known, then Exit), beside `wc -l` counting the lines of the same file in a fresh process; and
// the peak memory of the viewing process against the size of the file. The same viewing inside
// this process is measured too, without a goal.
//
// The report is written once and kept under the system's temporary directory, since 100,000
// projects take a while to store and print.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "project_records.h"
#include "ratio_reporter.h"
#include "model/files.h"
#include "model/records.h"
#include "reports/report_destination.h"
#include "reports/report_project_list.h"
#include "reports/view_text_file.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/headless_backend.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kProjects = 100000;
constexpr double kPeakMemoryGoal = 0.25;  // of the file's size
constexpr char kViewFlag[] = "--view-file";

// Comments as people write them: words of every length, as many as the report's ten lines of
// comments hold or a few more.
std::string commentsOf(int project) {
    static const char* const words[] = {"the",      "payroll",   "batch",    "runs",        "nightly",  "after",
                                        "closing",  "of",        "accounts", "requested",   "by",       "county",
                                        "treasurer", "review",   "pending",  "department",  "data",     "entry",
                                        "screens",  "reworked",  "for",      "new",         "tax",      "rules",
                                        "and",      "reports",   "printed",  "monthly",     "to",       "auditors"};
    constexpr int kWords = sizeof words / sizeof *words;
    std::string text;
    for (int w = 0; text.size() < 760 + static_cast<std::size_t>(project % 60); ++w) {
        text += words[(project * 7 + w * 13) % kWords];
        text += ' ';
    }
    return text;
}

// The report file, written by the list of projects on 100,000 projects stored in a fresh
// project file.
fs::path buildReport() {
    const fs::path base = fs::temp_directory_path() / "zeb-viewer-bench";
    const fs::path report = base / "projects-100000.txt";
    if (fs::exists(report)) return report;
    const fs::path building = base / ("building-" + std::to_string(::getpid()));
    fs::remove_all(building);
    fs::create_directories(building);
    std::fprintf(stderr, "bench: writing %s ...\n", report.c_str());
    const fs::path before = fs::current_path();
    fs::current_path(building);  // the report's file name is typed relative to it
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(building));
    InitRecordBuffers();
    zeb::bench::addProjects(kProjects, commentsOf);
    zeb::HeadlessBackend& ui = zeb::useHeadlessScreen();
    ui.press('F').type("projects.txt").press(zeb::key::Enter);
    for (int i = 0; i <= kProjects; ++i) ui.idle();  // no Esc while it runs
    // The viewer the report opens: its large-file warning acknowledged, the loading stopped, Exit.
    ui.press(zeb::key::Enter).press(zeb::key::Esc).press(zeb::key::Esc);
    ReportProjectList();
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(building));  // lets go of the files
    fs::current_path(before);
    if (!fs::exists(building / "projects.txt")) {
        std::fprintf(stderr, "bench: the report did not write its file\n");
        std::exit(1);
    }
    fs::rename(building / "projects.txt", report);
    fs::remove_all(building);
    return report;
}

struct ReportFile {
    fs::path path = buildReport();
    std::uint64_t bytes = fs::file_size(path);
    std::uint64_t lines = [this] {
        std::ifstream in(path, std::ios::binary);
        return static_cast<std::uint64_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    }();
};

const ReportFile& report() {
    static const ReportFile r;
    return r;
}

// Views the file once, headless: the large-file warning acknowledged, no key typed while it
// loads, then Exit.
void viewOnce(const std::string& file) {
    zeb::HeadlessBackend& ui = zeb::useHeadlessScreen();
    ui.press(zeb::key::Enter);
    ui.then([] {});  // every look for a key while it loads finds none
    ui.press(zeb::key::Esc);
    setText(ReportDestination, file);
    ViewTextFile();
}

// Runs a program in a fresh process, its output thrown away; its peak memory in bytes.
double runFresh(std::vector<std::string> args, benchmark::State& state) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        state.SkipWithError(("cannot start " + args[0]).c_str());
        return 0;
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError((args[0] + " failed").c_str());
    return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

std::vector<double>& peaks() {
    static std::vector<double> p;
    return p;
}

void WcLines(benchmark::State& state) {
    const ReportFile& r = report();
    // In the C locale, as the text-file benchmark runs it, so that both compare with the same wc.
    ::setenv("LC_ALL", "C", 1);
    for (auto _ : state) runFresh({"wc", "-l", r.path.string()}, state);
    state.counters["MB"] = static_cast<double>(r.bytes) / 1e6;
    state.counters["lines"] = static_cast<double>(r.lines);
}

void ViewerOpenFresh(benchmark::State& state) {
    const ReportFile& r = report();
    double peak = 0;
    for (auto _ : state) {
        peak = runFresh({"/proc/self/exe", kViewFlag, r.path.string()}, state);
        peaks().push_back(peak / static_cast<double>(r.bytes));
    }
    state.counters["peak_MB"] = peak / 1e6;
}

void ViewerOpenInProcess(benchmark::State& state) {
    const ReportFile& r = report();
    for (auto _ : state) viewOnce(r.path.string());
}

// The peak memory line, beside the reporter's lines: the median of the fresh viewings' peaks
// over the file size, with their min/median/max.
void printPeakMemoryGoal() {
    std::vector<double> p = peaks();
    if (p.empty()) {
        std::printf("%-58s not measured: MISSED\n", "viewer peak memory / file size");
        return;
    }
    std::sort(p.begin(), p.end());
    const std::size_t n = p.size();
    const double median = n % 2 ? p[n / 2] : (p[n / 2 - 1] + p[n / 2]) / 2;
    std::printf("%-58s %8.2fx (goal <= %.2fx) %s  (min/median/max %.3f/%.3f/%.3f of %.1f MB)\n",
                "viewer peak memory / file size", median, kPeakMemoryGoal, median <= kPeakMemoryGoal ? "met" : "MISSED",
                p.front(), median, p.back(), static_cast<double>(report().bytes) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kViewFlag) == 0) {  // the fresh viewing process
        viewOnce(argv[2]);
        return 0;
    }
    zeb::bench::registerRounds({{"WcLines", WcLines, zeb::bench::timedOnce},
                                {"ViewerOpenFresh", ViewerOpenFresh, zeb::bench::timedOnce},
                                {"ViewerOpenInProcess", ViewerOpenInProcess, zeb::bench::timedOnce}});
    const std::string& oneRun = zeb::bench::kTimedOnce;
    const int result = zeb::bench::runWithComparisons(
        argc, argv,
        {{"viewer opening a report (fresh process) / wc -l (fresh)", "ViewerOpenFresh" + oneRun, "WcLines" + oneRun, 2.0}});
    printPeakMemoryGoal();
    return result;
}

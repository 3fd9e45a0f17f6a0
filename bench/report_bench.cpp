// The list of projects for 100,000 projects as the user runs it:
//   - to a file (the destination dialog answered with a file name, the progress window, the looks
//     for Esc, the viewer opened on the file and left at once), beside the sqlite3 shell printing
//     the same fields of the same database to a file;
//   - to the screen, in a fresh process on a pseudo-terminal with the ncurses backend, from Ok in
//     the destination dialog to the viewer's first page (its large-file warning answered at
//     once), beside the shell printing the same fields to a file and counting its lines, on both
//     drivers: SQLite against `sqlite3 ... > f && wc -l f`, and a PostgreSQL server (the
//     throwaway one of scripts/bench.sh, ZEB_BENCH_PG) against `psql -At ... > f && wc -l f`.
//     Through a terminal every look at the keyboard and every redraw of the progress window costs
//     a system call. The peak memory of the reporting process shows beside its time.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data_directory.h"
#include "prebuilt_file.h"
#include "project_records.h"
#include "ratio_reporter.h"
#include "sqlite_shell.h"
#include "terminal_session.h"
#include "model/files.h"
#include "reports/report_destination.h"
#include "reports/report_project_list.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/screen/headless_backend.h"
#include "runtime/screen/terminal_backend.h"
#include "shell/open_file_guard.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProjects = 100000;
constexpr const char* kTerminalChild = "--report-to-screen";
constexpr const char* kPostgresSchema = "zebdict_report_bench";
constexpr const char* kFields = "PROJECT_NO, PROJECT_NAME, DATE_OF_PROJECT, DATE_COMPLETED, PROJECT_MILES, PROJECT_TEXT";
std::string selfPath;  // this program, started again as the terminal's child

std::string postgresServer() {
    const char* s = std::getenv("ZEB_BENCH_PG");
    return s ? s : "";
}

zeb::PostgresSettings postgresSettings() {
    zeb::PostgresSettings s;
    s.schema = kPostgresSchema;
    return s;
}

std::string comments(int i) { return zeb::bench::words("comment", 20 + i % 40); }

// Every other project's comments as another tool stores them, pasted from a word processor:
// with quotes and a dash that code page 437 lacks, so that the report prints them as stored.
std::string pastedComments(const std::string& table) {
    return "UPDATE " + table + " SET PROJECT_TEXT = '“' || PROJECT_TEXT || '” — noted' " +
           "WHERE CAST(PROJECT_NO AS INTEGER) % 2 = 0";
}

struct ProjectData : zeb::bench::DataDirectory {
    ProjectData() {
        zeb::bench::addProjects(kProjects, comments);
        sqlite3* db = nullptr;
        sqlite3_open((dir / "PROJECT.db").c_str(), &db);
        zeb::bench::checkSqlite(sqlite3_exec(db, pastedComments("PROJECT").c_str(), nullptr, nullptr, nullptr), db,
                                "store the pasted comments");
        sqlite3_close(db);
    }
};

ProjectData& data() {
    static ProjectData d;
    return d;
}

// The same projects in a schema of the PostgreSQL server, added through the record-file
// services; dropped at the end of the run.
struct PostgresProjects {
    PostgresProjects() {
        drop();
        bindDictionaryFiles(std::make_unique<zeb::PostgresDriver>(postgresServer(), postgresSettings()));
        InitRecordBuffers();
        zeb::bench::addProjects(kProjects, comments);
        PGconn* c = PQconnectdb(postgresServer().c_str());
        PGresult* r = PQexec(c, pastedComments(std::string(kPostgresSchema) + ".project").c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "report_bench: %s", PQerrorMessage(c));
            std::exit(1);
        }
        PQclear(r);
        PQfinish(c);
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(data().dir));  // back to the SQLite files
        InitRecordBuffers();
    }
    ~PostgresProjects() { drop(); }
    PostgresProjects(const PostgresProjects&) = delete;
    PostgresProjects& operator=(const PostgresProjects&) = delete;

    static void drop() {
        PGconn* c = PQconnectdb(postgresServer().c_str());
        PQclear(PQexec(c, (std::string("SET client_min_messages = warning; DROP SCHEMA IF EXISTS ") + kPostgresSchema +
                           " CASCADE").c_str()));
        PQfinish(c);
    }
};

void postgresData() {
    data();
    static PostgresProjects p;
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

// Removes the temporary files of reports shown on the screen that a stopped program left.
void removeScreenFiles(const fs::path& dir) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("RPT")) fs::remove(e.path());
}

// The report from Ok in the destination dialog to the viewer's first page, in a process of its
// own on the pseudo-terminal, keys typed as a user would: SCREEN and Enter (Ok) in the dialog,
// Enter on the viewer's large-file warning as soon as it shows. `driver` is "sqlite" or
// "postgres".
void reportToScreen(benchmark::State& state, const char* driver) {
    ProjectData& d = data();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeScreenFiles(d.dir);
        zeb::bench::TerminalSession session(selfPath, {kTerminalChild, d.dir.string(), driver});
        const bool dialog = session.waitFor("Destination:");
        state.ResumeTiming();
        // The page header of the report, drawn by the viewer's list once the warning is answered.
        const bool shown = dialog && session.type("S\r") && session.waitFor("This is a large file") &&
                           session.type("\r") && session.waitFor("DEVELPOMENT");
        state.PauseTiming();
        peak = session.stop();
        if (!shown) state.SkipWithError("the report did not reach the viewer's first page");
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak / 1e6;
}

void ReportToScreenSqlite(benchmark::State& state) { reportToScreen(state, "sqlite"); }

void ReportToScreenPostgres(benchmark::State& state) {
    postgresData();
    reportToScreen(state, "postgres");
}

// The child of the pseudo-terminal: the program's files on the driver, its terminal screen,
// then the report. It ends when the benchmark stops it.
int runReportInTerminal(const char* dir, std::string_view driver) {
    fs::current_path(dir);
    if (driver == "postgres") {
        bindDictionaryFiles(std::make_unique<zeb::PostgresDriver>(postgresServer(), postgresSettings()));
    } else {
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir));
    }
    InitRecordBuffers();
    OpenFileGuard(ProjectFile());
    if (!zeb::useTerminalScreen()) return 2;
    ReportProjectList();
    return 0;
}

// Runs a shell command once an iteration; it must succeed.
void shellCommand(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    }
}

void SqliteShellToFile(benchmark::State& state) {
    ProjectData& d = data();
    zeb::bench::sqliteShellToFile(state, d.dir / "PROJECT.db",
                                  std::string("SELECT ") + kFields + " FROM PROJECT ORDER BY PROJECT_NO", d.dir / "sqlite.txt");
}

void SqliteShellAndLineCount(benchmark::State& state) {
    ProjectData& d = data();
    shellCommand(state, "sqlite3 '" + (d.dir / "PROJECT.db").string() + "' 'SELECT " + kFields +
                            " FROM PROJECT ORDER BY PROJECT_NO' > '" + (d.dir / "sqlite.txt").string() + "' && wc -l '" +
                            (d.dir / "sqlite.txt").string() + "' > /dev/null");
}

void PsqlAndLineCount(benchmark::State& state) {
    postgresData();
    const fs::path out = data().dir / "psql.txt";
    shellCommand(state, "psql -At '" + postgresServer() + "' -c 'SELECT " + kFields + " FROM " + kPostgresSchema +
                            ".project ORDER BY PROJECT_NO' > '" + out.string() + "' && wc -l '" + out.string() +
                            "' > /dev/null");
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

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kTerminalChild) == 0) return runReportInTerminal(argv[2], argv[3]);
    std::error_code error;
    selfPath = fs::read_symlink("/proc/self/exe", error).string();
    std::vector<zeb::bench::Contender> contenders{{"SqliteShellToFile", SqliteShellToFile, zeb::bench::timedOnce},
                                                  {"ReportProjectListToFile", ReportProjectListToFile, zeb::bench::timedOnce},
                                                  {"SqliteShellAndLineCount", SqliteShellAndLineCount, zeb::bench::timedOnce},
                                                  {"ReportToScreen<SQLite>", ReportToScreenSqlite, zeb::bench::timedOnce}};
    const std::string& oneRun = zeb::bench::kTimedOnce;
    std::vector<zeb::bench::Comparison> goals{
        {"list of projects to a file / sqlite3 shell to a file", "ReportProjectListToFile" + oneRun,
         "SqliteShellToFile" + oneRun, 2.0},
        {"list of projects, Ok to the viewer's first page / sqlite3 > f && wc -l f", "ReportToScreen<SQLite>" + oneRun,
         "SqliteShellAndLineCount" + oneRun, 1.5}};
    if (!postgresServer().empty()) {
        contenders.push_back({"PsqlAndLineCount", PsqlAndLineCount, zeb::bench::timedOnce});
        contenders.push_back({"ReportToScreen<PostgreSQL>", ReportToScreenPostgres, zeb::bench::timedOnce});
        goals.push_back({"PostgreSQL: list of projects, Ok to the first page / psql -At > f && wc -l f",
                         "ReportToScreen<PostgreSQL>" + oneRun, "PsqlAndLineCount" + oneRun, 1.5});
    } else {
        std::printf("The report on PostgreSQL is skipped: ZEB_BENCH_PG is not set (scripts/bench.sh starts a server)\n");
    }
    // Seven rounds: one report of 100,000 projects is short, and the machine's load changes.
    zeb::bench::registerRounds(contenders, 7);
    benchmark::RegisterBenchmark("ReadProjectsAlone", &ReadProjectsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
    return zeb::bench::runWithComparisons(argc, argv, goals);
}

// The import of an SQLite schema of 500 and of 5,000 tables (8 columns with NOT NULL, defaults
// and checks, a primary key, a composite index with a descending column and a unique index each)
// into a fresh project, against the sqlite3 shell writing the same rows into the same files in one
// transaction per file, measured in the same run. The import adds reading the catalogue, the
// mapping into the documented form and the hold on the project. The two take turns, one run
// each, so that the machine's changing load falls on both; the goals compare medians. Every
// import is checked: all structures added, every element and key in its file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "commands/import_plan.h"
#include "commands/import_writer.h"
#include "commands/live_schema_sqlite.h"
#include "model/files.h"
#include "ratio_reporter.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/records/sqlite_handle.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace zeb::commands;

constexpr int kRounds = 5;
constexpr double kProject = 1;
constexpr int kColumns = 8, kKeys = 3;

void failCheck(benchmark::State& state, const std::string& what) { zeb::bench::failCheck(state, "import_bench", what); }

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A data directory with project 1 and empty dictionary files, bound as the program's files.
struct DataDirectory {
    zeb::test::TempDir dir;
    DataDirectory() {
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
        for (zeb::RecordFile* f : {&ProjectFile(), &StructureFile(), &ElementsFile(), &KeysIndxFile(), &LibraryFile()}) {
            if (f->create() != zeb::Status::Ok || f->open(zeb::OpenMode::Shared) != zeb::Status::Ok) std::abort();
        }
        clearBuffers(ProjectFile());
        PRO.PROJECT_NO = kProject;
        setText(PRO.PROJECT_NAME, "Shop");
        if (ProjectFile().add() != zeb::Status::Ok) std::abort();
    }
    ~DataDirectory() { bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path())); }  // closed first
};

const char* const kWrittenFiles[] = {"STRUCTURE", "ELEMENTS", "KEYS_INDX"};

// One size of schema: the live database, and the shell's scripts that write what its import
// writes, each file in one transaction.
struct Workload {
    int tables;
    zeb::test::TempDir scratch;
    fs::path live = scratch / "shop.db";
    fs::path empty = scratch / "empty";  // the dictionary files as the program makes them, empty
    std::vector<fs::path> scripts;

    explicit Workload(int count) : tables(count) {
        std::string sql = "BEGIN;";
        for (int n = 1; n <= tables; ++n) {
            const std::string t = "table_" + std::to_string(n);
            sql += "CREATE TABLE " + t +
                   " (id INTEGER NOT NULL, name VARCHAR(40) NOT NULL DEFAULT '', amount NUMERIC(10,2) CHECK (amount >= 0),"
                   " created TIMESTAMP DEFAULT CURRENT_TIMESTAMP, flag BOOLEAN, note TEXT, qty SMALLINT DEFAULT 1,"
                   " code CHAR(12), PRIMARY KEY (id));"
                   "CREATE INDEX " + t + "_name ON " + t + " (name, created DESC);"
                   "CREATE UNIQUE INDEX " + t + "_code ON " + t + " (code);";
        }
        sqlite3* raw = nullptr;
        sqlite3_open(live.c_str(), &raw);
        zeb::SqliteDb db(raw);
        if (zeb::execute(raw, (sql + "COMMIT;").c_str()) != SQLITE_OK) std::abort();

        fs::create_directory(empty);
        {
            DataDirectory data;
            for (const char* file : kWrittenFiles) fs::copy_file(data.dir / (std::string(file) + ".db"), empty / (std::string(file) + ".db"));
            std::string why;
            if (!importLive(why)) std::abort();
            // The rows the import wrote, as INSERT statements of the shell, one transaction per file.
            for (const char* file : kWrittenFiles) {
                const fs::path script = scratch / (std::string(file) + ".sql");
                const std::string db = (data.dir / (std::string(file) + ".db")).string();
                if (!run("{ echo 'PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; BEGIN;';"
                         " sqlite3 -cmd '.mode insert " + std::string(file) + "' '" + db + "' 'SELECT * FROM \"" + file + "\"';"
                         " echo 'COMMIT;'; } > '" + script.string() + "'"))
                    std::abort();
                scripts.push_back(script);
            }
        }
    }

    // The import as the command does it: the catalogue read, the plan, the writes.
    bool importLive(std::string& why) const {
        zeb::model::Schema schema;
        if (!readSqliteSchema(live, schema, why)) return false;
        const ImportPlan plan = planImport(schema);
        if (!plan.complete) return why = plan.report, false;
        const ImportOutcome outcome = importStructures(kProject, plan.structures, plan.types, {});
        if (outcome.result != ImportOutcome::Result::Done) return why = outcome.error, false;
        for (const StructureOutcome& o : outcome.structures)
            if (o.result != StructureOutcome::Result::Added) return why = o.name + ": " + o.detail, false;
        return true;
    }

    bool written(benchmark::State& state) const {
        const long structures = StructureFile().records(), elements = ElementsFile().records(), keys = KeysIndxFile().records();
        if (structures == tables && elements == long(kColumns) * tables && keys == long(kKeys) * tables) return true;
        failCheck(state, "written " + std::to_string(structures) + " structures, " + std::to_string(elements) +
                             " elements, " + std::to_string(keys) + " keys");
        return false;
    }
};

Workload& workload(int tables) {
    static Workload small(500), large(5000);
    return tables == 500 ? small : large;
}

void Import(benchmark::State& state) {
    const Workload& w = workload(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<DataDirectory>();
        state.ResumeTiming();
        std::string why;
        const bool imported = w.importLive(why);
        state.PauseTiming();
        if (!imported) failCheck(state, why);
        if (!imported || !w.written(state)) break;
        data.reset();
        state.ResumeTiming();
    }
}

void SqliteShellWritingTheSameRows(benchmark::State& state) {
    const Workload& w = workload(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        zeb::test::TempDir target;
        for (const char* file : kWrittenFiles)
            fs::copy_file(w.empty / (std::string(file) + ".db"), target / (std::string(file) + ".db"));
        state.ResumeTiming();
        bool written = true;
        for (std::size_t n = 0; n < std::size(kWrittenFiles) && written; ++n)
            written = run("sqlite3 '" + (target / (std::string(kWrittenFiles[n]) + ".db")).string() + "' < '" +
                          w.scripts[n].string() + "' > /dev/null");
        state.PauseTiming();
        if (!written) failCheck(state, "the sqlite3 shell failed");
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    workload(500);  // both made before the clock runs
    workload(5000);
    std::vector<zeb::bench::Comparison> comparisons;
    for (const int tables : {500, 5000}) {
        for (int r = 0; r < kRounds; ++r) {
            benchmark::RegisterBenchmark("SqliteShellWritingTheSameRows", SqliteShellWritingTheSameRows)
                ->Arg(tables)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
            benchmark::RegisterBenchmark("Import", Import)->Arg(tables)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
        }
        const std::string suffix = "/" + std::to_string(tables) + "/iterations:1/real_time";
        comparisons.push_back({"import of " + std::to_string(tables) + " tables / sqlite3 shell writing the same rows",
                               "Import" + suffix, "SqliteShellWritingTheSameRows" + suffix, 2.0});
    }
    const int status = zeb::bench::runWithComparisons(argc, argv, comparisons);
    return zeb::bench::checksFailed() ? 1 : status;
}

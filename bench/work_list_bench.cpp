// The work list of a project with 10,000 structures: loading it from the STRUCTURE file against a
// raw SQLite SELECT of the same rows in the same order (and the load's reads alone, to tell the
// reading from the building of the list), and the commit, which reads the
// project's structures again and writes only what changed, with one structure changed and with
// none. The commits are checked as another connection sees them: one changed child is exactly
// one delete and one add, an unchanged list writes no row. The file is written with its usual
// durability (WAL, synchronous=FULL).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "dictionary/records.h"
#include "dictionary/work_list.h"
#include "dictionary/work_list_file.h"
#include "ratio_reporter.h"
#include "runtime/core/field.h"
#include "runtime/records/sqlite_driver.h"

namespace {

constexpr int kChildren = 10000;
constexpr double kParent = 5;
// The other projects' structures, added among the parent's: one after every kOtherEvery.
constexpr double kOtherProjects[] = {1, 3, 7, 9};
constexpr int kOtherEvery = 4;
constexpr int kChanged = kChildren / 2;  // the child the one-change commit changes
constexpr int kRepetitions = 5;
constexpr std::size_t kLineSize = 60;

bool checksFailed = false;

// A failed check ends the benchmark with an error and the program with a failing status.
void failCheck(benchmark::State& state, const std::string& what) {
    std::fprintf(stderr, "work_list_bench: CHECK FAILED: %s\n", what.c_str());
    checksFailed = true;
    state.SkipWithError(what.c_str());
}

std::string childName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "Structure %05d", n);
    return name;
}

void fillStructure(StructureBuffer& b, double project, int n) {
    zeb::clearRecord(StructureLayout, buffersOf(b).record);
    zeb::clearMemo(buffersOf(b).memo);
    static const char* const kCategories[] = {"Table", " Screen", " file", " local", " global"};
    b.PROJECT_NO = project;
    setText(b.STRUCTURE, childName(n));
    setText(b.DESCRIPTION, "What structure " + std::to_string(n) + " holds");
    setText(b.CATEGORY, kCategories[n % 5]);
    b.STATUS = static_cast<std::uint8_t>(n % 2);
    if (n % 4 != 0) {
        std::string narrative = "Narrative of structure " + std::to_string(n) + ": ";
        while (narrative.size() < static_cast<std::size_t>(60 + (n * 37) % 500)) narrative += "where it is used and why. ";
        setText(b.NARRATIVE, narrative);
    }
}

// A scratch directory holding STRUCTURE.db, removed at the end.
struct StructureDatabase {
    std::filesystem::path dir;

    StructureDatabase() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zebdict-worklist-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        zeb::SqliteDriver driver{dir};
        StructureBuffer b{};
        auto file = driver.bind(StructureLayout, buffersOf(b));
        if (file->create() != zeb::Status::Ok || file->open(zeb::OpenMode::Shared) != zeb::Status::Ok ||
            file->beginTransaction(5) != zeb::Status::Ok)
            std::abort();
        int others = 0;
        for (int n = 1; n <= kChildren; ++n) {
            fillStructure(b, kParent, n);
            if (file->add() != zeb::Status::Ok) std::abort();
            if (n % kOtherEvery == 0) {
                fillStructure(b, kOtherProjects[others % 4], others / 4 + 1);
                ++others;
                if (file->add() != zeb::Status::Ok) std::abort();
            }
        }
        if (file->commit() != zeb::Status::Ok) std::abort();
    }
    ~StructureDatabase() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path path() const { return dir / "STRUCTURE.db"; }
};

StructureDatabase& database() {
    static StructureDatabase db;
    return db;
}

// A station's STRUCTURE file and the parent's children, configured as the structure form does.
struct Station {
    StructureBuffer buf{};
    std::unique_ptr<zeb::RecordFile> file;
    ChildFamily family;

    Station() {
        zeb::SqliteDriver driver{database().dir};
        file = driver.bind(StructureLayout, buffersOf(buf));
        if (file->open(zeb::OpenMode::Shared) != zeb::Status::Ok) std::abort();
        family.file = file.get();
        family.key = STR_STRUCTURE_KEY;
        family.copyParentKey = [this] { buf.PROJECT_NO = kParent; };
        family.ofParent = [this] { return buf.PROJECT_NO == kParent; };
        family.displayLine = [this] {
            return "    " + std::string(text(buf.STRUCTURE)) + " " + std::string(text(buf.CATEGORY));
        };
    }

    // A new list of the parent's children; false when it is not complete.
    bool load(std::unique_ptr<WorkList>& list) {
        list = std::make_unique<WorkList>(StructureLayout, STR_STRUCTURE_KEY, kLineSize);
        list->addHeading("     Structure Name" + std::string(26, ' ') + "Category");
        return loadChildren(*list, family) == zeb::Status::Ok && list->entries() == kChildren + 1u;
    }
};

// Another station's raw connection, to see what a commit wrote.
struct Observer {
    sqlite3* db = nullptr;
    Observer() { sqlite3_open_v2(database().path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~Observer() { sqlite3_close_v2(db); }
    long long number(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        long long n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }
    long long dataVersion() { return number("PRAGMA data_version"); }
    long long lastId() { return number("SELECT seq FROM sqlite_sequence WHERE name = 'STRUCTURE'"); }
    long long rows() { return number("SELECT count(*) FROM STRUCTURE"); }
    long long idOf(int child) {
        return number("SELECT RECORD_ID FROM STRUCTURE WHERE PROJECT_NO = 5 AND STRUCTURE = '" + childName(child) + "'");
    }
};

// ---- loading ------------------------------------------------------------------------------------

void LoadWorkList(benchmark::State& state) {
    Station station;
    std::unique_ptr<WorkList> list;
    for (auto _ : state) {
        if (!station.load(list)) {
            failCheck(state, "the work list did not load the parent's " + std::to_string(kChildren) + " children");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}

// The load's reads alone: the same children through the record-file services, each with its
// list line and position, but no list. The load's time less this one is the list's.
void ReadChildren(benchmark::State& state) {
    Station station;
    for (auto _ : state) {
        zeb::clearBuffers(*station.file);
        station.family.copyParentKey();
        station.file->setAt(STR_STRUCTURE_KEY);
        int rows = 0;
        while (station.file->next() == zeb::Status::Ok && station.family.ofParent()) {
            benchmark::DoNotOptimize(station.family.displayLine());
            benchmark::DoNotOptimize(station.file->position(STR_STRUCTURE_KEY));
            ++rows;
        }
        if (rows != kChildren) {
            failCheck(state, "the reads found " + std::to_string(rows) + " children");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}

void copyText(sqlite3_stmt* st, int col, char* out, std::size_t size) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    const std::size_t n = std::min(size, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
    if (n > 0) std::memcpy(out, p, n);
    std::memset(out + n, ' ', size - n);
}

// The same rows, columns and order straight from SQLite, each row read into a record buffer.
void RawSelect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database().path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT RECORD_ID, PROJECT_NO, STRUCTURE, DESCRIPTION, CATEGORY, STATUS, NARRATIVE FROM STRUCTURE "
                       "WHERE PROJECT_NO = ?1 ORDER BY PROJECT_NO, STRUCTURE, RECORD_ID",
                       -1, &st, nullptr);
    if (st == nullptr) failCheck(state, sqlite3_errmsg(db));
    StructureBuffer b{};
    for (auto _ : state) {
        if (st == nullptr) break;
        sqlite3_bind_double(st, 1, kParent);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
            b.PROJECT_NO = sqlite3_column_double(st, 1);
            copyText(st, 2, b.STRUCTURE, sizeof b.STRUCTURE);
            copyText(st, 3, b.DESCRIPTION, sizeof b.DESCRIPTION);
            copyText(st, 4, b.CATEGORY, sizeof b.CATEGORY);
            b.STATUS = static_cast<std::uint8_t>(sqlite3_column_int(st, 5));
            copyText(st, 6, b.NARRATIVE, sizeof b.NARRATIVE);
            benchmark::DoNotOptimize(b);
            ++rows;
        }
        sqlite3_reset(st);
        if (rows != kChildren) {
            failCheck(state, "the SELECT found " + std::to_string(rows) + " children");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

// ---- committing ---------------------------------------------------------------------------------

// Commits with one child changed: its description flips between two texts, so that every commit
// changes it again. Another connection checks each commit: one id handed out, as many rows as
// before, and the changed child under the new id.
void CommitOneChanged(benchmark::State& state) {
    Station station;
    std::unique_ptr<WorkList> list;
    Observer observer;
    if (!station.load(list)) {
        failCheck(state, "the work list did not load");
        return;
    }
    StructureBuffer edit{};
    const std::string flip[] = {"Changed by the benchmark", "Changed back by the benchmark"};
    for (auto _ : state) {
        state.PauseTiming();
        const long long lastId = observer.lastId();
        const long long rows = observer.rows();
        state.ResumeTiming();

        list->read(list->firstChild() + kChanged - 1, buffersOf(edit));
        setText(edit.DESCRIPTION, text(edit.DESCRIPTION).starts_with(flip[0]) ? flip[1] : flip[0]);
        list->putBack("    " + std::string(text(edit.STRUCTURE)) + " " + std::string(text(edit.CATEGORY)), buffersOf(edit));
        const CommitOutcome outcome = commitChildren(*list, station.family, 2);

        state.PauseTiming();
        if (outcome.result != CommitOutcome::Result::Written) {
            failCheck(state, "the commit failed: " + outcome.errorText);
            break;
        }
        if (observer.lastId() != lastId + 1 || observer.rows() != rows || observer.idOf(kChanged) != lastId + 1) {
            failCheck(state, "the commit of one changed child did not write exactly one delete and one add (last id " +
                                 std::to_string(lastId) + " -> " + std::to_string(observer.lastId()) + ", rows " +
                                 std::to_string(rows) + " -> " + std::to_string(observer.rows()) + ")");
            break;
        }
        state.ResumeTiming();
    }
}

// Commits the list as it was loaded: the commit reads the children and writes no row.
void CommitUnchanged(benchmark::State& state) {
    Station station;
    std::unique_ptr<WorkList> list;
    Observer observer;
    if (!station.load(list)) {
        failCheck(state, "the work list did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const long long version = observer.dataVersion();
        const long long lastId = observer.lastId();
        state.ResumeTiming();

        const CommitOutcome outcome = commitChildren(*list, station.family, 2);

        state.PauseTiming();
        if (outcome.result != CommitOutcome::Result::Written) {
            failCheck(state, "the commit failed: " + outcome.errorText);
            break;
        }
        if (observer.dataVersion() != version || observer.lastId() != lastId) {
            failCheck(state, "the commit of an unchanged list wrote to the file");
            break;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(RawSelect)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(LoadWorkList)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(ReadChildren)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(CommitOneChanged)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(CommitUnchanged)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    const std::string r = "/repeats:" + std::to_string(kRepetitions);
    zeb::bench::runWithComparisons(
        argc, argv,
        {{"load of 10,000 children / raw SQLite SELECT", "LoadWorkList" + r, "RawSelect" + r, 2.0},
         {"commit, one child changed / load", "CommitOneChanged" + r, "LoadWorkList" + r, 1.5},
         {"commit, nothing changed / load", "CommitUnchanged" + r, "LoadWorkList" + r, 1.5}});
    return checksFailed ? 1 : 0;
}

// The record-file services against raw SQLite calls doing the same work on the same file:
// a full key-ordered scan (of files of 100,000 and 1,000,000 projects, added in key order as a
// usual file is, and shuffled), point reads by key, and adds in one transaction. Prints the
// ratio of each pair at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "model/records.h"
#include "runtime/records/sqlite_driver.h"
#include "ratio_reporter.h"
#include "support/temp_dir.h"

namespace {

// The default size of a scan file and the count of keys read per iteration; kAdds is the length of
// one timed transaction.
constexpr int kRecords = 100000;
constexpr int kAdds = 10000;

// The run's files, removed at the end.
const zeb::test::TempDir& benchDir() {
    // Built at the first call and destroyed at normal program exit, so the files made under it
    // serve all the benchmarks of the run.
    static zeb::test::TempDir dir;
    return dir;
}

// The buffer is cleared first because it is reused from record to record. Both add benchmarks call
// this inside their timed part, so its cost falls on both sides of the ratio.
void fillProject(ProjectBuffer& b, int n) {
    zeb::clearRecord(ProjectLayout, buffersOf(b).record);
    zeb::clearMemo(buffersOf(b).memo);
    b.PROJECT_NO = n;
    setText(b.PROJECT_NAME, "Project number " + std::to_string(n));
    // Varies within 70000..70999: n = 1234 gives 70234, and n = 1000 gives 70000 again.
    b.DATE_OF_PROJECT = 70000 + n % 1000;
    b.DATE_COMPLETED = 0;
    setText(b.PROJECT_MILES, "Milestone " + std::to_string(n % 17));
    setText(b.PROJECT_TEXT, "Comments on project " + std::to_string(n) + ", written by the analyst.");
}

enum class Order { Key, Shuffled };

const char* nameOf(Order order) { return order == Order::Key ? "key-order" : "shuffled"; }

std::vector<int> numbersInOrder(int count, Order order) {
    std::vector<int> numbers(static_cast<std::size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 1);
    // The fixed seed makes every call with the same count return the same order. The key reads
    // therefore go through the numbers in the order in which the default scanFile was filled, the
    // same for both sides.
    if (order == Order::Shuffled) std::shuffle(numbers.begin(), numbers.end(), std::mt19937{42});
    return numbers;
}

// A file of `count` projects, numbered 1 to count and added in `order`; made once per run.
std::filesystem::path scanFile(int count = kRecords, Order order = Order::Shuffled) {
    // Keyed by size and order, so the repeated rounds and the raw counterpart read one and the
    // same file. The benchmarks call scanFile before their timed loops, which keeps the building
    // out of the measurement.
    static std::map<std::pair<int, Order>, std::filesystem::path> made;
    const auto found = made.find({count, order});
    if (found != made.end()) return found->second;
    const auto d = benchDir().path() / ("scan-" + std::to_string(count) + "-" + nameOf(order));
    std::filesystem::create_directories(d);
    zeb::SqliteDriver driver{d};
    ProjectBuffer b{};
    // Bound to b, which is declared earlier and so outlives the file; on return the file is
    // destroyed first, then the buffer and the driver.
    auto file = driver.bind(ProjectLayout, buffersOf(b));
    file->create();
    file->open(zeb::OpenMode::Shared);
    file->beginTransaction(5);
    for (const int n : numbersInOrder(count, order)) {
        fillProject(b, n);
        if (file->add() != zeb::Status::Ok) std::abort();
    }
    file->commit();
    // Entered only after the commit, so a path found in the map leads to a filled file.
    return made[{count, order}] = d;
}

std::vector<int> shuffledNumbers() { return numbersInOrder(kRecords, Order::Shuffled); }

// ---- raw SQLite, doing what a read into the buffers does ------------------------------------

struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const std::filesystem::path& path) {
        // Without SQLITE_OPEN_CREATE a wrong path is an error, not a new empty database. NOMUTEX
        // leaves out SQLite's lock on the connection, so one connection must not be used by two
        // threads at once.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // The WAL mode stays with the database file, but synchronous belongs to the connection and
        // has to be set at each open.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    ~RawDb() { sqlite3_close_v2(db); }
    // The caller owns the statement and must finalize it. The SQL is read during the call, so the
    // text of a temporary string will do.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
        return st;
    }
};

void copyText(sqlite3_stmt* st, int col, char* out, std::size_t size) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    // The byte count is asked for after sqlite3_column_text, so it is the length of the UTF-8
    // text. Longer text is cut at the field's size and shorter text padded: 9 bytes in a field of
    // 20 are followed by 11 spaces.
    const std::size_t n = std::min(size, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
    std::memcpy(out, p, n);
    std::memset(out + n, ' ', size - n);
}

void decodeRow(sqlite3_stmt* st, ProjectBuffer& b) {
    // The record's id has no field in the buffer; DoNotOptimize keeps the read from being dropped
    // as unused.
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    b.PROJECT_NO = sqlite3_column_double(st, 1);
    copyText(st, 2, b.PROJECT_NAME, sizeof b.PROJECT_NAME);
    b.DATE_OF_PROJECT = sqlite3_column_int(st, 3);
    b.DATE_COMPLETED = sqlite3_column_int(st, 4);
    copyText(st, 5, b.PROJECT_MILES, sizeof b.PROJECT_MILES);
    copyText(st, 6, b.PROJECT_TEXT, sizeof b.PROJECT_TEXT);
}

// decodeRow reads these columns by index, so a change of their order has to be made there too.
constexpr const char* kColumns =
    "RECORD_ID, PROJECT_NO, PROJECT_NAME, DATE_OF_PROJECT, DATE_COMPLETED, PROJECT_MILES, PROJECT_TEXT";

// Trailing spaces are left off: "AB" padded to 4 bytes is bound as 2, and a blank field as empty
// text, not NULL. SQLITE_STATIC makes no copy, so the buffer must stay unchanged until the
// statement has been stepped.
void bindText(sqlite3_stmt* st, int param, const char* p, std::size_t size) {
    while (size > 0 && p[size - 1] == ' ') --size;
    sqlite3_bind_text64(st, param, p, size, SQLITE_STATIC, SQLITE_UTF8);
}

// ---- the benchmarks -------------------------------------------------------------------------

void ScanRecordFile(benchmark::State& state, int count, Order order) {
    zeb::SqliteDriver driver{scanFile(count, order)};
    ProjectBuffer b{};
    auto file = driver.bind(ProjectLayout, buffersOf(b));
    file->open(zeb::OpenMode::Shared);
    for (auto _ : state) {
        long n = 0;
        file->set(PRO_PROJECT_KEY);
        while (file->next() == zeb::Status::Ok) ++n;
        // A run marked with an error is left out of the medians. Three such runs out of seven
        // leave four, under kRounds, and the goal is reported as missed.
        if (n != count) state.SkipWithError("scan incomplete");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void ScanRawSqlite(benchmark::State& state, int count, Order order) {
    RawDb raw{scanFile(count, order) / "PROJECT.db"};
    ProjectBuffer b{};
    // RECORD_ID settles the order of projects with equal numbers.
    sqlite3_stmt* st = raw.prepare(
        (std::string("SELECT ") + kColumns + " FROM PROJECT ORDER BY PROJECT_NO, RECORD_ID").c_str());
    for (auto _ : state) {
        long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            decodeRow(st, b);
            ++n;
        }
        // Takes the statement back to its start for another iteration and ends its read of the
        // database.
        sqlite3_reset(st);
        if (n != count) state.SkipWithError("scan incomplete");
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * count);
}

// The scans of every file, each against the raw scan of the same file.
std::vector<zeb::bench::Comparison> registerScans() {
    std::vector<zeb::bench::Comparison> goals;
    for (const int count : {100000, 1000000}) {
        for (const Order order : {Order::Key, Order::Shuffled}) {
            const std::string file = std::to_string(count) + "/" + nameOf(order);
            // The fixed iteration count makes Google Benchmark add "/iterations:1" to the name,
            // which is why the goals below carry that ending. The lambdas registered next copy
            // count and order, since they run after these loops have ended.
            const auto once = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
            // A scan of 100,000 is short, and its time varies with the machine's load: seven rounds.
            zeb::bench::registerRounds(
                {{"ScanRecordFile/" + file, [=](benchmark::State& s) { ScanRecordFile(s, count, order); }, once},
                 {"ScanRawSqlite/" + file, [=](benchmark::State& s) { ScanRawSqlite(s, count, order); }, once}},
                7);
            // With a raw median of 50 ms, the record files meet the limit of 1.2 up to 60 ms. A
            // name that differs from the reported one counts as not measured.
            goals.push_back({"next() scan, " + std::to_string(count) + " records, " + nameOf(order) +
                                 ": record files / raw SQLite",
                             "ScanRecordFile/" + file + "/iterations:1", "ScanRawSqlite/" + file + "/iterations:1", 1.2});
        }
    }
    return goals;
}

void GetByKeyRecordFile(benchmark::State& state) {
    const std::vector<int> numbers = shuffledNumbers();
    zeb::SqliteDriver driver{scanFile()};
    ProjectBuffer b{};
    auto file = driver.bind(ProjectLayout, buffersOf(b));
    file->open(zeb::OpenMode::Shared);
    for (auto _ : state) {
        // One iteration is the whole pass over 100,000 keys, so the reported time is for all of
        // them, not for one read.
        for (int n : numbers) {
            // The key is passed in the record buffer, which the read then fills.
            b.PROJECT_NO = n;
            if (file->getByKey(PRO_PROJECT_KEY) != zeb::Status::Ok) state.SkipWithError("not found");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void GetByKeyRawSqlite(benchmark::State& state) {
    const std::vector<int> numbers = shuffledNumbers();
    RawDb raw{scanFile() / "PROJECT.db"};
    ProjectBuffer b{};
    sqlite3_stmt* st = raw.prepare(
        (std::string("SELECT ") + kColumns + " FROM PROJECT WHERE PROJECT_NO = ?1 ORDER BY RECORD_ID LIMIT 1").c_str());
    for (auto _ : state) {
        for (int n : numbers) {
            sqlite3_bind_double(st, 1, n);
            if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("not found");
            decodeRow(st, b);
            // A statement that has been stepped must be reset before it takes a new value for ?1.
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// A fresh empty PROJECT file for each round of adds.
std::filesystem::path freshFile(const char* what) {
    // One counter serves both kinds of adds, so no directory name comes twice in a run.
    static int round = 0;
    const auto d = benchDir().path() / (std::string(what) + std::to_string(round++));
    std::filesystem::create_directories(d);
    ProjectBuffer b{};
    // The driver and the bound file are temporaries, gone at the end of this statement, before the
    // caller opens the file.
    zeb::SqliteDriver{d}.bind(ProjectLayout, buffersOf(b))->create();
    return d;
}

void AddRecordFile(benchmark::State& state) {
    ProjectBuffer b{};
    for (auto _ : state) {
        // Making and opening the file are not timed; the transaction is, and so is the closing at
        // the end of the loop's body, as on the raw side.
        state.PauseTiming();
        zeb::SqliteDriver driver{freshFile("add")};
        auto file = driver.bind(ProjectLayout, buffersOf(b));
        file->open(zeb::OpenMode::Shared);
        state.ResumeTiming();
        file->beginTransaction(5);
        for (int n = 1; n <= kAdds; ++n) {
            fillProject(b, n);
            if (file->add() != zeb::Status::Ok) state.SkipWithError("add failed");
        }
        file->commit();
    }
    state.SetItemsProcessed(state.iterations() * kAdds);
}

void AddRawSqlite(benchmark::State& state) {
    ProjectBuffer b{};
    for (auto _ : state) {
        state.PauseTiming();
        RawDb raw{freshFile("raw") / "PROJECT.db"};
        sqlite3_stmt* st = raw.prepare(
            "INSERT INTO PROJECT (PROJECT_NO, PROJECT_NAME, DATE_OF_PROJECT, DATE_COMPLETED, PROJECT_MILES, "
            "PROJECT_TEXT) VALUES (?, ?, ?, ?, ?, ?)");
        state.ResumeTiming();
        // IMMEDIATE takes the write lock here and not at the first INSERT.
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int n = 1; n <= kAdds; ++n) {
            fillProject(b, n);
            sqlite3_bind_double(st, 1, b.PROJECT_NO);
            bindText(st, 2, b.PROJECT_NAME, sizeof b.PROJECT_NAME);
            sqlite3_bind_int(st, 3, b.DATE_OF_PROJECT);
            sqlite3_bind_int(st, 4, b.DATE_COMPLETED);
            bindText(st, 5, b.PROJECT_MILES, sizeof b.PROJECT_MILES);
            bindText(st, 6, b.PROJECT_TEXT, sizeof b.PROJECT_TEXT);
            if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert failed");
            sqlite3_reset(st);
        }
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(st);
        // The timer must be running when the body ends, because the next iteration begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAdds);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<zeb::bench::Comparison> goals = registerScans();
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    // These take the default kRounds, the fewest runs that a comparison accepts. No iteration
    // count is fixed, so the goals below use the plain names.
    zeb::bench::registerRounds({{"GetByKeyRecordFile", GetByKeyRecordFile, ms},
                                {"GetByKeyRawSqlite", GetByKeyRawSqlite, ms},
                                {"AddRecordFile", AddRecordFile, ms},
                                {"AddRawSqlite", AddRawSqlite, ms}});
    goals.insert(goals.end(),
        {{"getByKey: record files / raw SQLite", "GetByKeyRecordFile", "GetByKeyRawSqlite", 1.2},
         {"add in a transaction: record files / raw SQLite", "AddRecordFile", "AddRawSqlite", 1.5}});
    return zeb::bench::runWithComparisons(argc, argv, goals);
}

// The record-file services on a PostgreSQL server against raw libpq doing the same work on the
// same server and tables: a key-ordered scan of 100,000 projects (raw: a keyset-paged loop with
// the driver's page size), point reads by key (raw: a prepared SELECT), the commit of a changed
// project as the forms do it (raw: a prepared UPDATE in its own transaction), and the project
// list's first page on 1,000,000 projects against the same on 1,000.
//
// The server is ZEB_BENCH_PG (a libpq connection string; scripts/bench.sh starts a throwaway
// one). Without it the program says so and measures nothing.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "model/records.h"
#include "protocol_commit.h"
#include "project_list_harness.h"
#include "ratio_reporter.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/screen/headless_backend.h"
#include "runtime/screen/screen.h"

namespace {

constexpr long kScanRecords = 100000;
constexpr int kReads = 20000;
constexpr double kChanged = 50000;
const std::size_t kPage = zeb::PostgresSettings{}.readAhead.most;

std::string server() {
    const char* s = std::getenv("ZEB_BENCH_PG");
    return s ? s : "";
}

PGconn* connectRaw() {
    PGconn* c = PQconnectdb(server().c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "postgres_records_bench: %s", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

void check(PGresult* r, PGconn* c, const char* what) {
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "postgres_records_bench: %s: %s", what, PQerrorMessage(c));
        std::exit(1);
    }
}

void run(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    check(r, c, sql.c_str());
    PQclear(r);
}

// A schema holding PROJECT with `records` projects numbered 1..records, made by the driver and
// filled on the server; made once per run and dropped at its end.
struct ProjectSchema {
    std::string schema;
    explicit ProjectSchema(long records) : schema("zebdict_bench_" + std::to_string(records)) {
        PGconn* c = connectRaw();
        run(c, "SET client_min_messages = warning; DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        zeb::PostgresDriver driver(server(), settings());
        ProjectBuffer b{};
        if (driver.bind(ProjectLayout, buffersOf(b))->create() != zeb::Status::Ok) {
            std::fprintf(stderr, "postgres_records_bench: cannot create the table: %s\n", zeb::errorText().c_str());
            std::exit(1);
        }
        // The same values as the SQLite benchmarks' files, added in key order.
        run(c, "INSERT INTO " + schema + ".project (project_no, project_name, date_of_project, date_completed, "
               "project_miles, project_text) SELECT n, 'Project number ' || n, 70000 + n % 1000, 0, "
               "'Milestone ' || (n % 17), 'Comments on project ' || n || ', written by the analyst.' "
               "FROM generate_series(1, " + std::to_string(records) + ") n; ANALYZE " + schema + ".project");
        PQfinish(c);
    }
    ~ProjectSchema() {
        PGconn* c = connectRaw();
        run(c, "SET client_min_messages = warning; DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        PQfinish(c);
    }
    zeb::PostgresSettings settings() const {
        zeb::PostgresSettings s;
        s.schema = schema;
        return s;
    }
};

ProjectSchema& projects(long records) {
    static std::map<long, std::unique_ptr<ProjectSchema>> made;
    auto& s = made[records];
    if (!s) s = std::make_unique<ProjectSchema>(records);
    return *s;
}

// One station with the file of `records` projects open.
struct Station {
    ProjectBuffer buf{};
    zeb::PostgresDriver driver;
    std::unique_ptr<zeb::RecordFile> file;
    explicit Station(long records)
        : driver(server(), projects(records).settings()), file(driver.bind(ProjectLayout, buffersOf(buf))) {
        if (file->open(zeb::OpenMode::Shared) != zeb::Status::Ok) {
            std::fprintf(stderr, "postgres_records_bench: cannot open: %s\n", zeb::errorText().c_str());
            std::exit(1);
        }
    }
};

// ---- raw libpq, doing what a read into the buffers does ---------------------------------------

constexpr const char* kColumns =
    "record_id, project_no, project_name, date_of_project, date_completed, project_miles, project_text";

void copyText(PGresult* r, int row, int col, char* out, std::size_t size) {
    const std::size_t n = std::min(size, static_cast<std::size_t>(PQgetlength(r, row, col)));
    std::memcpy(out, PQgetvalue(r, row, col), n);
    std::memset(out + n, ' ', size - n);
}

void decodeRow(PGresult* r, int row, ProjectBuffer& b) {
    benchmark::DoNotOptimize(std::strtoll(PQgetvalue(r, row, 0), nullptr, 10));
    b.PROJECT_NO = std::strtod(PQgetvalue(r, row, 1), nullptr);
    copyText(r, row, 2, b.PROJECT_NAME, sizeof b.PROJECT_NAME);
    b.DATE_OF_PROJECT = static_cast<std::int32_t>(std::strtol(PQgetvalue(r, row, 3), nullptr, 10));
    b.DATE_COMPLETED = static_cast<std::int32_t>(std::strtol(PQgetvalue(r, row, 4), nullptr, 10));
    copyText(r, row, 5, b.PROJECT_MILES, sizeof b.PROJECT_MILES);
    copyText(r, row, 6, b.PROJECT_TEXT, sizeof b.PROJECT_TEXT);
}

void prepare(PGconn* c, const char* name, const std::string& sql) {
    PGresult* r = PQprepare(c, name, sql.c_str(), 0, nullptr);
    check(r, c, name);
    PQclear(r);
}

// ---- the benchmarks ---------------------------------------------------------------------------

void ScanRecordFile(benchmark::State& state) {
    Station st(kScanRecords);
    for (auto _ : state) {
        long n = 0;
        st.file->set(PRO_PROJECT_KEY);
        while (st.file->next() == zeb::Status::Ok) ++n;
        if (n != kScanRecords) state.SkipWithError("scan incomplete");
    }
    state.SetItemsProcessed(state.iterations() * kScanRecords);
}

void ScanRawLibpq(benchmark::State& state) {
    const std::string table = projects(kScanRecords).schema + ".project";
    PGconn* c = connectRaw();
    const std::string limit = " ORDER BY project_no LIMIT " + std::to_string(kPage);
    prepare(c, "first", std::string("SELECT ") + kColumns + " FROM " + table + limit);
    prepare(c, "after", std::string("SELECT ") + kColumns + " FROM " + table + " WHERE project_no > $1" + limit);
    ProjectBuffer b{};
    for (auto _ : state) {
        long n = 0;
        std::string last;
        for (bool first = true;; first = false) {
            const char* values[] = {last.c_str()};
            PGresult* r = first ? PQexecPrepared(c, "first", 0, nullptr, nullptr, nullptr, 0)
                                : PQexecPrepared(c, "after", 1, values, nullptr, nullptr, 0);
            const int rows = PQntuples(r);
            for (int i = 0; i < rows; ++i) decodeRow(r, i, b);
            n += rows;
            if (rows > 0) last = PQgetvalue(r, rows - 1, 1);
            PQclear(r);
            if (rows < static_cast<int>(kPage)) break;
        }
        if (n != kScanRecords) state.SkipWithError("scan incomplete");
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kScanRecords);
}

std::vector<int> shuffledNumbers() {
    std::vector<int> numbers(kReads);
    std::iota(numbers.begin(), numbers.end(), 1);
    for (int& n : numbers) n = n * 5 % static_cast<int>(kScanRecords) + 1;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937{42});
    return numbers;
}

void GetByKeyRecordFile(benchmark::State& state) {
    const std::vector<int> numbers = shuffledNumbers();
    Station st(kScanRecords);
    for (auto _ : state) {
        for (const int n : numbers) {
            st.buf.PROJECT_NO = n;
            if (st.file->getByKey(PRO_PROJECT_KEY) != zeb::Status::Ok) state.SkipWithError("not found");
        }
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}

void GetByKeyRawLibpq(benchmark::State& state) {
    const std::vector<int> numbers = shuffledNumbers();
    PGconn* c = connectRaw();
    prepare(c, "get", std::string("SELECT ") + kColumns + " FROM " + projects(kScanRecords).schema +
                          ".project WHERE project_no = $1 ORDER BY record_id LIMIT 1");
    ProjectBuffer b{};
    for (auto _ : state) {
        for (const int n : numbers) {
            const std::string number = std::to_string(n);
            const char* values[] = {number.c_str()};
            PGresult* r = PQexecPrepared(c, "get", 1, values, nullptr, nullptr, 0);
            if (PQntuples(r) != 1) state.SkipWithError("not found");
            else decodeRow(r, 0, b);
            PQclear(r);
        }
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kReads);
}

// Round trips of a commit: the hold, the fresh read after it (a statement of its own, so that
// it never sees the record as it was before a write that ended while the hold was being taken),
// and the write, which also ends the hold; the raw side's BEGIN, UPDATE and COMMIT are three too.
void ProtocolCommit(benchmark::State& state) {
    Station st(kScanRecords);
    zeb::bench::protocolCommits(state, *st.file, st.buf, kChanged);
}

void RawLibpqUpdate(benchmark::State& state) {
    PGconn* c = connectRaw();
    prepare(c, "update", "UPDATE " + projects(kScanRecords).schema + ".project SET project_name = $1 WHERE project_no = $2");
    const std::string number = std::to_string(static_cast<long>(kChanged));
    long n = 0;
    for (auto _ : state) {
        const std::string name = "Raw " + std::to_string(++n);
        const char* values[] = {name.c_str(), number.c_str()};
        PQclear(PQexec(c, "BEGIN"));
        PGresult* r = PQexecPrepared(c, "update", 2, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQerrorMessage(c));
        PQclear(r);
        PQclear(PQexec(c, "COMMIT"));
    }
    PQfinish(c);
}

void BrowseFirstPage(benchmark::State& state) {
    static std::map<long, std::unique_ptr<Station>> stations;
    auto& st = stations[state.range(0)];
    if (!st) st = std::make_unique<Station>(state.range(0));
    zeb::useHeadlessScreen();
    for (auto _ : state) {
        zeb::bench::ProjectList list(*st->file, st->buf);
        list.open();
        list.settle();
        zeb::screen().refresh();
        list.browse.end();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (server().empty()) {
        std::printf("PostgreSQL benchmarks skipped: ZEB_BENCH_PG is not set (scripts/bench.sh starts a server)\n");
        return 0;
    }
    using zeb::bench::registerRounds;
    const auto once = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
    // A scan is short and its time varies with the machine's load: seven rounds.
    registerRounds({{"ScanRecordFile", ScanRecordFile, once}, {"ScanRawLibpq", ScanRawLibpq, once}}, 7);
    // A run of point reads is about a second.
    registerRounds({{"GetByKeyRecordFile", GetByKeyRecordFile, once}, {"GetByKeyRawLibpq", GetByKeyRawLibpq, once}});
    const auto us = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
    registerRounds({{"RawLibpqUpdate", RawLibpqUpdate, us}, {"ProtocolCommit", ProtocolCommit, us}});
    registerRounds({{"BrowseFirstPage", BrowseFirstPage,
                     [](benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond); }}});
    const std::string oneRun = "/iterations:1";
    return zeb::bench::runWithComparisons(
        argc, argv,
        {{"PostgreSQL next() scan, 100,000 records / raw keyset pages", "ScanRecordFile" + oneRun,
          "ScanRawLibpq" + oneRun, 1.2},
         {"PostgreSQL getByKey / raw prepared SELECT", "GetByKeyRecordFile" + oneRun, "GetByKeyRawLibpq" + oneRun, 1.2},
         {"PostgreSQL commit of a change (3 round trips) / raw UPDATE", "ProtocolCommit", "RawLibpqUpdate", 1.5},
         {"PostgreSQL first page, 1,000,000 vs 1,000 projects", "BrowseFirstPage/1000000", "BrowseFirstPage/1000", 1.2}});
}

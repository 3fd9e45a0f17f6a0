#pragma once
// The storage the tests of a run use, chosen by ZEB_TEST_DRIVER: the SQLite files of a test's
// directory (unset or "sqlite"), or with "postgresql" a schema of its own on the server that
// ZEB_TEST_PG names (a libpq connection string; scripts/test.sh starts a throwaway server). The
// schema is named after the test's directory, so that a station forked from the test finds the
// same tables, and it is dropped with the directory (TempDir).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/coarse_clock.h"
#include "runtime/records/read_ahead.h"
#include "runtime/records/record_file.h"

namespace zeb::test {

bool onPostgres();

struct Timing {
    std::chrono::milliseconds writeWait{5000};
    std::function<std::chrono::steady_clock::time_point()> clock = coarseNow;
    std::optional<ReadAhead> readAhead;  // the driver's own when unset
};

// The driver of this run for the files of `dir`.
std::unique_ptr<RecordDriver> testDriver(const std::filesystem::path& dir, const Timing& timing = {});

class TestDriver final : public RecordDriver {
public:
    explicit TestDriver(const std::filesystem::path& dir, const Timing& timing = {}) : inner_(testDriver(dir, timing)) {}
    std::unique_ptr<RecordFile> bind(const RecordLayout& layout, RecordBuffers buffers) override {
        return inner_->bind(layout, buffers);
    }

private:
    std::unique_ptr<RecordDriver> inner_;
};

// The server schema of the tests of `dir`, and its removal (nothing on SQLite).
std::string testSchema(const std::filesystem::path& dir);
void dropTestStorage(const std::filesystem::path& dir);
// On the server: ends every session that has a file of the tests of `dir` open, as the server
// does when it restarts, and waits until they are gone. False (with a test failure) when it
// cannot; nothing to do on SQLite.
bool endTestSessions(const std::filesystem::path& dir);

// SQL on one file of the test's storage, beside the record-file services: the SQLite database
// `<FILE>.db` of `dir`, or the test's schema on the server. Names are written unquoted, which
// both read alike.
class RawSql {
public:
    RawSql(const std::filesystem::path& dir, std::string_view file);
    ~RawSql();
    RawSql(const RawSql&) = delete;
    RawSql& operator=(const RawSql&) = delete;
    bool exec(const std::string& sql);
    // The first column of the first row as text ("" when there is none).
    std::string scalar(const std::string& sql);
    // Every row as text; a REAL as its shortest exact form, NULL as "". A failed read is a test
    // failure, or with `error` the text put there.
    std::vector<std::vector<std::string>> rows(const std::string& sql, std::string* error = nullptr);
    // The last record id the file handed out. The server's sequence is not part of the
    // transactions (an add rolled back still uses up its id), so there it is the highest id stored.
    std::int64_t lastRecordId(std::string_view file);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zeb::test

// For a test that looks into the SQLite files themselves.
#define ZEB_SQLITE_ONLY(why) \
    if (::zeb::test::onPostgres()) GTEST_SKIP() << "SQLite only: " << why

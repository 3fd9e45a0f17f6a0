#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "model/files.h"
#include "runtime/records/sqlite_driver.h"
#include "runtime/system/system.h"
#include "projects/browse_projects.h"
#include "shell/open_file_guard.h"
#include "support/child_process.h"
#include "support/recording_screen.h"
#include "support/temp_dir.h"

namespace {

using zeb::test::TempDir;

void sql(const std::filesystem::path& db, const std::string& statements) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(handle, statements.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(handle);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

bool hasIndex(const std::filesystem::path& db, const std::string& name) {
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return found;
}

// What a run of the guard in its own process did: its exit status and every screen it showed
// while it waited for the user.
struct GuardRun {
    int exitStatus;
    std::string screens;
};

// Runs OpenFileGuard on PROJECT in `dir` as a separate station that answers each message with
// Enter; the guard may end that process.
GuardRun runGuard(const std::filesystem::path& dir, int answers) {
    const auto shown = dir / "screens.txt";
    const int status = zeb::test::runInChild([&] {
        auto& screen = zeb::test::useRecordingScreen();
        for (int i = 0; i < answers; ++i) screen.press(zeb::key::Enter);
        zeb::addExitHook([&screen, shown] { std::ofstream(shown) << screen.allScreens(); });
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir));
        OpenFileGuard(ProjectFile());
        // A guard that returns leaves the file open for shared use.
        if (ProjectFile().open(zeb::OpenMode::Shared) != zeb::Status::AlreadyOpen) zeb::endProgram(90);
        zeb::endProgram(0);
    });
    std::stringstream text;
    text << std::ifstream(shown).rdbuf();
    return {status, text.str()};
}

void createProjectFile(const std::filesystem::path& dir) {
    zeb::SqliteDriver driver(dir);
    ProjectBuffer buffer{};
    ASSERT_EQ(driver.bind(ProjectLayout, buffersOf(buffer))->create(), zeb::Status::Ok);
}

TEST(OpenFileGuard, CreatesAMissingFileSilently) {
    TempDir dir;
    const GuardRun run = runGuard(dir.path(), 0);  // no answers: any message would end the run
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "PROJECT.db"));
}

TEST(OpenFileGuard, ASecondCallReturnsAtOnce) {
    TempDir dir;
    const int status = zeb::test::runInChild([&] {
        zeb::test::useRecordingScreen();
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
        OpenFileGuard(ProjectFile());
        std::filesystem::remove(dir / "PROJECT.db");  // a second open attempt would notice
        OpenFileGuard(ProjectFile());
        zeb::endProgram(0);
    });
    EXPECT_EQ(status, 0);
}

TEST(OpenFileGuard, RebuildsDamagedKeysAfterTellingTheUser) {
    TempDir dir;
    createProjectFile(dir.path());
    sql(dir / "PROJECT.db", "DROP INDEX PROJECT_KEY");

    const GuardRun run = runGuard(dir.path(), 1);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.screens.find("PROJECT Key file is invalid"), std::string::npos);
    EXPECT_NE(run.screens.find("Press OK to rebuild keyfile"), std::string::npos);
    EXPECT_TRUE(hasIndex(dir / "PROJECT.db", "PROJECT_KEY"));
}

TEST(OpenFileGuard, CannotRepairWhileAnotherStationHasTheFileOpen) {
    TempDir dir;
    createProjectFile(dir.path());
    zeb::SqliteDriver driver(dir.path());
    ProjectBuffer otherBuffer{};
    auto otherStation = driver.bind(ProjectLayout, buffersOf(otherBuffer));
    ASSERT_EQ(otherStation->open(zeb::OpenMode::Shared), zeb::Status::Ok);
    sql(dir / "PROJECT.db", "DROP INDEX PROJECT_KEY");

    const GuardRun run = runGuard(dir.path(), 2);
    EXPECT_EQ(run.exitStatus, kExitKeysUnrepairable);
    EXPECT_NE(run.screens.find("PROJECT The file cannot be repaired"), std::string::npos);
    EXPECT_NE(run.screens.find("while other stations are using it"), std::string::npos);
    EXPECT_NE(run.screens.find("Press OK to return to DOS"), std::string::npos);
}

// Keys damaged after the open (here: an index page, met by the list's first read) get the same
// rebuild as at an open, and the list then shows every record in key order.
TEST(OpenFileGuard, AListThatMeetsDamagedKeysGetsThemRebuilt) {
    TempDir dir;
    {
        zeb::SqliteDriver driver(dir.path());
        ProjectBuffer buffer{};
        auto file = driver.bind(ProjectLayout, buffersOf(buffer));
        ASSERT_EQ(file->create(), zeb::Status::Ok);
        ASSERT_EQ(file->open(zeb::OpenMode::Shared), zeb::Status::Ok);
        for (int n = 40; n >= 1; --n) {  // key order is not id order
            zeb::clearRecord(ProjectLayout, buffersOf(buffer).record);
            buffer.PROJECT_NO = n;
            setText(buffer.PROJECT_NAME, "P" + std::to_string(n));
            ASSERT_EQ(file->add(), zeb::Status::Ok);
        }
    }
    {
        // The index's root page overwritten with garbage (the file is closed, its pages all in
        // it): the schema still looks right.
        sqlite3* handle = nullptr;
        sqlite3_open((dir / "PROJECT.db").c_str(), &handle);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE name = 'PROJECT_KEY'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const long root = sqlite3_column_int64(st, 0), pageSize = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(handle);
        ASSERT_FALSE(std::filesystem::exists(dir / "PROJECT.db-wal"));
        std::fstream f(dir / "PROJECT.db", std::ios::binary | std::ios::in | std::ios::out);
        f.seekp((root - 1) * pageSize);
        const std::string garbage(static_cast<std::size_t>(pageSize), '\xee');
        f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const auto shown = dir / "screens.txt";
    const int status = zeb::test::runInChild([&] {
        auto& screen = zeb::test::useRecordingScreen();
        screen.press(zeb::key::Enter);  // the message's OK
        screen.then([&screen, shown] { std::ofstream(shown) << screen.allScreens(); }).press(zeb::key::Esc);
        bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
        OpenFileGuard(ProjectFile());
        BrowseProjects();
        zeb::endProgram(screen.scriptEmpty() ? 0 : 3);
    });
    EXPECT_EQ(status, 0);
    std::stringstream text;
    text << std::ifstream(shown).rdbuf();
    EXPECT_NE(text.str().find("PROJECT Key file is invalid"), std::string::npos);
    EXPECT_NE(text.str().find("P1 "), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("could not be read"), std::string::npos);
    sqlite3* handle = nullptr;
    sqlite3_open((dir / "PROJECT.db").c_str(), &handle);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(handle);
}

// The cause does not fit the 45 characters of line 2: the box wraps it and tells it whole.
TEST(OpenFileGuard, EndsWithStatus47WhenTheTableDoesNotMatchAndTellsWhy) {
    TempDir dir;
    createProjectFile(dir.path());
    sql(dir / "PROJECT.db", "ALTER TABLE PROJECT DROP COLUMN DATE_COMPLETED; "
                            "ALTER TABLE PROJECT ADD COLUMN DATE_COMPLETED TEXT");

    const GuardRun run = runGuard(dir.path(), 1);
    EXPECT_EQ(run.exitStatus, kExitLayoutInvalid);
    EXPECT_NE(run.screens.find("Error accessing: PROJECT"), std::string::npos);
    EXPECT_NE(run.screens.find("Code: 47 Invalid record declaration (the"), std::string::npos) << run.screens;
    EXPECT_NE(run.screens.find("Press OK to return to DOS"), std::string::npos);
    // Wrapped at the blank before the word that does not fit.
    EXPECT_NE(run.screens.find("column DATE_COMPLETED is TEXT, not"), std::string::npos) << run.screens;
    EXPECT_NE(run.screens.find("INTEGER"), std::string::npos);
}

// Only a file that other stations keep open is blamed on them; any other failed rebuild
// names its cause.
TEST(OpenFileGuard, ARebuildThatFailsForAnotherReasonNamesIt) {
    TempDir dir;
    createProjectFile(dir.path());
    sql(dir / "PROJECT.db", "DROP INDEX PROJECT_KEY; INSERT INTO PROJECT (PROJECT_NO) VALUES (1); "
                            "INSERT INTO PROJECT (PROJECT_NO) VALUES (1)");

    const GuardRun run = runGuard(dir.path(), 2);  // the rebuild's box, the failure with its cause
    EXPECT_EQ(run.exitStatus, kExitKeysUnrepairable);
    EXPECT_NE(run.screens.find("PROJECT The file cannot be repaired"), std::string::npos);
    EXPECT_EQ(run.screens.find("while other stations are using it"), std::string::npos);
    EXPECT_NE(run.screens.find("Code: 40 "), std::string::npos);
    // The cause, wrapped onto the box's rows.
    EXPECT_NE(run.screens.find("(records share"), std::string::npos) << run.screens;
    EXPECT_NE(run.screens.find("a value of the unique key PROJECT_KEY; the"), std::string::npos) << run.screens;
    EXPECT_NE(run.screens.find("key cannot be built)"), std::string::npos) << run.screens;
}

struct UnopenableCase {
    const char* name;
    void (*prepare)(const std::filesystem::path& dir);
};

class OpenFileGuardUnopenable : public testing::TestWithParam<UnopenableCase> {};

// A file that cannot be opened at all is reported and ends the run as a failure.
TEST_P(OpenFileGuardUnopenable, ReportsAndEndsWithStatus1) {
    TempDir dir;
    GetParam().prepare(dir.path());
    const GuardRun run = runGuard(dir.path() / "data", 1);
    EXPECT_EQ(run.exitStatus, kExitOpenFailed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFileGuardUnopenable,
    testing::Values(UnopenableCase{"NotADataFile",
                                   [](const std::filesystem::path& dir) {
                                       std::filesystem::create_directory(dir / "data");
                                       std::ofstream(dir / "data" / "PROJECT.db") << std::string(4096, '\x5a');
                                   }},
                    UnopenableCase{"DirectoryMissing", [](const std::filesystem::path&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFileGuard, TheFailureReportNamesTheFile) {
    TempDir dir;
    std::ofstream(dir / "PROJECT.db") << "not a database, not at all";
    const GuardRun run = runGuard(dir.path(), 1);
    EXPECT_EQ(run.exitStatus, kExitOpenFailed);
    EXPECT_NE(run.screens.find("Cause: PROJECT File could not be opened"), std::string::npos) << run.screens;
}

}  // namespace

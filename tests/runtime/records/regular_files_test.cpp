// The data files are regular files of their directory: a FIFO, or a symbolic link, planted under
// the name of a data file, its -wal or its -shm is refused with a message that names it, at
// once (never blocking the station) and before anything is written; a data directory reached
// through a link of its own path still works.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "runtime/records/regular_files.h"
#include "runtime/records/sqlite_driver.h"
#include "support/station.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `open` in a child station so that a file that blocks cannot stall the test: the status
// and the text of the open, or "blocked" when it did not return within five seconds.
std::string openedInChild(const fs::path& dir, const std::function<Status()>& open) {
    const fs::path report = dir / "child-report";
    Child child([&](Child& c) {
        const Status s = open();
        std::ofstream(report) << code(s) << " " << errorText();
        c.tellParent();
        return 0;
    });
    if (!child.heardFromChild(5000)) return "blocked";
    child.wait();
    return contents(report);
}

class RegularFiles : public ::testing::Test {
public:
    void SetUp() override {
        SqliteDriver maker(dir.path());
        ProjectStation pro(maker, ProjectLayout);
        ASSERT_EQ(Status::Ok, pro->create());
        ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared));
        ASSERT_EQ(Status::Ok, addProject(pro, 1, "P1"));
    }
    fs::path file(const std::string& name) const { return dir.path() / name; }
    std::string openProject() {
        return openedInChild(dir.path(), [&] {
            SqliteDriver driver(dir.path());
            ProjectStation pro(driver, ProjectLayout);
            const Status s = pro->open(OpenMode::Shared);
            return s == Status::Ok ? pro->next() : s;
        });
    }

    TempDir dir;
};

TEST_F(RegularFiles, AFifoOrALinkUnderADataFileNameIsRefusedAtOnceAndNamed) {
    const fs::path privateDb = dir.path() / "private" / "mine.db";
    fs::create_directory(privateDb.parent_path());
    fs::copy_file(file("PROJECT.db"), privateDb);
    const std::string privateBefore = contents(privateDb);
    const struct {
        const char* planted;
        std::function<void(const fs::path&)> plant;
        const char* message;
    } cases[] = {
        {"PROJECT.db", [](const fs::path& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0666)); }, "PROJECT.db is a FIFO"},
        {"PROJECT.db-wal", [](const fs::path& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0666)); }, "PROJECT.db-wal is a FIFO"},
        {"PROJECT.db-shm", [](const fs::path& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0444)); }, "PROJECT.db-shm is a FIFO"},
        {"PROJECT.db", [&](const fs::path& p) { fs::create_symlink(privateDb, p); }, "PROJECT.db is a symbolic link"},
        {"PROJECT.db-wal", [&](const fs::path& p) { fs::create_symlink(dir.path() / "private" / "wal", p); },
         "PROJECT.db-wal is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.planted) + ": " + c.message);
        const fs::path planted = file(c.planted);
        const fs::path aside = file("aside");
        std::error_code absent;
        fs::rename(planted, aside, absent);  // a -wal or -shm may not be there
        c.plant(planted);
        const std::string opened = openProject();
        EXPECT_EQ(std::to_string(code(Status::AccessDenied)), opened.substr(0, opened.find(' '))) << opened;
        EXPECT_NE(std::string::npos, opened.find(c.message)) << opened;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(planted)) || fs::is_symlink(fs::symlink_status(planted)))
            << "left as it is";
        fs::remove(planted);
        if (!absent) fs::rename(aside, planted);
    }
    EXPECT_EQ(privateBefore, contents(privateDb)) << "the link's target is not written";
    EXPECT_FALSE(fs::exists(dir.path() / "private" / "wal"));
    EXPECT_EQ(std::to_string(code(Status::Ok)) + " ", openProject().substr(0, 2)) << "the file opens again";
}

// The check sits in SQLite's file layer itself, so a FIFO put in place after every look at the
// directory is refused too: SQLite's own open of it returns at once, and the refusal names it.
TEST_F(RegularFiles, SqlitesOwnOpenOfAFifoIsRefusedWithoutWaiting) {
    regular_files::guardSqliteOpens();
    const fs::path fifo = file("OTHER.db");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0666));
    const std::string opened = openedInChild(dir.path(), [&] {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(fifo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return setStatus(rc == SQLITE_OK ? Status::Ok : Status::AccessDenied, "", regular_files::takeRefusal());
    });
    EXPECT_EQ(std::to_string(code(Status::AccessDenied)), opened.substr(0, opened.find(' '))) << opened;
    EXPECT_NE(std::string::npos, opened.find("OTHER.db is a FIFO")) << opened;
}

// Links in the data directory's own path are the user's: its files are made and opened there.
TEST(RegularFilesDirectory, ADataDirectoryReachedThroughALinkWorks) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    SqliteDriver driver(dir.path() / "link");
    ProjectStation pro(driver, ProjectLayout);
    ASSERT_EQ(Status::Ok, pro->create()) << errorText();
    ASSERT_EQ(Status::Ok, pro->open(OpenMode::Shared)) << errorText();
    ASSERT_EQ(Status::Ok, addProject(pro, 1, "P1"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "real" / "PROJECT.db")));
}

}  // namespace
}  // namespace zeb::test

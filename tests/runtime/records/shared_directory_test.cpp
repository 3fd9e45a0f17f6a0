// A data directory that other users can write: nothing found in it is trusted, several users of
// one group share its files, and what a killed station left behind is cleared away.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/records/scratch_files.h"
#include "support/station.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class SharedDirectoryTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(Status::Ok, pro->create());
        fs::remove(dir / "PROJECT.lck");
    }
    TempDir dir;
    SqliteDriver driver{dir.path()};
    ProjectStation pro{driver, ProjectLayout};
};

// Whatever someone else put under the lock file's name is refused and left as it is; nothing is
// created where a link points.
TEST_F(SharedDirectoryTest, ALockFileNameThatIsNoRegularFileIsRefused) {
    std::ofstream(dir / "victim") << "precious";
    struct Case { const char* what; std::function<void(const fs::path&)> plant; const char* said; };
    const Case cases[] = {
        {"a link to another file", [&](const fs::path& p) { fs::create_symlink(dir / "victim", p); },
         "it is a symbolic link"},
        {"a dangling link", [&](const fs::path& p) { fs::create_symlink(dir / "made-elsewhere", p); },
         "it is a symbolic link"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "it is not a regular file"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path lock = dir / "PROJECT.lck";
        c.plant(lock);
        EXPECT_EQ(pro->open(OpenMode::Shared), Status::AccessDenied);
        EXPECT_NE(errorText().find(std::string("cannot open the lock file PROJECT.lck: ") + c.said), std::string::npos)
            << errorText();
        fs::remove(lock);
    }
    EXPECT_EQ(contentOf(dir / "victim"), "precious");
    EXPECT_FALSE(fs::exists(dir / "made-elsewhere"));

    // A missing lock file is made, as a regular file, and the file opens.
    ASSERT_EQ(pro->open(OpenMode::Shared), Status::Ok) << errorText();
    EXPECT_TRUE(S_ISREG(modeOf(dir / "PROJECT.lck")));
    EXPECT_EQ(pro->close(), Status::Ok);
}

// Scratch files of a station killed while it made a file go once their process is gone; those
// of a running process, and every other name, stay.
TEST_F(SharedDirectoryTest, TheNextStationRemovesTheScratchFilesOfKilledStations) {
    ZEB_SQLITE_ONLY("the scratch files beside the SQLite files");
    // A process that has ended: its number stays free for long after it was waited for.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    std::ofstream(dir / "victim") << "precious";
    const std::string deadScratch = scratchDatabaseName("PROJECT", gone, 0);
    const std::vector<std::string> removed = {deadScratch, deadScratch + "-wal", deadScratch + "-journal",
                                              scratchDatabaseName("LIBRARY", gone, 7) + "-shm",
                                              scratchDatabaseName("KEYS", gone, 3)};
    const std::vector<std::string> kept = {scratchDatabaseName("PROJECT", 1, 0),  // init always runs
                                           deadScratch + "-other", "PROJECT.db.new-", "notes.db.new-x-1",
                                           "victim"};
    for (const auto& name : removed) {
        if (name == scratchDatabaseName("KEYS", gone, 3)) fs::create_symlink(dir / "victim", dir / name);
        else std::ofstream(dir / name) << "left over";
    }
    for (const auto& name : kept)
        if (name != "victim") std::ofstream(dir / name) << "not ours";

    // A station of its own process, as the next station to start.
    auto next = stationInChild<ProjectStation>(dir.path(), ProjectLayout, [](Child&, ProjectStation&) { return true; });
    ASSERT_EQ(next->wait(), 0);
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_EQ(contentOf(dir / "victim"), "precious");
}

// Two users who share only the directory's group, each with umask 022: the files either makes
// stay open to the other, also while both have the file open.
TEST(SharedGroupDirectoryTest, TwoUsersOfTheGroupShareTheFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
    TempDir dir;
    for (fs::path p = dir.path().parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if ((modeOf(p) & S_IXOTH) == 0) GTEST_SKIP() << p << " is closed to other users";
    constexpr gid_t kGroup = 47000;
    constexpr uid_t kFirst = 47001, kSecond = 47002;  // each with a primary group of its own
    ASSERT_EQ(::chown(dir.path().c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 02770), 0);  // setgid: new files take the group

    const auto becomeUser = [](uid_t uid) {
        const gid_t groups[] = {kGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(uid + 100) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::umask(022);
    };
    const auto failed = [](const char* what) {
        std::fprintf(stderr, "%s: %s\n", what, errorText().c_str());
        return 1;
    };
    // The first user makes the file, adds a project and keeps the file open.
    Child first([&](Child& c) {
        becomeUser(kFirst);
        SqliteDriver own(dir.path());
        ProjectStation s(own, ProjectLayout);
        if (s->create() != Status::Ok) return failed("create");
        if (s->open(OpenMode::Shared) != Status::Ok) return failed("first open");
        if (addProject(s, 1, "first") != Status::Ok) return failed("first add");
        c.tellParent();
        if (!c.heardFromParent(60000)) return 4;
        if (addProject(s, 3, "third") != Status::Ok) return failed("third add");
        return s->records() == 3 ? 0 : 5;
    });
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.heardFromChild(60000));
    for (const char* name : {"PROJECT.db", "PROJECT.lck", "PROJECT.db-wal", "PROJECT.db-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0664u) << name;
        EXPECT_EQ(st.st_gid, kGroup) << name;
    }

    // The second user works on it meanwhile.
    const int second = runInChild([&] {
        becomeUser(kSecond);
        SqliteDriver own(dir.path());
        ProjectStation s(own, ProjectLayout);
        if (s->open(OpenMode::Shared) != Status::Ok) ::_exit(failed("second open"));
        if (addProject(s, 2, "second") != Status::Ok) ::_exit(failed("second add"));
        ::_exit(s->records() == 2 ? 0 : 5);
    });
    EXPECT_EQ(second, 0);
    first.tellChild();
    EXPECT_EQ(first.wait(), 0);

    // And after both have closed, the second user opens it again alone.
    const int again = runInChild([&] {
        becomeUser(kSecond);
        SqliteDriver own(dir.path());
        ProjectStation s(own, ProjectLayout);
        if (s->open(OpenMode::Shared) != Status::Ok) ::_exit(failed("second open again"));
        ::_exit(s->records() == 3 && addProject(s, 4, "fourth") == Status::Ok ? 0 : 5);
    });
    EXPECT_EQ(again, 0);
}

}  // namespace
}  // namespace zeb::test

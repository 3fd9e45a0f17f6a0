/*
 * Checks the system services against the real environment, file system and process exit, using
 * temporary directories. Calls that fail are judged by their Status, in some cases by the path
 * errorFile() then names, and by what is left on disk. Exit hooks can be observed only when a
 * program ends, so those tests run in a forked child whose output goes to a file that the parent
 * reads afterwards.
 */
#include "runtime/system/system.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete when this
// returns.
void touch(const fs::path& path) { std::ofstream{path} << "x"; }

TEST(SystemServices, EnvironmentVariableValueOrEmpty) {
    ::setenv("ZEB_SYSTEM_TEST_VALUE", "C:/temp dir", 1);
    ::unsetenv("ZEB_SYSTEM_TEST_UNSET");
    EXPECT_EQ(getEnv("ZEB_SYSTEM_TEST_VALUE"), "C:/temp dir");
    EXPECT_EQ(getEnv("ZEB_SYSTEM_TEST_UNSET"), "");
}

TEST(SystemServices, CurrentDirectoryGetAndSet) {
    test::TempDir dir;
    const std::string before = currentDirectory();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(setCurrentDirectory(dir.path().string()), Status::Ok);
    // The system reports the directory with symbolic links resolved, and the temporary path may
    // contain some, so it is resolved before comparing.
    EXPECT_EQ(fs::path{currentDirectory()}, fs::canonical(dir.path()));
    // The current directory belongs to the whole process; left changed, it would affect the tests
    // that run later.
    ASSERT_EQ(setCurrentDirectory(before), Status::Ok);
    EXPECT_EQ(currentDirectory(), before);
}

TEST(SystemServices, ChangingToAMissingDirectoryFailsAndStays) {
    test::TempDir dir;
    const std::string before = currentDirectory();
    EXPECT_EQ(setCurrentDirectory((dir / "missing").string()), Status::PathNotFound);
    EXPECT_EQ(errorFile(), (dir / "missing").string());
    EXPECT_EQ(currentDirectory(), before);
}

TEST(SystemServices, FileExistsSeesFilesDirectoriesAndDanglingLinks) {
    test::TempDir dir;
    touch(dir / "RPT00001.$$$");
    // The target is not created, so a check that followed the link would find nothing.
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_TRUE(fileExists((dir / "RPT00001.$$$").string()));
    EXPECT_TRUE(fileExists(dir.path().string()));
    EXPECT_TRUE(fileExists((dir / "dangling").string()));
    EXPECT_FALSE(fileExists((dir / "RPT00002.$$$").string()));
}

TEST(SystemServices, DeleteFileReportsWhatWentWrong) {
    test::TempDir dir;
    touch(dir / "report.txt");
    EXPECT_EQ(deleteFile((dir / "report.txt").string()), Status::Ok);
    EXPECT_FALSE(fs::exists(dir / "report.txt"));
    EXPECT_EQ(deleteFile((dir / "report.txt").string()), Status::FileNotFound);
    EXPECT_EQ(errorFile(), (dir / "report.txt").string());
    fs::create_directory(dir / "sub");
    // Any failure will do here; what matters is that the directory survives.
    EXPECT_NE(deleteFile((dir / "sub").string()), Status::Ok);
    EXPECT_TRUE(fs::exists(dir / "sub"));
}

TEST(SystemServices, DeleteFileInAReadOnlyDirectoryIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    test::TempDir dir;
    // Removing a file needs write permission on its directory, not on the file. Mode 0555 takes
    // that away, and 0755 gives it back so that the file can be removed later.
    fs::create_directory(dir / "locked");
    touch(dir / "locked" / "report.txt");
    ::chmod((dir / "locked").c_str(), 0555);
    EXPECT_EQ(deleteFile((dir / "locked" / "report.txt").string()), Status::AccessDenied);
    ::chmod((dir / "locked").c_str(), 0755);
}

// Runs `body` in a child process and returns its wait status and what it wrote.
std::pair<int, std::string> inChild(void (*body)()) {
    test::TempDir dir;
    const fs::path output = dir / "output";
    // Output still buffered would be copied into the child by fork and could be written twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::freopen(output.c_str(), "w", stdout);
        if (!out) std::_Exit(99);
        body();
        // _Exit runs no hooks, and 98 differs from the statuses the tests expect, so a body that
        // returns shows up as a failure.
        std::_Exit(98);  // body must end the program itself
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Read after waitpid, when the child has ended and its output is complete.
    std::ifstream in{output};
    return {status, std::string{std::istreambuf_iterator<char>{in}, {}}};
}

TEST(ExitHooks, EndProgramRunsEachHookOnceLastFirstAndExitsWithTheStatus) {
    const auto [status, output] = inChild([] {
        addExitHook([] { std::fputs("first\n", stdout); });
        addExitHook([] { std::fputs("second\n", stdout); });
        endProgram(3);
    });
    // The exit status has a meaning only if the child exited by itself and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // The exact text proves both the order and that no hook ran twice.
    EXPECT_EQ(output, "second\nfirst\n");
}

TEST(ExitHooks, HooksRunWhenTheProgramCallsStdExit) {
    const auto [status, output] = inChild([] {
        addExitHook([] { std::fputs("restored\n", stdout); });
        // Leaves without endProgram, so the hook has to be reached through the normal exit of the
        // C++ runtime.
        std::exit(5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_EQ(output, "restored\n");
}

}  // namespace
}  // namespace zeb

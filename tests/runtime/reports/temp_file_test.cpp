/*
 * Checks that the lowest free RPTnnnnn.$$$ name is picked and created in a directory, and that a
 * report can write into the result. The creating call returns a path together with an open
 * descriptor, and moving that pair into Report::open hands both over. A failure comes back as an
 * empty result, with status, text and file name kept in the error state. One test forks processes
 * that compete for names.
 */
#include "runtime/reports/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/report_fixture.h"
#include "runtime/reports/report.h"
#include "support/temp_dir.h"

namespace zeb {
namespace {

namespace fs = std::filesystem;
using test::readBytes;

class TempReportFileTest : public ::testing::Test {
protected:
    // The unnamed stream creates an empty file and closes it at the end of the statement.
    void touch(const char* name) { std::ofstream{dir_ / name}; }
    test::TempDir dir_;
};

TEST_F(TempReportFileTest, FirstFreeNumberInTheDirectoryAsAFullPath) {
    const auto first = createTempReportFile(dir_.path().string());
    ASSERT_TRUE(first) << errorText();
    EXPECT_EQ(first->path, (dir_ / "RPT00001.$$$").string());
    EXPECT_TRUE(fs::is_regular_file(first->path));
    struct stat info {};
    ASSERT_EQ(::stat(first->path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // With 1 and 3 taken, the next call fills the gap at 2 and the one after it skips to 4.
    touch("RPT00003.$$$");
    const auto second = createTempReportFile(dir_.path().string());
    const auto third = createTempReportFile(dir_.path().string());
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->path, (dir_ / "RPT00002.$$$").string());
    EXPECT_EQ(third->path, (dir_ / "RPT00004.$$$").string());
}

TEST_F(TempReportFileTest, DirectoryEndingInASeparatorGetsNoSecond) {
    const auto file = createTempReportFile(dir_.path().string() + "/");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, dir_.path().string() + "/RPT00001.$$$");
}

TEST_F(TempReportFileTest, NoDirectoryMeansTheBareNameInTheCurrentDirectory) {
    test::ScopedCurrentDir here(dir_.path());
    touch("RPT00001.$$$");
    const auto file = createTempReportFile("");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, "RPT00002.$$$");
    EXPECT_TRUE(fs::exists(dir_ / "RPT00002.$$$"));
}

// A link occupies its name even when its target does not exist. A check that follows links would
// take RPT00002 for free, and creating through it would make the missing target.
TEST_F(TempReportFileTest, PlantedLinksArePassedOverAndNeverFollowed) {
    const fs::path target = dir_ / "victim";
    { std::ofstream{target} << "precious"; }
    fs::create_symlink(target, dir_ / "RPT00001.$$$");
    fs::create_symlink(dir_ / "would-be-created", dir_ / "RPT00002.$$$");
    const auto file = createTempReportFile(dir_.path().string());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, (dir_ / "RPT00003.$$$").string());
    EXPECT_EQ(readBytes(target), "precious");
    EXPECT_FALSE(fs::exists(dir_ / "would-be-created"));
}

TEST_F(TempReportFileTest, MissingOrClosedDirectoryIsToldClearly) {
    EXPECT_FALSE(createTempReportFile((dir_ / "missing").string()));
    EXPECT_EQ(lastStatus(), Status::PathNotFound);
    EXPECT_NE(errorText().find("does not exist"), std::string::npos) << errorText();
    EXPECT_EQ(errorFile(), (dir_ / "missing").string());
    // Root is not held back by permission bits, so the refusal can be provoked only as another
    // user.
    if (::geteuid() != 0) {
        fs::create_directory(dir_ / "locked");
        ::chmod((dir_ / "locked").c_str(), 0555);
        EXPECT_FALSE(createTempReportFile((dir_ / "locked").string()));
        EXPECT_EQ(lastStatus(), Status::AccessDenied);
        EXPECT_NE(errorText().find("no permission"), std::string::npos) << errorText();
        ::chmod((dir_ / "locked").c_str(), 0755);
    }
}

TEST_F(TempReportFileTest, StationsChoosingAtOnceGetDifferentFiles) {
    constexpr int kStations = 8;
    int start[2], names[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(names), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kStations; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            char go;
            // read returns 0 only once no process holds the write end. That is why a child closes
            // its own copy first and the parent closes its copy after the last fork.
            if (::read(start[0], &go, 1) != 0) std::_Exit(2);  // released together when closed
            const auto file = createTempReportFile(dir_.path().string());
            // _Exit ends the child without running destructors or test cleanup, which belong to
            // the parent. The codes tell failures apart: 1 for creating, 2 for the start signal, 3
            // for writing.
            if (!file) std::_Exit(1);
            // The bare name has 12 characters and the line break makes 13. A pipe write this short
            // is atomic, so lines from different children do not mix.
            const std::string line = file->path.substr(file->path.size() - 12) + "\n";
            if (::write(names[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(3);
            std::_Exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    ::close(names[1]);
    // Waiting before reading cannot block the children, as their 8 lines of 13 bytes, 104 in all,
    // fit in the pipe.
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string all;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(names[0], buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
    ::close(names[0]);
    std::set<std::string> distinct;
    for (std::size_t at = 0; at + 13 <= all.size(); at += 13) distinct.insert(all.substr(at, 12));
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kStations)) << all;
    EXPECT_EQ(distinct, (std::set<std::string>{"RPT00001.$$$", "RPT00002.$$$", "RPT00003.$$$", "RPT00004.$$$",
                                               "RPT00005.$$$", "RPT00006.$$$", "RPT00007.$$$", "RPT00008.$$$"}));
}

// The field points at the caller's array, which must outlive the Report.
ReportLayout oneLine(char (&text)[8]) {
    ReportLayout layout;
    layout.sections.push_back({SectionRole::Detail, 1, {fieldItem(1, 1, stringField(text))}});
    return layout;
}

TEST_F(TempReportFileTest, ReportWritesIntoTheCreatedFile) {
    char text[8];
    assignString(reinterpret_cast<std::byte*>(text), sizeof text, "shown");
    auto file = createTempReportFile(dir_.path().string());
    ASSERT_TRUE(file);
    // Copied first, because file is moved from below.
    const std::string path = file->path;
    Report report(oneLine(text));
    ASSERT_EQ(report.open(std::move(*file)), Status::Ok);
    ASSERT_EQ(report.print(1), Status::Ok);
    ASSERT_EQ(report.close(), Status::Ok);
    EXPECT_EQ(readBytes(path), "shown\n");
}

TEST_F(TempReportFileTest, FailedReportLeavesNoTemporaryFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    char text[8];
    assignString(reinterpret_cast<std::byte*>(text), sizeof text, "lost");
    auto file = createTempReportFile(dir_.path().string());
    ASSERT_TRUE(file);
    const std::string path = file->path;
    // The disk fills up under the report.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_GE(::dup2(full, file->fd.get()), 0);
    ::close(full);
    Report report(oneLine(text));
    ASSERT_EQ(report.open(std::move(*file)), Status::Ok);
    ASSERT_EQ(report.print(1), Status::Ok);
    // print still returned Ok; the failed write is reported here, and the file is gone afterwards.
    EXPECT_EQ(report.close(), Status::IoError);
    EXPECT_NE(errorText().find("disk is full"), std::string::npos) << errorText();
    EXPECT_EQ(errorFile(), path);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace zeb

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "dictionary/files.h"
#include "runtime/records/sqlite_driver.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

void addProject(const fs::path& dir, double number, std::string_view name) {
    bindDictionaryFiles(std::make_unique<SqliteDriver>(dir));
    RecordFile& file = ProjectFile();
    file.create();
    ASSERT_EQ(file.open(OpenMode::Shared), Status::Ok);
    clearBuffers(file);
    PRO.PROJECT_NO = number;
    setText(PRO.PROJECT_NAME, name);
    ASSERT_EQ(file.add(), Status::Ok);
    bindDictionaryFiles(std::make_unique<SqliteDriver>(dir));  // closes the file again
}

bool gone(const fs::path& path) {
    for (int i = 0; i < 100 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !fs::exists(path);
}

TEST(ReportTerminal, ListOfProjectsOnTheScreenIsViewedAndItsTemporaryFileDeleted) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir data;
    fs::create_directory(data / "tmp");
    addProject(data.path(), 7, "Apollo");
    const fs::path temporary = data / "tmp" / "RPT00001.$$$";
    TmuxSession term("ZEBTMP='" + (data / "tmp").string() + "' '" + ZEB_BINARY + "'; echo zebdict-ended-$?; sleep 60",
                     data.path().string());

    ASSERT_TRUE(term.waitFor("\u2580")) << term.screen();
    term.sendKeys("Space");
    ASSERT_TRUE(term.waitFor("Project Builder   Reports")) << term.screen();
    term.sendKeys("Right");
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("List of Projects")) << term.screen();
    term.sendKeys("Enter");  // the first item of the pull-down

    ASSERT_TRUE(term.waitFor("Destination:")) << term.screen();
    term.sendKeys("S");    // SCREEN
    term.sendKeys("M-o");  // Ok

    ASSERT_TRUE(term.waitFor("Viewing: " + temporary.string())) << term.screen();
    const std::string viewed = term.screen();
    EXPECT_NE(viewed.find("COUNTY OF VORNEMARKEN"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("SOFTWARE DEVELPOMENT SYSTEM"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("PROJECT NO:    7 Apollo"), std::string::npos) << viewed;
    EXPECT_TRUE(fs::exists(temporary));

    term.sendKeys("Escape");  // Exit of the viewer
    ASSERT_TRUE(term.waitFor("Project Builder   Reports")) << term.screen();
    EXPECT_TRUE(gone(temporary));
    EXPECT_TRUE(fs::is_empty(data / "tmp"));

    term.sendKeys("Escape");
    term.sendKeys("x");
    EXPECT_TRUE(term.waitFor("zebdict-ended-0")) << term.screen();
}

}  // namespace
}  // namespace zeb::test

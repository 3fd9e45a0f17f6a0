#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "model/files.h"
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

// The program, with its temporary files in data/tmp; the shell says how it ended.
std::string programIn(const TempDir& data) {
    return "ZEBTMP='" + (data / "tmp").string() + "' '" + ZEB_BINARY + "'; echo zebdict-ended-$?; sleep 60";
}

// From the start-up picture to the list of projects sent to the screen.
void listOfProjectsOnTheScreen(TmuxSession& term) {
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
}

// The list of projects of one project on the screen, in the viewer, its temporary file in
// data/tmp.
class ReportOnTheScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        fs::create_directory(data / "tmp");
        addProject(data.path(), 7, "Apollo");
    }
    std::unique_ptr<TmuxSession> viewTheReport() {
        auto term = std::make_unique<TmuxSession>(programIn(data), data.path().string());
        listOfProjectsOnTheScreen(*term);
        EXPECT_TRUE(term->waitFor("Viewing: " + temporary.string())) << term->screen();
        return term;
    }
    TempDir data;
    const fs::path temporary = data / "tmp" / "RPT00001.$$$";
};

TEST_F(ReportOnTheScreen, IsViewedAndItsTemporaryFileDeleted) {
    const auto term = viewTheReport();
    ASSERT_FALSE(HasFatalFailure());
    const std::string viewed = term->screen();
    EXPECT_NE(viewed.find("COUNTY OF VORNEMARKEN"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("SOFTWARE DEVELPOMENT SYSTEM"), std::string::npos) << viewed;
    EXPECT_NE(viewed.find("PROJECT NO:    7 Apollo"), std::string::npos) << viewed;
    EXPECT_TRUE(fs::exists(temporary));

    term->sendKeys("Escape");  // Exit of the viewer
    ASSERT_TRUE(term->waitFor("Project Builder   Reports")) << term->screen();
    EXPECT_TRUE(gone(temporary));
    EXPECT_TRUE(fs::is_empty(data / "tmp"));

    term->sendKeys("Escape");
    term->sendKeys("x");
    EXPECT_TRUE(term->waitFor("zebdict-ended-0")) << term->screen();
}

// Closing the terminal (SIGHUP) or a shutdown (SIGTERM) while the viewer shows the report
// removes its temporary file, as Exit does.
class StoppedWhileViewing : public ReportOnTheScreen, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedWhileViewing, RemovesTheTemporaryFile) {
    const auto term = viewTheReport();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fs::exists(temporary));

    const int pid = term->programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    ASSERT_TRUE(term->waitFor("zebdict-ended-" + std::to_string(128 + GetParam()))) << term->screen();
    EXPECT_TRUE(gone(temporary));
    EXPECT_TRUE(fs::is_empty(data / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedWhileViewing, ::testing::Values(SIGHUP, SIGTERM),
                         [](const auto& info) { return info.param == SIGHUP ? "Hangup" : "Terminate"; });

// Row `row` (from 1) of the screen shows `text` within ten seconds.
bool rowShows(const TmuxSession& term, int row, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
        std::istringstream lines(term.screen());
        std::string line;
        for (int r = 1; r <= row && std::getline(lines, line); ++r) {
        }
        if (line.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A terminal made smaller while the viewer shows 50 lines: the viewer goes back to 25 lines
// instead of leaving only the notice of the size it needs.
TEST(ReportTerminal, ViewerIn50LinesGoesBackTo25WhenTheTerminalShrinks) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir data;
    fs::create_directory(data / "tmp");
    addProject(data.path(), 7, "Apollo");
    TmuxSession term(programIn(data), data.path().string(), 80, 50);
    ASSERT_NO_FATAL_FAILURE(listOfProjectsOnTheScreen(term));
    ASSERT_TRUE(term.waitFor("Viewing: ")) << term.screen();

    term.sendKeys("M-m");
    ASSERT_TRUE(rowShows(term, 49, "25/50 Mode")) << term.screen();  // 50 lines
    term.resize(80, 40);
    ASSERT_TRUE(rowShows(term, 24, "25/50 Mode")) << term.screen();  // 25 lines again
    EXPECT_EQ(term.screen().find("zebdict needs a terminal"), std::string::npos) << term.screen();
    EXPECT_NE(term.screen().find("PROJECT NO:    7 Apollo"), std::string::npos) << term.screen();

    term.sendKeys("Escape");  // Exit of the viewer
    ASSERT_TRUE(term.waitFor("Project Builder   Reports")) << term.screen();
    term.sendKeys("Escape");
    term.sendKeys("x");
    EXPECT_TRUE(term.waitFor("zebdict-ended-0")) << term.screen();
}

}  // namespace
}  // namespace zeb::test

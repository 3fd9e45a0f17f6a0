// Nothing but the program draws on the terminal while its screen is up: the notices of a
// PostgreSQL server stopped under a station, and whatever a print command writes on standard
// error, stay off the screen. Standard error goes to the file the README names and comes back
// when the program ends, also when a signal ends it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "model/files.h"
#include "runtime/records/postgres_driver.h"
#include "runtime/records/sqlite_driver.h"
#include "support/private_server.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

void addProject(std::unique_ptr<RecordDriver> driver, double number, std::string_view name) {
    bindDictionaryFiles(std::move(driver));
    RecordFile& file = ProjectFile();
    file.create();
    ASSERT_EQ(file.open(OpenMode::Shared), Status::Ok) << errorText();
    clearBuffers(file);
    PRO.PROJECT_NO = number;
    setText(PRO.PROJECT_NAME, name);
    ASSERT_EQ(file.add(), Status::Ok) << errorText();
    bindDictionaryFiles(std::make_unique<SqliteDriver>("."));  // closes the file again
}

// The program in `data`, with its standard-error file under data/state; `settings` come first.
// It writes its process id to data/pid, so that a test can send it a signal.
std::string programIn(const TempDir& data, const std::string& settings) {
    return "XDG_STATE_HOME='" + (data / "state").string() + "' ZEBTMP='" + (data / "tmp").string() + "' " + settings +
           " sh -c 'echo $$ >pid; exec \"" + ZEB_BINARY + "\"'; echo zebdict-ended-$?; sleep 60";
}

const char* const kTold = "what was written on standard error while the screen was up is in";

TEST(StrayOutputTerminal, AServerStoppedUnderTheListShowsNoServerTextAndTheFileKeepsIt) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    PrivateServer server{PrivateServer::Kind::Single};
    if (server.missing()) GTEST_SKIP() << "PostgreSQL server programs are not installed: " << server.why();
    ASSERT_TRUE(server.started()) << server.why();
    TempDir data;
    fs::create_directory(data / "tmp");
    ASSERT_NO_FATAL_FAILURE(addProject(std::make_unique<PostgresDriver>(server.conninfo()), 1, "Alpha"));

    TmuxSession term(programIn(data, "ZEBDICT_DATABASE='" + server.conninfo() + "'"), data.path().string());
    ASSERT_TRUE(term.waitFor("Project Builder   Reports")) << term.screen();
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("Step 1...  Project Name")) << term.screen();
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("Alpha")) << term.screen();

    server.halt();
    term.sendKeys("Down");  // the list reads on from the server
    ASSERT_TRUE(term.waitFor("immediate shutdown")) << term.screen();
    const std::string shown = term.screen();
    EXPECT_EQ(std::string::npos, shown.find("WARNING")) << shown;
    EXPECT_NE(std::string::npos, shown.find("The list of PROJECT could not be read.")) << shown;
    EXPECT_NE(std::string::npos, shown.find("the connection to the database server")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Project Development Software Screen")) << "the list is still drawn\n" << shown;

    const fs::path file = data / "state" / "zebdict" / "stderr.txt";
    EXPECT_NE(std::string::npos,
              contentsOf(file).find("zebdict: the database server says: WARNING: terminating connection due to "
                                    "immediate shutdown command"))
        << contentsOf(file);

    // A signal ends the program: its standard error is the terminal's again, and it says where
    // the file is.
    const int pid = std::stoi(contentsOf(data / "pid"));
    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    ASSERT_TRUE(term.waitFor("zebdict-ended-")) << term.screen();
    EXPECT_TRUE(term.waitFor(std::string(kTold))) << term.screen();
    EXPECT_TRUE(term.waitFor("stderr.txt")) << term.screen();
    EXPECT_EQ(term.query("#{alternate_on}"), "0") << "the terminal is back in its normal screen";
}

TEST(StrayOutputTerminal, APrintCommandWritingOnStandardErrorLeavesTheViewerAsItWas) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir data;
    fs::create_directory(data / "tmp");
    ASSERT_NO_FATAL_FAILURE(addProject(std::make_unique<SqliteDriver>(data.path()), 7, "Apollo"));
    const fs::path printed = data / "printed.txt";
    const std::string printCommand = "ZEB_LPT1='|sh -c \"echo stray-from-the-printer >&2; cat >" + printed.string() + "\"'";
    TmuxSession term(programIn(data, printCommand), data.path().string());

    ASSERT_TRUE(term.waitFor("Project Builder   Reports")) << term.screen();
    term.sendKeys("Right");
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("List of Projects")) << term.screen();
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("Destination:")) << term.screen();
    term.sendKeys("S");    // SCREEN
    term.sendKeys("M-o");  // Ok
    ASSERT_TRUE(term.waitFor("PROJECT NO:    7 Apollo")) << term.screen();
    term.sendKeys("M-p");  // Print: the port choice
    ASSERT_TRUE(term.waitFor("Print to:")) << term.screen();
    term.sendKeys("Enter");  // LPT1
    for (int i = 0; i < 100 && contentsOf(printed).find("Apollo") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(std::string::npos, contentsOf(printed).find("Apollo")) << "the report was printed";
    ASSERT_TRUE(term.waitFor("Viewing:")) << term.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // whatever would land, has landed
    const std::string shown = term.screen();
    EXPECT_EQ(std::string::npos, shown.find("stray-from-the-printer")) << shown;
    EXPECT_NE(std::string::npos, shown.find("PROJECT NO:    7 Apollo")) << "the viewer is still drawn\n" << shown;

    term.sendKeys("Escape");
    ASSERT_TRUE(term.waitFor("Project Builder   Reports")) << term.screen();
    term.sendKeys("Escape");
    term.sendKeys("x");
    EXPECT_TRUE(term.waitFor("zebdict-ended-0")) << term.screen();
}

}  // namespace
}  // namespace zeb::test

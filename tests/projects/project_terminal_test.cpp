// The project list and form in the real program in a real terminal, from the menu; the data
// is then read back with the sqlite3 shell.
#include <gtest/gtest.h>

#include <string>

#include "support/station.h"
#include "runtime/core/date.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace zeb::test {
namespace {

// Runs the built program in a tmux session on a data directory of its own and works it as a user
// would, from the menu to the list and the form and back. Each step sends keys and then waits for
// a text that proves the next screen is up, since keys sent too early could reach the wrong one.
// Only after the program has ended is the project table read with the sqlite3 shell. The separator
// is a Unicode character here, as the terminal shows it.
const std::string kBar = "\u2502";

TEST(ProjectTerminal, AddChangeAndRemoveProjectsFromTheMenu) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (commandOutput("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    TempDir data;
    // The shell prints the exit status after the program ends, and the sleep keeps the session
    // alive long enough for it to be read.
    TmuxSession term(std::string("'") + ZEB_BINARY + "'; echo zebdict-ended-$?; sleep 60", data.path().string());
    ASSERT_TRUE(term.waitFor("\u2580")) << term.screen();
    term.sendKeys("Space");
    ASSERT_TRUE(term.waitFor("Project Builder")) << term.screen();
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("Step 1...  Project Name")) << term.screen();
    term.sendKeys("1");

    // No project yet: the form opens for an add at once.
    ASSERT_TRUE(term.waitFor("Record will be added")) << term.screen();
    // Tab moves on to the next field, so five calls fill the form in order and leave the focus on
    // Commit.
    auto typeField = [&](const std::string& text) {
        term.sendKeys(text, true);
        term.sendKeys("Tab");
    };
    typeField("Apollo");
    typeField("03/15/2024");
    typeField("12/31/2024");
    typeField("Design");
    typeField("Apollo comments");
    term.sendKeys("Enter");  // on Commit
    ASSERT_TRUE(term.waitFor("    1 " + kBar + " Apollo")) << term.screen();
    ASSERT_TRUE(term.waitFor("Project Development Software Screen")) << term.screen();

    term.sendKeys("IC");  // Insert on the list adds
    ASSERT_TRUE(term.waitFor("Record will be added")) << term.screen();
    typeField("Hermes");
    typeField("01/02/2023");
    // Nothing but the Tab: the second date stays blank.
    typeField("");
    typeField("Plan");
    typeField("Hermes text");
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("    2 " + kBar + " Hermes")) << term.screen();

    // Change the first project's name.
    term.sendKeys("Home");
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("Record will be changed")) << term.screen();
    // Six Backspaces clear the six letters of "Apollo"; the cursor starts behind the name.
    for (int i = 0; i < 6; ++i) term.sendKeys("BSpace");
    term.sendKeys("Apollo Two", true);
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("    1 " + kBar + " Apollo Two")) << term.screen();

    // Remove the second.
    term.sendKeys("Down");
    term.sendKeys("DC");
    ASSERT_TRUE(term.waitFor("Select OK to delete")) << term.screen();
    term.sendKeys("Enter");
    ASSERT_TRUE(term.waitFor("Project Development Software Screen")) << term.screen();
    // waitFor can only wait for a text to appear. This waits for one to vanish, for up to 50 times
    // 100 ms, about five seconds.
    for (int i = 0; i < 50 && term.screen().find("Hermes") != std::string::npos; ++i) ::usleep(100000);
    EXPECT_EQ(term.screen().find("Hermes"), std::string::npos) << term.screen();

    term.sendKeys("Escape");  // Exit the list
    ASSERT_TRUE(term.waitFor("Project Builder")) << term.screen();
    term.sendKeys("x");
    ASSERT_TRUE(term.waitFor("zebdict-ended-0")) << term.screen();

    const std::string rows = commandOutput(
        "sqlite3 -separator '|' '" + (data / "PROJECT.db").string() +
        "' 'SELECT PROJECT_NO, PROJECT_NAME, DATE_OF_PROJECT, DATE_COMPLETED, PROJECT_MILES, PROJECT_TEXT "
        "FROM PROJECT ORDER BY PROJECT_NO'");
    // Dates are stored as day numbers and the project number as a floating-point value, hence
    // "1.0". Comparing the whole output also shows that Hermes is gone.
    EXPECT_EQ(rows, "1.0|Apollo Two|" + std::to_string(*dayNumber(2024, 3, 15)) + "|" +
                        std::to_string(*dayNumber(2024, 12, 31)) + "|Design|Apollo comments\n");
}

}  // namespace
}  // namespace zeb::test

// The program in a real terminal under the TERM settings people use: the editing keys, Shift+Tab
// and F2 in the project form (whatever the terminal description lists), the highlight without
// colours, and a hang-up or shutdown while a project is being added.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "support/project_files.h"
#include "support/dictionary_terminal.h"

namespace zeb::test {
namespace {

using ProjectScreen = DictionaryTerminalOf<ProjectFiles>;

const std::string kBar = "\u2502";

class ProjectFormKeys : public ProjectScreen, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProjectFormKeys, EditingKeysShiftTabAndF2DoTheirJobAndNeverCloseTheForm) {
    auto term = start(GetParam());
    term->sendKeys("1");  // no project yet: the form opens for an add
    ASSERT_TRUE(term->waitFor("Record will be added")) << term->screen();
    term->sendKeys("Xpollo Two", true);
    term->sendKeys("Home");
    term->sendKeys("IC");  // overwrite
    term->sendKeys("A", true);
    term->sendKeys("IC");  // insert again
    term->sendKeys("End");
    term->sendKeys("x", true);
    term->sendKeys("Left");
    term->sendKeys("DC");
    term->sendKeys("PPage");
    term->sendKeys("NPage");
    term->sendKeys("Tab");
    term->sendKeys("BTab");  // back to the name, the cursor after it
    term->sendKeys("!", true);
    ASSERT_TRUE(term->waitFor("Project Name:Apollo Two!")) << term->screen();
    EXPECT_NE(term->screen().find("Record will be added"), std::string::npos) << "the form is still open";
    term->sendKeys("F2");  // Commit
    ASSERT_TRUE(term->waitFor("    1 " + kBar + " Apollo Two!")) << term->screen();
    term->sendKeys("Escape");
    quit(*term);
    EXPECT_EQ(sql("PROJECT.db", "SELECT PROJECT_NO, PROJECT_NAME FROM PROJECT"), "1.0|Apollo Two!\n");
}

INSTANTIATE_TEST_SUITE_P(Terms, ProjectFormKeys,
                         ::testing::Values("xterm-256color", "screen-256color", "linux", "vt100"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Whether `text` is shown in reverse video: tmux writes only the changes of attributes, so
// every SGR sequence ("ESC [ n ; n m") from the top of the screen up to the text counts.
bool reversed(const std::string& styled, const std::string& text) {
    const auto at = styled.find(text);
    if (at == std::string::npos) return false;
    bool reverse = false;
    for (auto sgr = styled.find("\x1b["); sgr < at; sgr = styled.find("\x1b[", sgr + 1)) {
        const auto end = styled.find('m', sgr);
        std::string params = styled.substr(sgr + 2, end - sgr - 2) + ";";
        for (std::size_t from = 0, semi; (semi = params.find(';', from)) != std::string::npos; from = semi + 1) {
            const std::string p = params.substr(from, semi - from);
            if (p.empty() || p == "0" || p == "27") reverse = false;
            if (p == "7") reverse = true;
        }
    }
    return reverse;
}

TEST_F(ProjectScreen, WithoutColoursTheHighlightedLineIsInReverseVideoAndTheOthersAreNot) {
    seed({{1, "Apollo"}, {2, "Hermes"}});
    auto term = start("vt100");
    term->sendKeys("1");
    ASSERT_TRUE(term->waitFor(" Hermes")) << term->screen();
    const std::string styled = term->styledScreen();
    EXPECT_TRUE(reversed(styled, " Apollo")) << "the highlighted line\n" << styled;
    EXPECT_FALSE(reversed(styled, " Hermes")) << styled;
    term->sendKeys("Escape");
    quit(*term);
}

// The program's own process: the child of the shell that tmux started.
class StoppedDuringAnAdd : public ProjectScreen, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedDuringAnAdd, LeavesNoBlankReservedProjectAndGivesTheTerminalBack) {
    seed({{1, "Apollo"}});
    auto term = start();
    term->sendKeys("1");
    ASSERT_TRUE(term->waitFor("Apollo")) << term->screen();
    term->sendKeys("IC");
    ASSERT_TRUE(term->waitFor("Record will be added")) << term->screen();
    term->sendKeys("Half typed", true);
    ASSERT_TRUE(term->waitFor("Half typed")) << term->screen();
    ASSERT_EQ(sql("PROJECT.db", "SELECT count(*) FROM PROJECT"), "2\n") << "the new number is reserved";

    const int pid = term->programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    ASSERT_TRUE(term->waitFor("zebdict-ended-" + std::to_string(128 + GetParam()))) << term->screen();
    EXPECT_EQ(term->query("#{alternate_on}"), "0") << "the terminal is back in its normal screen";
    EXPECT_EQ(sql("PROJECT.db", "SELECT PROJECT_NO, PROJECT_NAME FROM PROJECT"), "1.0|Apollo\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedDuringAnAdd, ::testing::Values(SIGHUP, SIGTERM),
                         [](const auto& info) { return info.param == SIGHUP ? "Hangup" : "Terminate"; });

}  // namespace
}  // namespace zeb::test

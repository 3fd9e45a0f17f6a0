// Steps 2 and 4 in the real program in a real terminal, from the menu: structures of a project,
// then keys of a structure; the data is read back with the sqlite3 shell.
#include <gtest/gtest.h>

#include <string>

#include "structures/dictionary_files.h"
#include "support/tmux_session.h"

namespace zeb::test {
namespace {

class DictionaryTerminal : public DictionaryFiles {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        if (commandOutput("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
        DictionaryFiles::SetUp();
    }
    // The program on the test's directory, at the menu bar; the program's own files are closed
    // first so that only the terminal's station uses them.
    std::unique_ptr<TmuxSession> start() {
        bindDictionaryFiles(std::make_unique<SqliteDriver>(dir.path()));
        auto term = std::make_unique<TmuxSession>(std::string("'") + ZEB_BINARY + "'; echo zebdict-ended-$?; sleep 60",
                                                  dir.path().string());
        EXPECT_TRUE(term->waitFor("\u2580")) << term->screen();
        term->sendKeys("Space");
        EXPECT_TRUE(term->waitFor("Project Builder")) << term->screen();
        term->sendKeys("Enter");
        EXPECT_TRUE(term->waitFor("Step 1...  Project Name")) << term->screen();
        return term;
    }
    void quit(TmuxSession& term) {
        ASSERT_TRUE(term.waitFor("Project Builder")) << term.screen();
        term.sendKeys("x");
        ASSERT_TRUE(term.waitFor("zebdict-ended-0")) << term.screen();
    }
    std::string sql(const std::string& file, const std::string& query) {
        return commandOutput("sqlite3 -separator '|' '" + (dir / file).string() + "' \"" + query + "\"");
    }
};

TEST_F(DictionaryTerminal, StructuresOfAProjectFromTheMenu) {
    seed({{1, "Payroll"}, {2, "Stores"}});
    auto term = start();
    term->sendKeys("2");
    ASSERT_TRUE(term->waitFor("Select Project to update Structures")) << term->screen();
    term->sendKeys("Down");
    term->sendKeys("Enter");  // the structures of project 2
    ASSERT_TRUE(term->waitFor("Update Child Structures of Parent Project")) << term->screen();
    term->sendKeys("Enter");  // Add, which has the focus while there is no structure
    term->sendKeys("Orders", true);
    term->sendKeys("Tab");
    term->sendKeys("S");  // " Screen"
    term->sendKeys("Tab");
    term->sendKeys("Order entry", true);
    term->sendKeys("Enter");  // Save
    ASSERT_TRUE(term->waitFor("    Orders")) << term->screen();
    term->sendKeys("IC");  // Insert: Add
    term->sendKeys("Customers", true);
    term->sendKeys("Enter");
    ASSERT_TRUE(term->waitFor("    Customers")) << term->screen();
    term->sendKeys("F2");  // Commit
    ASSERT_TRUE(term->waitFor("Select Project to update Structures")) << term->screen();
    term->sendKeys("Escape");
    quit(*term);

    EXPECT_EQ(sql("STRUCTURE.db", "SELECT PROJECT_NO, STRUCTURE, DESCRIPTION, quote(CATEGORY), STATUS FROM STRUCTURE "
                                  "ORDER BY STRUCTURE"),
              "2.0|Customers||''|0\n2.0|Orders|Order entry|' Screen'|0\n");
}

TEST_F(DictionaryTerminal, KeysOfAStructureFromTheMenu) {
    seed({{1, "Payroll"}});
    seedStructures({{1, "Employee", "", "Table", 1, ""}});
    auto term = start();
    term->sendKeys("4");
    ASSERT_TRUE(term->waitFor("Select Structure for Key Entry")) << term->screen();
    ASSERT_TRUE(term->waitFor("Employee")) << term->screen();
    term->sendKeys("Enter");
    ASSERT_TRUE(term->waitFor("Scrolling Selections")) << term->screen();
    term->sendKeys("Enter");  // Insert, which has the focus while there is no key
    term->sendKeys("ByNumber", true);
    term->sendKeys("Tab");
    term->sendKeys("A");  // Ascending
    term->sendKeys("Tab");
    term->sendKeys("Unique number", true);
    term->sendKeys("Tab");
    term->sendKeys("NUMBER", true);
    term->sendKeys("Enter");  // Save
    ASSERT_TRUE(term->waitFor("ByNumber")) << term->screen();
    term->sendKeys("IC");
    term->sendKeys("ByName", true);
    term->sendKeys("Tab");
    term->sendKeys("D");
    term->sendKeys("Tab");
    term->sendKeys("Enter");
    ASSERT_TRUE(term->waitFor("ByName")) << term->screen();
    term->sendKeys("F2");
    ASSERT_TRUE(term->waitFor("Select Structure for Key Entry")) << term->screen();
    term->sendKeys("Escape");
    quit(*term);

    EXPECT_EQ(sql("KEYS_INDX.db", "SELECT PROJECT_NO, STRUCTURE, KEY_INDEX_NAME, DESCRIPTION, ELEMENT, ASC_DESC "
                                  "FROM KEYS_INDX ORDER BY KEY_INDEX_NAME"),
              "1.0|Employee|ByName|||Descending\n1.0|Employee|ByNumber|Unique number|NUMBER|Ascending\n");
}

}  // namespace
}  // namespace zeb::test

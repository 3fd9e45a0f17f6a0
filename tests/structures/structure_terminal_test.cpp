// Steps 2 and 4 in the real program in a real terminal, from the menu: structures of a project,
// then keys of a structure; the data is read back with the sqlite3 shell.
#include <gtest/gtest.h>

#include <string>

#include "support/dictionary_files.h"
#include "support/dictionary_terminal.h"

namespace zeb::test {
namespace {

using DictionaryTerminal = DictionaryTerminalOf<DictionaryFiles>;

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

// Under each TERM people use: keys typed before the window opens reach it; Alt+letter presses
// its button (the terminal sends Escape and the letter together); Escape alone is Cancel, and
// a "c" typed after it is a letter, not Alt+C.
class KeysTerminal : public DictionaryTerminal, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeysTerminal, TypeAheadAltLettersAndEscapeThenALetter) {
    seed({{1, "Payroll"}});
    seedStructures({{1, "Employee", "", "Table", 1, ""}});
    auto term = start(GetParam());
    term->sendKeys("4");
    ASSERT_TRUE(term->waitFor("Employee")) << term->screen();
    // Typed ahead: the keys window is not open yet when they come.
    term->sendKeys("Enter");
    term->sendKeys("Enter");  // Insert, which has the focus while there is no key
    term->sendKeys("ByNumber", true);
    term->sendKeys("M-s");  // Save
    ASSERT_TRUE(term->waitFor("\u2502ByNumber ")) << term->screen();
    term->sendKeys("M-c");  // Commit
    ASSERT_TRUE(term->waitFor("Select Structure for Key Entry")) << term->screen();
    EXPECT_EQ(sql("KEYS_INDX.db", "SELECT KEY_INDEX_NAME FROM KEYS_INDX"), "ByNumber\n");

    term->sendKeys("Enter");
    ASSERT_TRUE(term->waitFor("\u2502ByNumber ")) << term->screen();
    term->sendKeys("DC");  // Delete the key ...
    ASSERT_TRUE(term->waitFor("Key/index Name")) << term->screen();
    term->sendKeys("Escape");  // ... and Cancel: the deletion is thrown away
    ASSERT_TRUE(term->waitFor("Select Structure for Key Entry")) << term->screen();
    term->sendKeys("c", true);
    term->sendKeys("Escape");
    quit(*term);
    EXPECT_EQ(sql("KEYS_INDX.db", "SELECT KEY_INDEX_NAME FROM KEYS_INDX"), "ByNumber\n");
}

INSTANTIATE_TEST_SUITE_P(Terms, KeysTerminal, ::testing::Values("xterm-256color", "screen-256color", "linux", "vt100"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace zeb::test

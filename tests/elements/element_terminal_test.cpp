// Library Maintenance and step 3 in the real program in a real terminal, from the menu: a field
// type added to the library, then taken into a new element through the Library button; both
// files are read back with the sqlite3 shell.
#include <gtest/gtest.h>

#include "support/element_files.h"
#include "support/dictionary_terminal.h"

namespace zeb::test {
namespace {

using ElementTerminal = DictionaryTerminalOf<ElementFiles>;

TEST_F(ElementTerminal, AFieldTypeFromTheLibraryBecomesAnElement) {
    seed({{1, "Payroll"}});
    seedStructures({{1, "Employee", "", "Table", 1, ""}});
    auto term = start();
    term->sendKeys("Right");
    term->sendKeys("Right");
    term->sendKeys("Enter");  // Library Maintenance: the library is empty, so the item form opens
    ASSERT_TRUE(term->waitFor("Update Library Items")) << term->screen();
    term->sendKeys("Money", true);
    term->sendKeys("Tab");
    for (int i = 0; i < 4; ++i) term->sendKeys("Down");
    term->sendKeys("Space");  // " Currency"
    term->sendKeys("Tab");
    term->sendKeys("@n10.2", true);
    term->sendKeys("Tab");
    term->sendKeys("12.5", true);
    term->sendKeys("Tab");
    term->sendKeys("Two places", true);
    term->sendKeys("M-c");  // Commit
    ASSERT_TRUE(term->waitFor("Library File Maintenance")) << term->screen();
    ASSERT_TRUE(term->waitFor("12.50")) << term->screen();
    term->sendKeys("Escape");  // Exit
    ASSERT_TRUE(term->waitFor("Project Builder")) << term->screen();

    term->sendKeys("Enter");
    term->sendKeys("3");
    ASSERT_TRUE(term->waitFor("Select Structure for Element Entry")) << term->screen();
    ASSERT_TRUE(term->waitFor("Employee")) << term->screen();
    term->sendKeys("Enter");
    ASSERT_TRUE(term->waitFor("Element Listing")) << term->screen();
    term->sendKeys("Enter");  // Add Element, which has the focus while there is no element
    term->sendKeys("typed", true);
    term->sendKeys("M-l");  // Library
    ASSERT_TRUE(term->waitFor("Libary Selections")) << term->screen();
    term->sendKeys("Enter");  // the highlighted entry
    ASSERT_TRUE(term->waitFor("Element Listing")) << term->screen();
    term->sendKeys("M-s");  // Save
    ASSERT_TRUE(term->waitFor("Money ")) << term->screen();
    term->sendKeys("F2");  // Commit
    ASSERT_TRUE(term->waitFor("Select Structure for Element Entry")) << term->screen();
    term->sendKeys("Escape");
    quit(*term);

    EXPECT_EQ(sql("LIBRARY.db", "SELECT FIELD_TYPE_DEF, quote(DATATYPE), FORMAT, LENGTH, TEXT FROM LIBRARY"),
              "Money|' Currency'|@n10.2|12.5|Two places\n");
    EXPECT_EQ(sql("ELEMENTS.db", "SELECT PROJECT_NO, STRUCTURE, ELEMENT, quote(DATATYPE), FORMAT, LENGTH, RULES_TEXT "
                                 "FROM ELEMENTS"),
              "1.0|Employee|Money|' Currency'|@n10.2|12.5|Two places\n");
}

}  // namespace
}  // namespace zeb::test

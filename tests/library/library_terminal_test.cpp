// Library Maintenance in the real program in a real terminal, from the menu; the file is read
// back with the sqlite3 shell.
#include <gtest/gtest.h>

#include <string>

#include "support/library_files.h"
#include "support/dictionary_terminal.h"

namespace zeb::test {
namespace {

using LibraryTerminal = DictionaryTerminalOf<LibraryFiles>;

TEST_F(LibraryTerminal, AFieldTypeAddedFromTheMenuIsInTheFile) {
    auto started = start();  // at the pull-down of Project Builder
    TmuxSession& term = *started;
    term.sendKeys("Right");
    ASSERT_TRUE(term.waitFor("List of Projects")) << term.screen();
    term.sendKeys("Right");
    term.sendKeys("Enter");  // Library Maintenance
    // The library is empty: the item form opens at once to add the first entry.
    ASSERT_TRUE(term.waitFor("Update Library Items")) << term.screen();
    ASSERT_TRUE(term.waitFor("Record will be added")) << term.screen();
    term.sendKeys("Quantity", true);
    term.sendKeys("Tab");
    term.sendKeys("n");  // " Numeric"
    term.sendKeys("Tab");
    term.sendKeys("@n6.2", true);
    term.sendKeys("Tab");
    term.sendKeys("End");  // the entry is edited in place: "0.00" goes first
    for (int i = 0; i < 6; ++i) term.sendKeys("BSpace");
    term.sendKeys("9.99", true);
    term.sendKeys("Tab");
    term.sendKeys("Units on hand", true);
    term.sendKeys("F2");  // Commit
    ASSERT_TRUE(term.waitFor("Library File Maintenance")) << term.screen();
    ASSERT_TRUE(term.waitFor("Quantity   \u2502   Numeric      \u2502 @n6.2           \u2502   9.99")) << term.screen();
    term.sendKeys("Escape");  // Exit
    quit(term);

    EXPECT_EQ(sql("LIBRARY.db", "SELECT FIELD_TYPE_DEF, quote(DATATYPE), FORMAT, LENGTH, TEXT FROM LIBRARY"),
              "Quantity|' Numeric'|@n6.2|9.99|Units on hand\n");
}

}  // namespace
}  // namespace zeb::test

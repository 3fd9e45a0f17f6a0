// Reading one project's dictionary from the files: the whole of it, in key order (elements in
// column order), nothing of
// another project, children of a vanished structure left out, and a clear outcome for a project
// that does not exist.
#include <gtest/gtest.h>

#include "support/command_files.h"
#include "commands/project_dictionary_load.h"

namespace zeb::test {
namespace {

using commands::LoadOutcome;
using model::ProjectDictionary;
using commands::loadProjectDictionary;

// Seeds data files, reads one project from them with loadProjectDictionary, and checks both the
// filled model::ProjectDictionary and the returned LoadOutcome. The outcome tests as true on
// success and otherwise carries a result and an error text. The expected values lean on what
// seedSmallDictionary writes, a project 1 with three structures and a project 3 with none, so a
// change to that data changes the numbers here.
class ProjectDictionaryLoad : public CommandFiles {};

TEST_F(ProjectDictionaryLoad, ReadsTheWholeProjectInKeyAndColumnOrder) {
    seedSmallDictionary();
    model::ProjectDictionary d;
    const LoadOutcome outcome = loadProjectDictionary(1, d);
    ASSERT_TRUE(outcome) << outcome.error;
    EXPECT_EQ(d.number, 1);
    EXPECT_EQ(d.name, "Bestellwesen Grünau");
    // ASSERT rather than EXPECT, because the lines below index structures 0 to 2 and would read
    // past the end of a shorter vector.
    ASSERT_EQ(d.structures.size(), 3u);
    const auto& kunden = d.structures[0];
    EXPECT_EQ(kunden.name, "Kunden");
    EXPECT_EQ(kunden.description, "Customers | buyers");
    EXPECT_EQ(kunden.category, "Table");
    EXPECT_TRUE(kunden.status);
    EXPECT_EQ(kunden.narrative, "Who buys.\nSecond line.");
    // By their Column numbers 1, 7, 31 and 61, not by name.
    std::vector<std::string> columns;
    for (const auto& e : kunden.elements) columns.push_back(e.name);
    // Sorted by name the list would start with CITY, so this order can only come from the column
    // numbers.
    EXPECT_EQ(columns, (std::vector<std::string>{"CUST_NO", "NAME", "CITY", "STRAßE"}));
    const auto& city = kunden.elements[2];
    EXPECT_EQ(city.dataType, " Alphanumeric");  // leading blank kept
    EXPECT_EQ(city.comments, "Line one\nline two");
    EXPECT_EQ(city.rules, "Must exist.");
    EXPECT_EQ(city.column, 31);
    EXPECT_TRUE(city.fieldUsed);
    ASSERT_EQ(kunden.keys.size(), 2u);
    EXPECT_EQ(kunden.keys[1].name, "ByNumber");
    EXPECT_EQ(kunden.keys[1].element, "CUST_NO");
    EXPECT_EQ(kunden.keys[1].order, "Ascending");
    EXPECT_EQ(kunden.keys[1].type, "Key");
    EXPECT_EQ(kunden.keys[1].comments, "Unique.");
    EXPECT_EQ(d.structures[1].name, "Order Lines");
    // 10.25 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(d.structures[1].elements[1].length, 10.25);
    EXPECT_EQ(d.structures[2].category, " Screen");
    EXPECT_TRUE(d.structures[2].keys.empty());
}

TEST_F(ProjectDictionaryLoad, LeavesOutChildrenWhoseStructureIsGone) {
    seedSmallDictionary();
    seedElements({element(1, "Gone", "LEFT_BEHIND", "", " Numeric", "@n3", 3, "", 1, "", "")});
    seedKeys({{1, "Gone", "ByNothing", "", "LEFT_BEHIND", "Ascending", "Key", ""}});
    model::ProjectDictionary d;
    ASSERT_TRUE(loadProjectDictionary(1, d));
    std::size_t elements = 0, keys = 0;
    for (const auto& s : d.structures) {
        EXPECT_NE(s.name, "Gone");
        elements += s.elements.size();
        keys += s.keys.size();
    }
    // The name check above would miss an orphan hung on a surviving structure; the totals catch
    // it, as they would then be 8 elements or 4 keys.
    EXPECT_EQ(elements, 7u);
    EXPECT_EQ(keys, 3u);
}

TEST_F(ProjectDictionaryLoad, TellsAProjectThatDoesNotExist) {
    struct Case {
        const char* what;
        bool seeded;
        double project;
    };
    // The case without files has to come first: both cases share one directory, and the second one
    // seeds it.
    for (const Case c : {Case{"no files at all", false, 1}, Case{"another number", true, 9}}) {
        SCOPED_TRACE(c.what);
        if (c.seeded) seedSmallDictionary();
        model::ProjectDictionary d;
        // Filled beforehand to show that a failed load resets the caller's object instead of
        // leaving old content in it.
        d.name = "left over";
        const LoadOutcome outcome = loadProjectDictionary(c.project, d);
        EXPECT_EQ(outcome.result, LoadOutcome::Result::NoSuchProject);
        // The cast drops the decimals: std::to_string(9.0) would give 9.000000, while the message
        // says 9.
        EXPECT_EQ(outcome.error, "project " + std::to_string(static_cast<int>(c.project)) + " does not exist");
        EXPECT_EQ(d, model::ProjectDictionary{});
    }
}

TEST_F(ProjectDictionaryLoad, AProjectWithoutStructuresIsJustItsName) {
    seedSmallDictionary();
    model::ProjectDictionary d;
    ASSERT_TRUE(loadProjectDictionary(3, d));
    EXPECT_EQ(d.name, "Leer");
    EXPECT_TRUE(d.structures.empty());
}

}  // namespace
}  // namespace zeb::test

// `zebdict lint`: one case of each finding on the small dictionary, nothing on the dictionary
// as the forms leave it, the scope of --project, and the program's output and exit statuses.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "support/command_files.h"
#include "commands/lint_findings.h"
#include "support/station.h"

namespace zeb::test {
namespace {

using commands::LintOutcome;
using commands::lintDictionary;
using commands::lintLine;

// Seeds dictionary records, runs the checks on them and compares the findings word for word. Each
// test begins with seedClean, which leaves a dictionary without findings, so whatever is reported
// comes from the records the test adds afterwards. Most tests call lintDictionary within the test
// process through lines(), which turns its findings into text in the order reported; the last one
// runs the program and looks at its streams and exit statuses.
class Lint : public CommandFiles {
protected:
    // The small dictionary with a library that agrees with it, two entries sharing a name as
    // the library allows.
    void seedClean() {
        seedSmallDictionary();
        // Lengths in the library are held a hundredfold: 3000 stands for a length of 30, as the
        // drift message for NAME shows. Two entries of one name and an entry that no element uses
        // must both pass without a finding.
        seedLibrary({{"CITY", " Alphanumeric", "@s30", 3000, ""},
                     {"PRICE", " Currency", "@n8.2", 800, ""},
                     {"PRICE", " Currency", "@n10.2", 1025, "the one in use"},
                     {"ZIP", " Numeric", "@n05", 500, "named by no element"}});
        // A table's rules in the documented form, the person's words after them.
        ASSERT_EQ(ElementsFile().open(OpenMode::Shared), Status::Ok);
        // Clearing first keeps values of an earlier record out of the lookup. Project, structure
        // and element are then filled in as the key to search by.
        clearBuffers(ElementsFile());
        ELE.PROJECT_NO = 1;
        setText(ELE.STRUCTURE, "Kunden");
        setText(ELE.ELEMENT, "CITY");
        // The read brings the whole record into the buffer, so the put below changes RULES_TEXT
        // and writes the other fields back as they were.
        ASSERT_EQ(ElementsFile().getByKey(ELE_ELEMENT_KEY), Status::Ok);
        setText(ELE.RULES_TEXT, "NOT NULL -- Must exist.");
        ASSERT_EQ(ElementsFile().put(), Status::Ok);
        ElementsFile().close();
    }

    // Without a project the whole dictionary is checked. The check on outcome.read is an EXPECT
    // because gtest's ASSERT macros return without a value and so cannot stand in a function that
    // returns one.
    std::vector<std::string> lines(std::optional<double> project = std::nullopt) {
        const LintOutcome outcome = lintDictionary(project);
        EXPECT_TRUE(outcome.read) << outcome.error;
        std::vector<std::string> out;
        for (const auto& f : outcome.findings) out.push_back(lintLine(f));
        return out;
    }

    // Runs SQL straight on a data file in dir, past the program's record buffers, for contents
    // that the program's own fields cannot express.
    void storeForeign(const char* file, const std::string& statement) {
        RawDb raw{dir / file};
        ASSERT_EQ(raw.exec(statement), SQLITE_OK) << statement;
    }
};


// The seeds pile up in one dictionary and lint runs once at the end, so the list must stand in the
// order of the report. A new case belongs where its finding is reported, not simply at the end.
TEST_F(Lint, FindsOneOfEachKind) {
    seedClean();
    // In the order lint reports them.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { seedStructures({{7, "Waise", "", "Table", 1, ""}}); },
         "structure-without-project: project 7, structure \"Waise\": its project 7 does not exist"},
        {[&] { seedElements({element(1, "Kundn", "LEFT", "", " Numeric", "@n3", 3, "", 1, "", "")}); },
         "element-without-structure: project 1, structure \"Kundn\", element \"LEFT\": its structure \"Kundn\" "
         "does not exist"},
        {[&] { seedKeys({{1, "Kundn", "ByLeft", "", "LEFT", "Ascending", "Key", ""}}); },
         "key-without-structure: project 1, structure \"Kundn\", key \"ByLeft\": its structure \"Kundn\" does not "
         "exist"},
        {[&] { seedKeys({{1, "Kunden", "ByTown", "", "TOWN", "Ascending", "Key", ""}}); },
         "key-without-element: project 1, structure \"Kunden\", key \"ByTown\": it names the element \"TOWN\", "
         "which its structure does not have"},
        {[&] { seedLibrary({{"NAME", " Alphanumeric", "@s30", 3000, ""}}); },
         "library-drift: project 1, structure \"Kunden\", element \"NAME\": differs from the library entry of its "
         "name: format \"@s40\" (library \"@s30\"), length 40 (library 30)"},
        {[&] {
             // Another tool kept a trailing blank, which the program's fields cannot tell.
             storeForeign("STRUCTURE.db",
                          "INSERT INTO STRUCTURE (PROJECT_NO, STRUCTURE, CATEGORY) VALUES (1, 'Suche ', 'Table')");
         },
         "names-differ-in-trailing-blanks: project 1, structure \"Suche\": another structure of the same name "
         "differs from it only in trailing blanks"},
        {[&] {
             // Suche already has the element PATTERN, so the new one clashes by case alone. The
             // finding names the added element first and the existing one as its counterpart.
             seedElements({element(1, "Suche", "pattern", "", " Alphanumeric", "@s20", 20, "", 21, "", "")});
         },
         "names-differ-in-case: project 1, structure \"Suche\", element \"pattern\": differs only in case from the "
         "element \"PATTERN\""},
        {[&] { seedKeys({{1, "Kunden", "", "", "CITY", "Ascending", "Key", ""}}); },
         "empty-name: project 1, structure \"Kunden\", key \"\": it has no name"},
        {[&] {
             // ZIP has the format and length of its library entry (500 there, 5 here), so no drift
             // is reported beside this finding. The words "not null" do not help, as they follow
             // free text instead of opening the rules.
             seedElements({element(1, "Kunden", "ZIP", "", " Numeric", "@n05", 5, "", 9, "Five digits, not null", "")});
         },
         "schema-text-not-understood: project 1, structure \"Kunden\", element \"ZIP\": its rules \"Five digits, not "
         "null\" are not in the documented form"},
        {[&] { seedKeys({{1, "Kunden", "ToTown", "", "CITY", "Ascending", "Foreign key", "REFERENCES towns (name) ON DELETE EXPLODE"}}); },
         "schema-text-not-understood: project 1, structure \"Kunden\", key \"ToTown\": its comment line \"REFERENCES "
         "towns (name) ON DELETE EXPLODE\" is not in the documented form"},
    };
    std::vector<std::string> expected;
    for (const auto& [seed, line] : cases) {
        seed();
        expected.push_back(line);
    }
    // Comparing the whole list also proves that no seed causes a second finding. The key ByLeft,
    // for instance, is reported for its missing structure Kundn and not for LEFT as well, and the
    // key without a name points at CITY, which exists.
    EXPECT_EQ(lines(), expected);
}

TEST_F(Lint, FindsNothingInTheDictionaryAsTheFormsLeaveIt) {
    seedClean();
    EXPECT_EQ(lines(), std::vector<std::string>{});
    EXPECT_EQ(lines(1), std::vector<std::string>{});
}

// A key on several columns lists them in ELEMENT ("CITY, NAME DESC", as import writes it): only a
// column its structure lacks is a finding.
TEST_F(Lint, AKeyOnSeveralColumnsNamesEachOfThem) {
    seedClean();
    // The list is split at its commas and DESC is taken as a direction: "CITY, NAME DESC" gives
    // CITY and NAME, both present in Kunden. In "CITY, TOWN" only the second is unknown, so that
    // key yields one finding, naming TOWN alone.
    seedKeys({{1, "Kunden", "ByCityName", "", "CITY, NAME DESC", "Ascending", "Index", ""},
              {1, "Kunden", "ByCityTown", "", "CITY, TOWN", "Ascending", "Index", ""}});
    EXPECT_EQ(lines(), std::vector<std::string>{"key-without-element: project 1, structure \"Kunden\", key "
                                                "\"ByCityTown\": it names the element \"TOWN\", which its "
                                                "structure does not have"});
}

TEST_F(Lint, ChecksOnlyTheProjectItIsGiven) {
    seedClean();
    // One flaw goes into project 2 and one into project 5, which has no project record. Project 1
    // stays as seedClean left it and must come out empty despite both.
    seedKeys({{2, "Anlagen", "ByNothing", "", "NOTHING", "Ascending", "Key", ""}});
    seedStructures({{5, "Waise", "", "Table", 1, ""}});
    EXPECT_EQ(lines(1), std::vector<std::string>{});
    EXPECT_EQ(lines(2), std::vector<std::string>{"key-without-element: project 2, structure \"Anlagen\", key "
                                                 "\"ByNothing\": it names the element \"NOTHING\", which its "
                                                 "structure does not have"});
    // A project that is gone is checked for what it left behind; one that never was is an error.
    EXPECT_EQ(lines(5), std::vector<std::string>{
                            "structure-without-project: project 5, structure \"Waise\": its project 5 does not exist"});
    // Project 6 has neither a record nor anything left behind. It gives an error instead of an
    // empty list, so that a mistyped number does not pass for a project without findings.
    const LintOutcome never = lintDictionary(6);
    EXPECT_FALSE(never.read);
    EXPECT_EQ(never.error, "project 6 does not exist");
}

TEST_F(Lint, TheProgramTellsItsFindingsByExitStatus) {
    seedClean();
    struct Case {
        const char* arguments;
        int status;
        std::string out;  // the start of standard output
        std::string err;  // the start of standard error
    };
    // Status 0 means that lint ran and found nothing, 2 that it could not run as asked. The second
    // row fixes the whole JSON form of an empty result, with a count of 0 and an empty array.
    const std::vector<Case> clean = {
        {"lint", 0, "no findings\n", ""},
        {"lint --project 1 --format json", 0, "{\n  \"count\": 0,\n  \"findings\": []\n}\n", ""},
        {"lint --project 6", 2, "", "zebdict lint: project 6 does not exist\n"},
        {"lint --format xml", 2, "", "--format: xml not in"},
        {"lint --project", 2, "", "--project: 1 required"},
    };
    for (const Case& c : clean) {
        SCOPED_TRACE(c.arguments);
        const CommandRun r = runProgram(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Only as many characters as the expected text has are compared. For "--format: xml not
        // in" these are the first 20, and the rest of the message is free; an empty expectation
        // asks nothing of its stream.
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    }

    // Added only after the loop, whose cases need a dictionary without findings. From here on lint
    // ends with status 1.
    seedKeys({{1, "Kunden", "ByTown", "", "TOWN", "Ascending", "Key", ""}});
    const CommandRun text = runProgram("lint");
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_EQ(text.out, "key-without-element: project 1, structure \"Kunden\", key \"ByTown\": it names the element "
                        "\"TOWN\", which its structure does not have\n1 finding\n");
    const CommandRun json = runProgram("lint --format json");
    EXPECT_EQ(json.status, 1) << json.err;
    // This looks at the text because the parsed comparison below would not tell 1 from 1.0: the
    // JSON library holds the two equal.
    EXPECT_NE(json.out.find("\"project\": 1,"), std::string::npos) << json.out;  // a whole number as such
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["count"], 1);
    // Objects compare by their members whatever the order, so this settles the names and values
    // but not how the program arranges them.
    EXPECT_EQ(doc["findings"][0],
              nlohmann::json({{"kind", "key-without-element"}, {"record", "key"}, {"project", 1},
                              {"structure", "Kunden"}, {"name", "ByTown"},
                              {"message", "it names the element \"TOWN\", which its structure does not have"}}));

    const CommandRun help = runProgram("lint --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--project"), std::string::npos);
}

}  // namespace
}  // namespace zeb::test

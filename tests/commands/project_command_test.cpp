// `zebdict project add` and `list`, and the options of the whole command line: --data, --version
// and the help of --project.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/command_files.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

class ProjectCommand : public CommandFiles {};

// The number follows the project form's rule: one above the highest number that PROJECT or the
// dictionary files of a deleted project still use.
TEST_F(ProjectCommand, AddNumbersAsTheProjectFormDoes) {
    const CommandRun first = runProgram("project add 'Erstes'");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "1\n");
    EXPECT_EQ(first.err, "");

    seed({{2, "Zwei"}, {5, "F\x81nf"}});
    EXPECT_EQ(runProgram("project add 'Nach fünf'").out, "6\n");
    // Project 9 was deleted, its structures stayed: the next number is 10, not 7.
    seedStructures({{9, "Orphan", "", "Table", 1, ""}});
    EXPECT_EQ(runProgram("project add 'Über neun'").out, "10\n");

    const CommandRun list = runProgram("project list");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "1  Erstes\n2  Zwei\n5  Fünf\n6  Nach fünf\n10  Über neun\n");
}

TEST_F(ProjectCommand, RefusesANameThatDoesNotFitAndAddsNothing) {
    seed({{1, "Only"}});
    struct Case {
        std::string name;
        const char* reason;
    };
    const Case cases[] = {
        {std::string(61, 'x'), "it is 61 characters long and the field holds 60"},
        {"Price \xE2\x82\xAC", "it holds characters that code page 437 lacks"},  // €
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun r = runProgram("project add '" + c.name + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("zebdict project: the name does not fit the project's name: ") + c.reason + "\n");
    }
    EXPECT_EQ(runProgram("project add").status, 2);
    EXPECT_EQ(runProgram("project list").out, "1  Only\n");
}

// --data names the directory of the data files, before or after the command's name; the other
// paths of the command line stay relative to the current directory.
TEST_F(ProjectCommand, DataNamesTheDirectoryOfTheFiles) {
    fs::create_directory(dir / "team");
    EXPECT_EQ(runProgram("--data team project add 'Im Team'").out, "1\n");
    EXPECT_TRUE(fs::exists(dir / "team/PROJECT.db"));
    EXPECT_FALSE(fs::exists(dir / "PROJECT.db"));
    EXPECT_EQ(runProgram("project list --data team").out, "1  Im Team\n");
    EXPECT_EQ(runProgram("project list").out, "");

    const CommandRun exported = runProgram("export --data team --project 1 --format markdown --output here.md");
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(fs::exists(dir / "here.md"));
    EXPECT_EQ(readFile(dir / "here.md"), "# Project 1: Im Team\n\nNo structures.\n");

    const CommandRun nowhere = runProgram("--data no-such-dir project list");
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("--data: Directory does not exist: no-such-dir"), std::string::npos) << nowhere.err;
}

TEST_F(ProjectCommand, TheCommandLineTellsItsVersionAndShowsProjectsAsNumbers) {
    const CommandRun version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zebdict ", 0), 0u) << version.out;
    for (const char* command : {"export", "ddl", "diff", "import", "lint"}) {
        SCOPED_TRACE(command);
        const CommandRun help = runProgram(std::string(command) + " --help");
        EXPECT_NE(help.out.find("--project NUMBER"), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find("FLOAT"), std::string::npos) << help.out;
    }
    const CommandRun help = runProgram("--help");
    for (const char* text : {"--data DIR", "--version", "project"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
}

}  // namespace
}  // namespace zeb::test

// `zebdict export` run as a user runs it: the built program in a data directory, its output,
// its files and its exit statuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/command_files.h"
#include "support/ddl_test_databases.h"
#include "commands/json_dictionary.h"
#include "commands/project_dictionary_load.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

// Each test starts from the small dictionary that SetUp seeds. The tests rely on project 1 holding
// the structures of the golden files, on project 3 existing without structures, and on there being
// no project 9.
class ExportCommand : public CommandFiles {
protected:
    void SetUp() override {
        CommandFiles::SetUp();
        seedSmallDictionary();
    }

    // The names in the data directory other than the dictionary's own files.
    std::vector<std::string> otherFiles() {
        // Lists one level of the directory, subdirectories included, so a test can compare the
        // whole result and catch a stray temporary file as well as a missing export.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            const std::string ext = entry.path().extension().string();
            // The side files of SQLite are matched by the end of their name because
            // "PROJECT.db-wal" has the extension ".db-wal", which the test for ".db" lets through.
            if (ext != ".db" && ext != ".lck" && !name.ends_with("-wal") && !name.ends_with("-shm") &&
                name != "stderr.txt")
                names.push_back(name);
        }
        // directory_iterator gives entries in no set order; sorting lets the callers compare with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ExportCommand, WritesEachFormatToStandardOutput) {
    struct Case {
        const char* format;
        const char* golden;  // "" when checked otherwise
    };
    for (const Case c : {Case{"markdown", "small.md"}, Case{"dbml", "small.dbml"}, Case{"mermaid", "small.mmd"},
                         Case{"json", ""}, Case{"csv", ""}}) {
        SCOPED_TRACE(c.format);
        const CommandRun r = runProgram(std::string("export --project 1 --format ") + c.format);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        if (*c.golden) expectGolden(r.out, "commands", c.golden);
    }
    // The JSON on standard output is the project as the files hold it.
    const CommandRun json = runProgram("export --project 1 --format json");
    model::ProjectDictionary fromJson, fromFiles;
    std::string error;
    ASSERT_TRUE(commands::readDictionaryJson(json.out, fromJson, error)) << error;
    ASSERT_TRUE(commands::loadProjectDictionary(1, fromFiles));
    EXPECT_EQ(fromJson, fromFiles);
    // CSV on one stream: the three tables, an empty line between them.
    const CommandRun csv = runProgram("export --project 1 --format csv");
    EXPECT_EQ(csv.out.find("project,structure,description,category,active,narrative\r\n"), 0u);
    EXPECT_NE(csv.out.find("\r\n\r\nproject,structure,element,"), std::string::npos);
    EXPECT_NE(csv.out.find("\r\n\r\nproject,structure,key,"), std::string::npos);
}

// Texts another tool stored with characters code page 437 lacks are exported as stored, not as
// the look-alikes the screens show.
TEST_F(ExportCommand, ExportsTextsAsAnotherToolStoredThem) {
    // The text is spelled as UTF-8 bytes. A hex escape runs on over every hex digit after it, so
    // "\x98" may stand before "stre" but would swallow a following digit or a letter from a to f.
    const std::string description = "\xC3\x98stre Kunder \xE2\x80\x93 \xE2\x82\xAC";  // Østre Kunder – €
    {
        // The inner block ends the life of this connection before the program is started on the
        // same file.
        RawDb raw{dir / "STRUCTURE.db"};
        ASSERT_EQ(SQLITE_OK, raw.exec("UPDATE STRUCTURE SET DESCRIPTION = '" + description + "' WHERE STRUCTURE = 'Kunden'"));
    }
    const CommandRun r = runProgram("export --project 1 --format json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"description\": \"" + description + "\""), std::string::npos) << r.out;
}

TEST_F(ExportCommand, WritesNamedFilesWholeAndLeavesNothingElse) {
    const CommandRun md = runProgram("export --project 1 --format markdown --output dict.md");
    EXPECT_EQ(md.status, 0) << md.err;
    // With --output the document goes to the file alone, and standard output stays empty.
    EXPECT_EQ(md.out, "");
    expectGolden(readFile(dir / "dict.md"), "commands", "small.md");

    // An existing file is replaced.
    const CommandRun again = runProgram("export --project 3 --format markdown --output dict.md");
    EXPECT_EQ(again.status, 0) << again.err;
    // The new text is far shorter than the old one, so comparing the whole file also shows that no
    // tail of project 1 was left behind.
    EXPECT_EQ(readFile(dir / "dict.md"), "# Project 3: Leer\n\nNo structures.\n");

    // CSV makes three files from the one name by putting the record kind before the extension:
    // dict.csv becomes dict-structures.csv, dict-elements.csv and dict-keys.csv, and no dict.csv
    // is written.
    const CommandRun csv = runProgram("export --project 1 --format csv --output dict.csv");
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(readFile(dir / "dict-keys.csv").substr(0, 8), "project,");
    // The expected list is in byte order, where "-" comes before ".", so the dict- files precede
    // dict.md.
    EXPECT_EQ(otherFiles(), (std::vector<std::string>{"dict-elements.csv", "dict-keys.csv", "dict-structures.csv",
                                                      "dict.md"}));
}

TEST_F(ExportCommand, TellsWhatWentWrongWithItsStatus) {
    // A target that exists but cannot be written as a file.
    fs::create_directory(dir / "a_directory");
    struct Case {
        const char* arguments;
        int status;
        const char* error;  // the start of standard error
    };
    // Status 1 means the request was well formed but the project is not there; status 2 covers bad
    // arguments and an output that cannot be written.
    const Case cases[] = {
        {"export --project 9 --format json", 1, "zebdict export: project 9 does not exist\n"},
        {"export --project 1 --format xml", 2, "--format: xml not in"},
        {"export --format json", 2, "--project is required"},
        {"export --project one --format json", 2, "Could not convert: --project = one"},
        {"export --project 1 --format json --output no/such/dir/out.json", 2,
         "zebdict export: cannot write no/such/dir/out.json: No such file or directory\n"},
        {"export --project 1 --format json --output a_directory", 2, "zebdict export: cannot write a_directory: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun r = runProgram(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // Searching for a part leaves open what follows it, such as the system's own reason after
        // "cannot write a_directory: ".
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // No failed run may leave a file behind, neither beside the target nor, as the next line
    // checks, inside the directory named as the target.
    EXPECT_EQ(otherFiles(), std::vector<std::string>{"a_directory"});
    EXPECT_TRUE(fs::is_empty(dir / "a_directory"));
}

TEST_F(ExportCommand, ExportsAndChecksADictionaryOnAServer) {
    PgSchema pg;
    if (!pg.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    const std::string server = "ZEBDICT_SCHEMA=" + pg.name();
    const CommandRun copied = runProgram("copy --replace --to '" + pg.conninfo() + "'", server);
    ASSERT_EQ(copied.status, 0) << copied.err;
    // The files of the directory go, so that only the server holds the dictionary.
    for (const char* file : {"PROJECT", "STRUCTURE", "ELEMENTS", "KEYS_INDX", "LIBRARY"})
        fs::remove(dir / (std::string(file) + ".db"));
    ASSERT_EQ(runProgram("export --project 1 --format markdown").status, 1);
    const std::string onServer = server + " ZEBDICT_DATABASE='" + pg.conninfo() + "'";
    const CommandRun md = runProgram("export --project 1 --format markdown", onServer);
    EXPECT_EQ(md.status, 0) << md.err;
    expectGolden(md.out, "commands", "small.md");
    // The server's dictionary is checked as the files were: the table's free rules text is told.
    const CommandRun lint = runProgram("lint", onServer);
    EXPECT_EQ(lint.status, 1) << lint.out << lint.err;
    EXPECT_EQ(lint.out,
              "schema-text-not-understood: project 1, structure \"Kunden\", element \"CITY\": its rules \"Must exist.\" are "
              "not in the documented form\n1 finding\n");
    EXPECT_EQ(runProgram("export --project 9 --format json", onServer).status, 1);

    // A schema that does not exist (a misspelt setting) holds no dictionary: an error, not an
    // empty dictionary without findings.
    const std::string misspelt = server + "_x ZEBDICT_DATABASE='" + pg.conninfo() + "'";
    for (const char* arguments : {"lint", "export --project 1 --format json", "ddl --project 1 --dialect postgresql",
                                  "project list"}) {
        SCOPED_TRACE(arguments);
        const CommandRun r = runProgram(arguments, misspelt);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("the server's schema \"" + pg.name() + "_x\" holds none of the dictionary's tables "
                             "(PROJECT, STRUCTURE, ELEMENTS, KEYS_INDX, LIBRARY); ZEBDICT_SCHEMA names the schema"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(ExportCommand, HelpNamesTheOptions) {
    const CommandRun r = runProgram("export --help");
    EXPECT_EQ(r.status, 0);
    // "FILE-structures.csv" stands for the rule by which CSV file names are formed, which a user
    // can learn from the help text.
    for (const char* option : {"--project", "--format", "--output", "markdown", "FILE-structures.csv"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option << "\n" << r.out;
}

}  // namespace
}  // namespace zeb::test

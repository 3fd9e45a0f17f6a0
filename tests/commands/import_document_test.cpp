// `zebdict import --project N FILE.json`: the program's own export read back into a project,
// so that a dictionary kept in a file (under version control) comes back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/command_files.h"

namespace zeb::test {
namespace {

namespace fs = std::filesystem;

// Exports the seeded dictionary, feeds documents back through import and judges the result by exit
// status, by the text on both streams and by a fresh export. The seeding gives the program's
// default data a small dictionary, while the directory "other" serves as a second data directory
// into which the same document can be read from nothing. Documents are written into dir and named
// relative to it on the command line. Status 0 goes with a document taken whole, 1 with structures
// left alone or refused, 2 with a document that cannot be used at all.
class ImportDocument : public CommandFiles {
protected:
    void SetUp() override {
        CommandFiles::SetUp();
        seedSmallDictionary();
        fs::create_directory(dir / "other");
    }
    // Binary mode keeps each "\n" as it is on every platform, which the comparisons byte by byte
    // rely on. The stream is a temporary, so the file is flushed and closed before the next
    // statement starts the program.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
};

TEST_F(ImportDocument, ExportImportExportGivesTheSameBytes) {
    const CommandRun exported = runProgram("export --project 1 --format json --output dict.json");
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string document = readFile(dir / "dict.json");

    // The other data directory has no project yet, so the new one gets number 1, which the
    // commands after it name.
    ASSERT_EQ(runProgram("--data other project add 'Bestellwesen Grünau'").out, "1\n");
    const CommandRun imported = runProgram("--data other import --project 1 dict.json");
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out,
              "added Kunden (4 elements, 2 keys)\nadded Order Lines (2 elements, 1 key)\nadded Suche (1 element, 0 keys)\n");
    EXPECT_EQ(runProgram("--data other export --project 1 --format json").out, document);
    // A field that the JSON left out would be missing from both JSON documents and go unnoticed
    // there; the other formats, written from each data directory, can still show it.
    for (const char* format : {"markdown", "csv", "dbml", "mermaid"}) {
        SCOPED_TRACE(format);
        const std::string arguments = std::string("export --project 1 --format ") + format;
        EXPECT_EQ(runProgram("--data other " + arguments).out, runProgram(arguments).out);
    }
}

// The dictionary changed in its file comes back with --replace: a structure's own fields, its
// elements and its keys as the document has them.
TEST_F(ImportDocument, ReplaceBringsBackTheDocumentAsEdited) {
    // The ordered type keeps the members in the order of the export. Plain json would sort them by
    // name, and the text written below could not equal a later export.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(runProgram("export --project 1 --format json").out);
    nlohmann::ordered_json& kunden = document["structures"][0];
    ASSERT_EQ(kunden["name"], "Kunden");
    kunden["description"] = "Buyers, edited";
    kunden["active"] = false;
    kunden["narrative"] = "New narrative.";
    kunden["elements"].erase(kunden["elements"].begin());  // CUST_NO, first by column
    kunden["keys"] = nlohmann::ordered_json::array();
    // Two blanks of indentation and a final newline repeat the exporter's own layout, since the
    // last check compares whole texts.
    const std::string edited = document.dump(2) + "\n";
    write("edited.json", edited);

    const CommandRun alone = runProgram("import --project 1 edited.json");
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.out.find("left alone Kunden: it exists already (--replace replaces it)"), std::string::npos);
    const CommandRun replaced = runProgram("import --project 1 --replace edited.json");
    EXPECT_EQ(replaced.status, 0) << replaced.err << replaced.out;
    EXPECT_EQ(runProgram("export --project 1 --format json").out, edited);
}

TEST_F(ImportDocument, RefusesWhatDoesNotFitItsFieldAndWritesTheRest) {
    const std::string long41(41, 'x');
    write("odd.json", R"({"version": 1, "project": {"number": 7}, "structures": [
        {"name": ")" + long41 + R"("},
        {"name": "Preise", "description": "in \u20ac"},
        {"name": "Doppelt", "elements": [{"name": "A"}, {"name": "A  "}]},
        {"name": "  "},
        {"name": "Gut", "elements": [{"name": "A", "length": 4}], "keys": [{"name": "K", "element": "A"}]},
        {"name": "Gut"}
    ]})");
    const CommandRun r = runProgram("import --project 1 odd.json");
    EXPECT_EQ(r.status, 1) << r.err;
    // Names count without trailing blanks, so "A" and "A  " are the same element. Of the two
    // structures named Gut the first is kept and the second refused, and the refusals are told
    // before the addition.
    EXPECT_EQ(r.out, "refused " + long41 + ": name: it is 41 characters long and the field holds 40\n"
                     "refused Preise: description: it holds characters that code page 437 lacks\n"
                     "refused Doppelt: two elements named \"A  \"\n"
                     "refused   : the name is blank\n"
                     "refused Gut: the document has a structure of this name already\n"
                     "added Gut (1 element, 1 key)\n");
}

TEST_F(ImportDocument, ADocumentThatIsNoDictionaryIsAnError) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{\"version\": 2, \"project\": {\"number\": 1}}",
         "zebdict import: doc.json: version: not a version this program reads (1)\n"},
        {"{ not json", "zebdict import: doc.json: the document is not well-formed JSON\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write("doc.json", c.text);
        const CommandRun r = runProgram("import --project 1 doc.json");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.error);
    }
    // doc.json still holds the last case, "{ not json", so diff tells a document from a database
    // even when its text does not parse.
    const CommandRun diff = runProgram("diff --project 1 doc.json");
    EXPECT_EQ(diff.status, 2);
    EXPECT_EQ(diff.err, "zebdict diff: doc.json: a dictionary document (zebdict export --format json), not a database\n");
}

}  // namespace
}  // namespace zeb::test

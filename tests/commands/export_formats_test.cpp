// The export formats of one small project: Markdown, DBML and Mermaid against golden files,
// CSV quoting, and JSON written and read back to an equal dictionary.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/command_files.h"
#include "commands/export_formats.h"
#include "commands/json_dictionary.h"
#include "commands/json_fields.h"
#include "commands/project_dictionary_load.h"
#include "support/rich_dictionary.h"

namespace zeb::test {
namespace {

using namespace zeb::commands;

// Fixture for the tests that need stored files: a test asks for a project by number and gets the
// dictionary that the program's own loader makes of the seeded records.
class ExportFormats : public CommandFiles {
protected:
    // Seeds the files again at each call, then reads the project back through
    // loadProjectDictionary, so the export tests that use it also depend on loading.
    model::ProjectDictionary loaded(double project) {
        seedSmallDictionary();
        model::ProjectDictionary d;
        const LoadOutcome outcome = loadProjectDictionary(project, d);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a dictionary cannot do. After a failed load the test therefore goes on with
        // whatever d holds, and the errors that follow are consequences of this one.
        EXPECT_TRUE(outcome) << outcome.error;
        return d;
    }
};

TEST_F(ExportFormats, MarkdownDbmlAndMermaidMatchTheirGoldenFiles) {
    const model::ProjectDictionary d = loaded(1);
    // The three writers share one signature, so a plain function pointer is enough to pair each
    // with its golden file.
    struct Case {
        const char* golden;
        std::string (*write)(const ProjectExport&);
    };
    for (const Case c : {Case{"small.md", exportMarkdown}, Case{"small.dbml", exportDbml},
                         Case{"small.mmd", exportMermaid}}) {
        SCOPED_TRACE(c.golden);
        expectGolden(c.write(projectExport(d, {})), "commands", c.golden);
    }
}

// What a table is in SQL, in every format: types, NOT NULL, defaults, checks, keys, foreign keys
// with their actions, enums; the same with or without node to check it.
TEST(ExportConstraints, EveryFormatShowsTheTablesConstraintsAndRelationships) {
    // One export serves the golden files and the CSV rows below, so the formats are judged on the
    // same tables.
    const ProjectExport p = rich::richExport();
    struct Case {
        const char* golden;
        std::string (*write)(const ProjectExport&);
    };
    for (const Case c : {Case{"rich.md", exportMarkdown}, Case{"rich.dbml", exportDbml}, Case{"rich.mmd", exportMermaid}}) {
        SCOPED_TRACE(c.golden);
        expectGolden(c.write(p), "commands", c.golden);
    }
    const CsvTables t = exportCsv(p);
    // A row is searched for as a whole with its CRLF, so a missing or shifted column fails. In the
    // first, the check on BALANCE stands twice, in the rules as stored and in the checks column.
    // There its quotes are doubled inside a quoted field, which makes three quotes in a row at the
    // start.
    for (const char* row : {"4,Kunden,BALANCE,,0,\" Numeric\",@n12.2,10,,4,\"NOT NULL DEFAULT 0 CHECK (\"\"BALANCE\"\" >= 0)\",,"
                            "\"NUMERIC(10,2)\",1,0,\"\"\"BALANCE\"\" >= 0\",UK\r\n",
                            "4,Kunden,MOOD,,0,\" Alphanumeric\",,0,,12,TYPE mood DEFAULT 'ok',,mood,0,'ok',,\r\n",
                            "4,Order Lines,ORDER_NO,,0,\" Numeric\",,18,,1,NOT NULL,,BIGINT,1,,,PK\r\n"})
        EXPECT_NE(t.elements.find(row), std::string::npos) << row << t.elements;
    // The stored comments name just the table Kunden; the references column adds the column
    // CUST_NO that the key resolves to. The two actions share one field, which is quoted for the
    // comma between them.
    EXPECT_NE(t.keys.find("4,Order Lines,Order_Lines_customer,,CUSTOMER,Ascending,Foreign key,REFERENCES Kunden ON DELETE "
                          "CASCADE ON UPDATE RESTRICT,foreign key,Kunden (CUST_NO),\"on delete cascade, on update restrict\"\r\n"),
              std::string::npos)
        << t.keys;
}

TEST_F(ExportFormats, DiagramsDrawOnlyTheTables) {
    // Category as the form stores it, compared without its blanks.
    model::ProjectDictionary d;
    d.number = 4;
    // One structure per category, named by its position from 0. S0 and S1 are tables once blanks
    // are dropped; "Tables" (S6) shows that the whole word is compared, not its beginning.
    for (const char* category : {"Table", " Table", " Screen", " file", " local", " global", "Tables"}) {
        model::DictionaryStructure& s = d.structures.emplace_back();
        // The structure is already in the list when its name is made, hence the minus one: the
        // first sees a size of 1 and becomes S0.
        s.name = "S" + std::to_string(d.structures.size() - 1);
        s.category = category;
    }
    for (std::string (*write)(const ProjectExport&) : {exportDbml, exportMermaid}) {
        const std::string out = write(projectExport(d, {}));
        EXPECT_NE(out.find("S0"), std::string::npos) << out;
        EXPECT_NE(out.find("S1"), std::string::npos) << out;
        // A plain substring search, so these names may not turn up even in a note or a comment of
        // the diagram.
        for (const char* other : {"S2", "S3", "S4", "S5", "S6"}) EXPECT_EQ(out.find(other), std::string::npos) << other;
    }
}

// A key on several columns (ELEMENT "CITY, NAME DESC", as import writes it) is one index on
// those columns in DBML and marks each of them in Mermaid.
TEST(DiagramKeys, AKeyOnSeveralColumnsCoversEachOfThem) {
    model::ProjectDictionary d;
    d.number = 1;
    // s refers into d.structures, so no further structure may be added while it is in use.
    model::DictionaryStructure& s = d.structures.emplace_back();
    s.name = "Kunden";
    s.category = "Table";
    // NOTE belongs to no key and is there for the last assertion. Designated initializers must
    // follow the order in which the struct declares its members.
    for (const char* name : {"CITY", "NAME", "NOTE"}) s.elements.push_back({.name = name, .dataType = " Alphanumeric", .length = 20});
    s.keys.push_back({.name = "ByCityName", .element = "CITY, NAME DESC", .order = "Ascending", .type = "Index"});
    const std::string dbml = exportDbml(projectExport(d, {}));
    // DESC is dropped from the column list. The text searched for stops after the name, so further
    // index settings may follow it.
    EXPECT_NE(dbml.find("    (CITY, NAME) [name: 'ByCityName'"), std::string::npos) << dbml;
    const std::string mermaid = exportMermaid(projectExport(d, {}));
    for (const char* column : {"CITY", "NAME"})
        EXPECT_NE(mermaid.find(std::string("VARCHAR(20) ") + column + " \"[key ByCityName]\""), std::string::npos)
            << column << "\n" << mermaid;
    // Stops before the key's name, so a mark from any key on NOTE would fail.
    EXPECT_EQ(mermaid.find("NOTE \"[key"), std::string::npos) << mermaid;
}

TEST(CsvField, QuotesWhatRfc4180Requires) {
    struct Case {
        const char* text;
        const char* field;
    };
    // A comma, a quote, a line break or a leading blank puts the field in quotes, with the quotes
    // inside doubled. A text of one quote thus becomes four: the opening one, the doubled one and
    // the closing one. Letters outside ASCII need no quoting, and an empty text stays empty.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r\nlf", "\"cr\r\nlf\""},
        {" Screen", "\" Screen\""},  // a leading blank survives spreadsheet tools
        {"Straße", "Straße"},
    };
    for (const Case& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST_F(ExportFormats, CsvHasOneTableOfRowsPerRecordKind) {
    const CsvTables t = exportCsv(projectExport(loaded(1), {}));
    // Rows end in CRLF, while the line break inside the narrative stays the bare LF that was
    // stored; the quotes keep it within its field.
    EXPECT_EQ(t.structures,
              "project,structure,description,category,active,narrative\r\n"
              "1,Kunden,Customers | buyers,Table,1,\"Who buys.\nSecond line.\"\r\n"
              "1,Order Lines,Lines of an order,Table,0,\r\n"
              "1,Suche,Search screen,\" Screen\",1,\r\n");
    // The type is written as stored and the kind is worked out beside it: both Index and Key give
    // index here, and the comment "Unique." does not make ByNumber anything else.
    EXPECT_EQ(t.keys,
              "project,structure,key,description,element,order,type,comments,kind,references,actions\r\n"
              "1,Kunden,ByCity,Customers by city,CITY,Ascending,Index,,index,,\r\n"
              "1,Kunden,ByNumber,,CUST_NO,Ascending,Key,Unique.,index,,\r\n"
              "1,Order Lines,ByLine,,LINE NO,Descending,Key,,index,,\r\n");
    // The fields as stored, then the design of the table: SQL type, NOT NULL, default, checks,
    // keys; nothing of the design for a structure that is no table.
    const std::string firstElement =
        "1,Kunden,CUST_NO,Customer number,1,\" Numeric\",@n6,6,,1,,,INTEGER,0,,,\r\n";
    // The + 2 takes in the CRLF itself, so the header is compared with its line end.
    EXPECT_EQ(t.elements.substr(0, t.elements.find("\r\n") + 2),
              "project,structure,element,description,field_used,data_type,format,length,use,column,rules,comments,"
              "sql_type,not_null,default,checks,keys\r\n");
    // The row must start right behind the header. CUST_NO, at column 1, comes first although CITY,
    // at column 31, sorts before it by name.
    EXPECT_EQ(t.elements.find(firstElement), t.elements.find("\r\n") + 2) << t.elements;
    // The CRLF in front ties the match to the start of a row.
    EXPECT_NE(t.elements.find("\r\n1,Kunden,CITY,\"City \"\"quoted\"\", with comma\",1,\" Alphanumeric\",@s30,30,Mailing,"
                              "31,Must exist.,\"Line one\nline two\",VARCHAR(30),0,,,\r\n"),
              std::string::npos)
        << t.elements;
    // The length is written as stored, 10.25, while the SQL type beside it is NUMERIC(10,2),
    // quoted for its comma.
    EXPECT_NE(t.elements.find("\r\n1,Order Lines,PRICE,Unit price,1,\" Currency\",@n10.2,10.25,,4,,,\"NUMERIC(10,2)\",0,,,\r\n"),
              std::string::npos);
    // For a screen not_null is empty, not 0: 0 would say that a table's column may be null.
    EXPECT_NE(t.elements.find("\r\n1,Suche,PATTERN,What to look for,1,\" Alphanumeric\",@s20,20,,1,,,,,,,\r\n"),
              std::string::npos);
}

TEST_F(ExportFormats, JsonReadsBackToAnEqualDictionary) {
    model::ProjectDictionary awkward;
    awkward.number = 12;
    awkward.name = "Quotes \" and \\ and\ttabs";
    model::DictionaryStructure& s = awkward.structures.emplace_back();
    s.name = "Ünicode";
    s.category = " global";
    s.status = true;
    s.narrative = "line\r\nbreaks\n";
    model::DictionaryElement& e = s.elements.emplace_back();
    e.name = "E";
    e.fieldUsed = true;
    e.dataType = " Numeric";
    // 0.1 has no exact binary form, so it comes back equal only if enough digits are written.
    e.length = 0.1;
    e.column = -3;
    e.comments = "{\"not\": \"json\"}";
    model::DictionaryKey& k = s.keys.emplace_back();
    k.name = "K";
    // Names no element of the structure. Reading must keep such a key as it is and not refuse it.
    k.element = "missing";
    k.order = "Descending";
    for (const model::ProjectDictionary& d : {loaded(1), awkward}) {
        SCOPED_TRACE(d.name);
        const std::string written = exportJson(d);
        model::ProjectDictionary back;
        std::string error;
        // Fatal, because a dictionary that could not be read is not worth comparing.
        ASSERT_TRUE(readDictionaryJson(written, back, error)) << error;
        EXPECT_EQ(back, d);
        // Laid out as the JSON library itself prints the document.
        EXPECT_EQ(written, nlohmann::ordered_json::parse(written).dump(2) + "\n");
    }
}

TEST(DictionaryJson, ThePublishedSchemaHasTheDocumentsFields) {
    const nlohmann::json schema =
        nlohmann::json::parse(readFile(std::filesystem::path(ZEB_SOURCE_DIR) / "schema/project-dictionary.schema.json"));
    struct Case {
        const char* what;
        nlohmann::json object;  // the schema of one kind of object
        // The views own no text, so the names they point to must outlive the cases.
        std::vector<std::string_view> fields;
        std::string required;
    };
    // The nested lists of a structure are passed as extra names beside its table of plain fields.
    // A field added to one of these tables must be added to the schema too, or this test fails.
    const Case cases[] = {
        {"document", schema, {"version", "project", "structures"}, "project"},
        {"project", schema["properties"]["project"], jsonFieldNames(kProjectJsonFields), "number"},
        {"structure", schema["$defs"]["structure"], jsonFieldNames(kStructureJsonFields, {"elements", "keys"}), "name"},
        {"element", schema["$defs"]["element"], jsonFieldNames(kElementJsonFields), "name"},
        {"key", schema["$defs"]["key"], jsonFieldNames(kKeyJsonFields), "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both lists are sorted because the order of the fields is no part of the comparison.
        std::vector<std::string> inSchema, inDocument(c.fields.begin(), c.fields.end());
        for (const auto& [name, _] : c.object["properties"].items()) inSchema.push_back(name);
        std::sort(inSchema.begin(), inSchema.end());
        std::sort(inDocument.begin(), inDocument.end());
        EXPECT_EQ(inSchema, inDocument);
        // Matches the reader, which refuses a field it does not know.
        EXPECT_EQ(c.object["additionalProperties"], false);
        const auto& required = c.object["required"];
        EXPECT_NE(std::find(required.begin(), required.end(), c.required), required.end());
    }
}

TEST(DictionaryJson, RefusesWhatIsNotADictionaryDocument) {
    struct Case {
        const char* document;
        const char* error;
    };
    // An error gives the path to the faulty field, with list positions counted from 0: the second
    // structure without a name is structures[1].name.
    const Case cases[] = {
        {"{", "the document is not well-formed JSON"},
        {"[]", "the document: not an object"},
        {R"({"project": {"number": 1}})", "version: missing"},
        {R"({"version": 2, "project": {"number": 1}})", "version: not a version this program reads (1)"},
        {R"({"version": 1})", "project: missing"},
        {R"({"version": 1, "project": {"name": "x"}})", "project.number: missing"},
        {R"({"version": 1, "project": {"number": "1"}})", "project.number: not a number"},
        {R"({"version": 1, "project": {"number": 1}, "extra": 0})", "extra: not a field of this document"},
        {R"({"version": 1, "project": {"number": 1}, "structures": {}})", "structures: not a list"},
        {R"({"version": 1, "project": {"number": 1}, "structures": [{"name": "A"}, {"description": "x"}]})",
         "structures[1].name: missing"},
        {R"({"version": 1, "project": {"number": 1}, "structures": [{"name": "A", "active": 1}]})",
         "structures[0].active: not true or false"},
        {R"({"version": 1, "project": {"number": 1}, "structures": [{"name": "A", "elements": [{"name": "E", "length": "9"}]}]})",
         "structures[0].elements[0].length: not a number"},
        {R"({"version": 1, "project": {"number": 1}, "structures": [{"name": "A", "keys": [{"name": 5}]}]})",
         "structures[0].keys[0].name: not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        model::ProjectDictionary d;
        std::string error;
        EXPECT_FALSE(readDictionaryJson(c.document, d, error));
        EXPECT_EQ(error, c.error);
        // Nothing of a refused document may reach the caller, not even the parts read before the
        // fault, such as structure A ahead of the nameless second one.
        EXPECT_EQ(d, model::ProjectDictionary{});
    }
}

TEST(DictionaryJson, LeavesOutOptionalFieldsAsEmpty) {
    model::ProjectDictionary d;
    std::string error;
    ASSERT_TRUE(readDictionaryJson(R"({"version": 1, "project": {"number": 3},
        "structures": [{"name": "A", "elements": [{"name": "E"}], "keys": [{"name": "K"}]}]})", d, error))
        << error;
    // Built from default-constructed records with just the given fields set, so an omitted field
    // must come back as the model's own default.
    model::ProjectDictionary expected;
    expected.number = 3;
    model::DictionaryStructure& s = expected.structures.emplace_back();
    s.name = "A";
    s.elements.emplace_back().name = "E";
    s.keys.emplace_back().name = "K";
    EXPECT_EQ(d, expected);
}

}  // namespace
}  // namespace zeb::test

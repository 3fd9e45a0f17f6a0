// `zebdict ddl`: the tables a dictionary designs, written as SQL that SQLite and PostgreSQL run
// and that reads back as the same schema; what keeps a dictionary from being built; and the
// command as a user runs it.
#include <gtest/gtest.h>

#include "support/command_files.h"
#include "commands/ddl_render.h"
#include "model/project_schema.h"
#include "support/ddl_test_databases.h"
#include "commands/diff_schema.h"

namespace zeb::test {
namespace {

using model::DictionaryElement;
using model::DictionaryKey;
using model::DictionaryStructure;
using model::ProjectDictionary;
using model::SqlDialect;

// The DDL of a schema that the dialect can say whole.
std::string ddl(const model::Schema& schema, model::SqlDialect dialect) {
    // The notes tell what the dialect cannot express. One unexpected note fails the calling test
    // but still returns the SQL. The message is built only on failure, so front() is not called on
    // an empty list.
    std::vector<std::string> notes;
    const std::string sql = commands::renderDdl(schema, dialect, notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
    return sql;
}

// An element without a column argument gets column 0, which counts as unnumbered: the schema
// places it after the numbered ones.
model::DictionaryElement element(std::string name, std::string type, std::string format, double length, double column = 0) {
    model::DictionaryElement e;
    e.name = std::move(name);
    e.dataType = std::move(type);
    e.format = std::move(format);
    e.length = length;
    e.column = column;
    return e;
}

// Filled by position, so the order of the arguments must follow the fields of DictionaryKey. The
// element text may name several columns, as in "name, born DESC".
model::DictionaryKey key(std::string name, std::string element, std::string order, std::string type) {
    return {std::move(name), "", std::move(element), std::move(order), std::move(type), ""};
}

// Two tables (one with names that need quoting), a screen and a file, which are no tables.
model::ProjectDictionary designedDictionary() {
    model::ProjectDictionary d;
    d.number = 4;
    model::DictionaryStructure people{"People", "", "Table", true, "", {}, {}};
    // Listed out of order on purpose: born (3) comes before id (1), and salary and seen have no
    // number, so a schema that kept the stored order would fail the column test. The blank in "
    // Numeric" checks that types are read without their padding.
    people.elements = {element("born", "Date", "@d2", 0, 3), element("id", " Numeric", "@n11", 9, 1),
                       element("name", "Alphanumeric", "@s40", 40, 2), element("salary", "Currency", "", 9),
                       element("seen", "Date", "@d2 @t4", 0)};
    // These keys cover both places a direction can stand: born carries its own DESC inside an
    // ascending key, while seen takes Descending from the key's order field.
    people.keys = {key("People_pkey", "id", "Ascending", "Primary key"),
                   key("people_by_name", "name, born DESC", "Ascending", "Index"),
                   key("people_seen", "seen", "Descending", "Unique")};
    // " Table " with blanks around it must still count as a table, and the quotes in its name, in
    // a column and in the index force the renderer to double them. The key without a type becomes
    // a plain index.
    model::DictionaryStructure odd{"Odd \"quoted\" table", "", " Table ", true, "", {}, {}};
    odd.elements = {element("a \"b\" c", "Numeric", "@n6.2", 5), element("plain", "Alphanumeric", "", 0)};
    odd.keys = {key("odd \"index\"", "a \"b\" c DESC, plain", "Ascending", "")};
    model::DictionaryStructure screen{"Search", "", " Screen", true, "", {element("pattern", "Alphanumeric", "", 20)}, {}};
    model::DictionaryStructure file{"Export", "", " file", true, "", {element("line", "Alphanumeric", "", 80)}, {}};
    // The tests below rely on these positions: 0 is the oddly named table and 1 is People.
    // Inserting a structure before them, or reordering the elements and keys above, would make the
    // changes in the error cases hit the wrong item.
    d.structures = {odd, people, screen, file};
    return d;
}

TEST(DdlSchema, TakesTheTablesWithTheirColumnsInOrderAndTheirKeys) {
    // Only two of the four structures may come through: the screen and the file are dropped
    // without counting as errors.
    const model::DesignedSchema design = model::designSchema(designedDictionary(), {}, model::SqlDialect::Sqlite);
    ASSERT_TRUE(design.errors.empty()) << design.errors.front();
    ASSERT_EQ(design.schema.tables.size(), 2u);
    const model::SchemaTable& people = design.schema.tables[1];
    EXPECT_EQ(people.name, "People");
    std::vector<std::string> columns;
    for (const auto& c : people.columns) columns.push_back(c.name);
    // Numbered elements by their number, then the others by name.
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "name", "born", "salary", "seen"}));
    // The indexes keep the order of the keys. The definition text leaves out the key's name and
    // writes a direction only for descending columns, so these lines check kind, columns and
    // direction.
    ASSERT_EQ(people.indexes.size(), 3u);
    EXPECT_EQ(commands::indexDefinition(people.indexes[0]), "primary key (id)");
    EXPECT_EQ(commands::indexDefinition(people.indexes[1]), "index (name, born DESC)");
    EXPECT_EQ(commands::indexDefinition(people.indexes[2]), "unique index (seen DESC)");
}

TEST(DdlRender, QuotesEveryNameAndWritesThePrimaryKeyInTheTable) {
    const std::string sql = ddl(model::designSchema(designedDictionary(), {}, model::SqlDialect::Postgresql).schema, model::SqlDialect::Postgresql);
    // One search text spans the whole table and the index after it, so it also proves that the
    // index statement directly follows its table. The length 5 and the picture @n6.2 give
    // NUMERIC(5,2), and a text of length 0 gives TEXT.
    EXPECT_NE(sql.find("CREATE TABLE \"Odd \"\"quoted\"\" table\" (\n    \"a \"\"b\"\" c\" NUMERIC(5,2),\n"
                       "    \"plain\" TEXT\n);\n"
                       "CREATE INDEX \"odd \"\"index\"\"\" ON \"Odd \"\"quoted\"\" table\" (\"a \"\"b\"\" c\" DESC, \"plain\");\n"),
              std::string::npos)
        << sql;
    // The primary key is a named constraint after the last column, not a separate index statement.
    EXPECT_NE(sql.find("    \"seen\" TIMESTAMP,\n    CONSTRAINT \"People_pkey\" PRIMARY KEY (\"id\")\n);\n"), std::string::npos) << sql;
    EXPECT_NE(sql.find("CREATE UNIQUE INDEX \"people_seen\" ON \"People\" (\"seen\" DESC);"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("Search"), std::string::npos);
    EXPECT_EQ(sql.find("Export"), std::string::npos);
}

TEST(DdlRender, BuildsInSqliteWhatTheDictionaryDesigns) {
    TempDir dir;
    const model::DesignedSchema design = model::designSchema(designedDictionary(), {}, model::SqlDialect::Sqlite);
    // An empty answer from runSqlite means that every statement ran. The test must stop otherwise,
    // because the comparison below would then only report the consequences.
    ASSERT_EQ(runSqlite(dir / "built.db", ddl(design.schema, model::SqlDialect::Sqlite)), "");
    const model::Schema built = readSqlite(dir / "built.db");
    EXPECT_TRUE(built.notes.empty());
    // Each difference becomes a failure of its own, so one run shows them all; two equal schemas
    // leave the loop without a turn.
    for (const auto& d : commands::compareSchemas(design.schema, built)) ADD_FAILURE() << commands::differenceLine(d);
    ASSERT_EQ(built.tables.size(), 2u);
    // Column 3 is salary, after id, name and born. Its Currency type with length 9 and no picture
    // has to come back as nine digits with two decimals.
    EXPECT_EQ(built.tables[1].columns[3].type, model::ColumnType(model::ColumnKind::Decimal, 9, 2));
}

TEST(DdlRender, BuildsInPostgresqlWhatTheDictionaryDesigns) {
    PgSchema pg;
    // Without a server the test is skipped rather than failed, before any SQL is sent.
    if (!pg.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    const model::DesignedSchema design = model::designSchema(designedDictionary(), {}, model::SqlDialect::Postgresql);
    ASSERT_EQ(pg.inSchema(ddl(design.schema, model::SqlDialect::Postgresql)), "");
    const model::Schema built = pg.read();
    EXPECT_TRUE(built.notes.empty());
    ASSERT_EQ(built.tables.size(), 2u);
    for (const auto& d : commands::compareSchemas(design.schema, built)) ADD_FAILURE() << commands::differenceLine(d);
    // The constraint keeps the key's name.
    EXPECT_EQ(built.tables[1].indexes[0].name, "People_pkey");
}

// Each case spoils one thing in a fresh copy of the designed dictionary and expects an error that
// names it.
TEST(DdlSchema, TellsWhatKeepsTheDictionaryFromBeingBuilt) {
    struct Case {
        const char* what;
        std::function<void(model::ProjectDictionary&)> change;
        const char* error;
    };
    // Names meet regardless of case, across tables for indexes and within a table for elements:
    // renaming salary to "NAME" collides with "name". The index clash is told on People, the
    // second table, because the first already holds the name. The literal "se\x01" "en" is split
    // because the e after \x01 would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a key on a missing element", [](model::ProjectDictionary& d) { d.structures[1].keys[1].element = "name, nickname"; },
         "People: key \"people_by_name\" names \"nickname\", which is not an element of the structure"},
        {"a key without elements", [](model::ProjectDictionary& d) { d.structures[1].keys[1].element = " "; },
         "People: key \"people_by_name\" names no element"},
        {"two primary keys", [](model::ProjectDictionary& d) { d.structures[1].keys[2].type = "Primary"; },
         "People: it has more than one primary key"},
        {"one index name in two tables", [](model::ProjectDictionary& d) { d.structures[0].keys[0].name = "PEOPLE_SEEN"; },
         "People: key \"people_seen\": the name meets \"PEOPLE_SEEN\""},
        {"a table without elements", [](model::ProjectDictionary& d) { d.structures[0].elements.clear(), d.structures[0].keys.clear(); },
         "it has no elements"},
        {"two element names that differ in case", [](model::ProjectDictionary& d) { d.structures[1].elements[3].name = "NAME"; },
         "element \"NAME\": the name meets \"name\""},
        {"a control character", [](model::ProjectDictionary& d) { d.structures[1].elements[4].name = "se\x01" "en"; },
         "the name holds a control character"},
    };
    for (const Case& c : cases) {
        model::ProjectDictionary d = designedDictionary();
        c.change(d);
        const model::DesignedSchema design = model::designSchema(d, {}, model::SqlDialect::Sqlite);
        ASSERT_FALSE(design.errors.empty()) << c.what;
        // One change may cause several errors, so the expected text may be part of any of them.
        // Only the first error is printed when none matches.
        bool found = false;
        for (const std::string& e : design.errors) found = found || e.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << design.errors.front();
    }
}

TEST(DdlSchema, NotesAnUnknownDataTypeAndADescendingPrimaryKeyForPostgresql) {
    model::ProjectDictionary d = designedDictionary();
    // Element 1 is id and key 0 is its primary key, so both changes touch the same column. Neither
    // prevents the build: they yield notes, the type's first and the key's second, and no errors.
    d.structures[1].elements[1].dataType = "Picture";
    d.structures[1].keys[0].order = "Descending";
    const model::DesignedSchema design = model::designSchema(d, {}, model::SqlDialect::Postgresql);
    EXPECT_TRUE(design.errors.empty());
    ASSERT_EQ(design.schema.notes.size(), 2u);
    EXPECT_NE(design.schema.notes[0].find("\"Picture\""), std::string::npos);
    EXPECT_NE(design.schema.notes[1].find("ascending"), std::string::npos);
    // The descending order is dropped from the schema itself, not just mentioned in the note, so
    // the rendered key and a later comparison agree on ascending.
    EXPECT_FALSE(design.schema.tables[1].indexes[0].columns[0].descending);
}

class DdlCommand : public CommandFiles {};

TEST_F(DdlCommand, WritesTheProjectsTablesAsAUserRunsIt) {
    seedSmallDictionary();
    const CommandRun r = runProgram("ddl --project 1 --dialect sqlite");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("CREATE TABLE \"Kunden\""), std::string::npos) << r.out;
    // The literal is split after \x9F because the following E would otherwise be taken as a hex
    // digit of the escape.
    EXPECT_NE(r.out.find("\"STRA\xC3\x9F" "E\" VARCHAR(30)"), std::string::npos) << r.out;  // as UTF-8
    EXPECT_NE(r.out.find("\"PRICE\" NUMERIC(10,2)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Suche"), std::string::npos);
    EXPECT_EQ(r.out.find("Anlagen"), std::string::npos);
    // The program's output goes to SQLite unchanged, so anything but SQL on standard output would
    // break this step.
    ASSERT_EQ(runSqlite(dir / "out.db", r.out), "");
    const model::Schema built = readSqlite(dir / "out.db");
    ASSERT_EQ(built.tables.size(), 2u);
    EXPECT_EQ(built.tables[1].name, "Order Lines");
    ASSERT_EQ(built.tables[1].indexes.size(), 1u);
    // The definition writes names without quotes. There is no comma, so this is a single column
    // whose name holds a blank.
    EXPECT_EQ(commands::indexDefinition(built.tables[1].indexes[0]), "index (LINE NO DESC)");

    // The exit codes differ by cause: 1 for a project that does not exist, 2 for a dialect the
    // command does not know, and 0 for a project without tables, which leaves standard output
    // empty and explains itself on standard error.
    const CommandRun missing = runProgram("ddl --project 9 --dialect postgresql");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "zebdict ddl: project 9 does not exist\n");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(runProgram("ddl --project 1 --dialect oracle").status, 2);
    const CommandRun none = runProgram("ddl --project 3 --dialect sqlite");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("has no \"Table\" structures"), std::string::npos);
}

TEST_F(DdlCommand, RefusesADictionaryThatCannotBeBuiltAndSaysWhy) {
    seedSmallDictionary();
    // Added to an otherwise buildable dictionary, so this key is the only reason for the refusal.
    // Standard output must stay empty: a script piping it into a database gets no partial schema.
    seedKeys({{1, "Kunden", "ByNothing", "", "NOWHERE", "Ascending", "Index", ""}});
    const CommandRun r = runProgram("ddl --project 1 --dialect postgresql");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zebdict ddl: Kunden: key \"ByNothing\" names \"NOWHERE\", which is not an element of the structure\n");
}

}  // namespace
}  // namespace zeb::test

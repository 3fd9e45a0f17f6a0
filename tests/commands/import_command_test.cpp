// `zebdict import`: a live schema read into a project with the project held and one transaction
// per file (the structures last), so that a station working meanwhile is never overwritten and
// a stopped import is finished by running it again; existing structures left alone unless
// --replace; --dry-run says what the real run does; names that do not fit or that ddl could not
// write back refused, never cut or changed. The ddl of an imported project builds the schema it
// came from again.
#include <gtest/gtest.h>

#include "support/command_files.h"
#include "support/ddl_test_databases.h"
#include "runtime/text/printable.h"

namespace zeb::test {
namespace {

// Fixture for the import tests. Each starts with a source database shop.db, made from kShopSchema,
// and two projects without structures; the tests run the program on them and look at the stored
// records, through the helpers here, to see what it wrote.
class ImportCommand : public CommandFiles {
protected:
    // The base class is set up first, since the lines after it use its directory and its stored
    // files.
    void SetUp() override {
        CommandFiles::SetUp();
        ASSERT_EQ(runSqlite(dir / "shop.db", kShopSchema), "");
        seed({{1, "Shop"}, {2, "Other"}});
    }

    // Names from project 1 in the order elementsOf gives them, which is by name and not by column.
    // An unknown structure gives an empty list.
    std::vector<std::string> elementNames(std::string_view structure) {
        std::vector<std::string> out;
        for (const StoredElement& e : elementsOf(1, structure)) out.push_back(e.name);
        return out;
    }

    // Takes each key by value so that its id can be set to 0: record ids depend on what was
    // written before, and the expected keys below are written with 0.
    std::vector<StoredKey> keysOf(std::string_view structure) {
        std::vector<StoredKey> out;
        for (StoredKey k : keys())
            if (k.project == 1 && k.structure == structure) out.push_back((k.id = 0, k));
        return out;
    }

    // Holds structure `name` of project 1 through a station of the test's own, as an open
    // element or key form does.
    std::unique_ptr<StructureStation> holdStructure(const std::string& name) {
        // The hold lasts as long as the returned station, so the caller must keep it in a
        // variable; letting it go out of scope frees the structure for the import.
        auto s = openStation<StructureStation>(StructureLayout);
        // The key fields go into the record buffer first, because getByKey looks up the record
        // they name; hold then applies to the record just read.
        s->buf.PROJECT_NO = 1;
        setText(s->buf.STRUCTURE, name);
        EXPECT_EQ((*s)->getByKey(STR_STRUCTURE_KEY), Status::Ok);
        EXPECT_EQ((*s)->hold(0), Status::Ok);
        return s;
    }
};

TEST_F(ImportCommand, ReadsTablesColumnsAndKeysAndItsDdlBuildsTheSameSchema) {
    const CommandRun r = runProgram("import --project 1 shop.db");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // Tables are reported in the order of their names, and a count of one is written in the
    // singular.
    EXPECT_EQ(r.out,
              "added customers (7 elements, 3 keys)\n"
              "added order_lines (4 elements, 1 key)\n"
              "added orders (7 elements, 3 keys)\n"
              "added tags (2 elements, 1 key)\n");
    EXPECT_EQ(r.err, "");

    // Columns in their order, with their types as the dictionary keeps them.
    const std::vector<StoredElement> customers = elementsOf(1, "customers");
    ASSERT_EQ(customers.size(), 7u);
    // Elements are listed by name, so balance is at index 1 although it is the fifth column. The
    // position in the table survives in the column field, as it does for last_name: index 6,
    // column 2.
    const StoredElement& balance = customers[1];
    EXPECT_EQ(balance.name, "balance");
    EXPECT_EQ(balance.datatype, "Numeric");
    EXPECT_EQ(balance.format, "@n12.2");
    EXPECT_EQ(balance.length, 10);
    EXPECT_EQ(balance.column, 5);
    EXPECT_EQ(balance.fieldUsed, 1);
    EXPECT_EQ(customers[6].name, "last_name");
    EXPECT_EQ(customers[6].datatype, "Alphanumeric");
    EXPECT_EQ(customers[6].length, 40);
    EXPECT_EQ(customers[6].column, 2);

    // The composite key lists its columns; a column with a direction of its own says so.
    EXPECT_EQ(keysOf("customers"),
              (std::vector<StoredKey>{{1, "customers", "customers_email", "", "email", "Ascending", "Unique", "", 0},
                                      {1, "customers", "customers_name", "", "last_name, first_name DESC", "Ascending", "Index", "", 0},
                                      {1, "customers", "customers_pkey", "", "id", "Ascending", "Primary key", "", 0}}));
    EXPECT_EQ(keysOf("order_lines"),
              (std::vector<StoredKey>{{1, "order_lines", "order_lines_pkey", "", "order_no, line_no", "Ascending", "Primary key", "", 0}}));
    EXPECT_EQ(keysOf("orders")[2].name, "orders_placed");
    EXPECT_EQ(keysOf("orders")[2].element, "placed");
    // On a key of one column the direction goes into the order field and the element is the bare
    // column name, whereas in customers_name above DESC follows its column inside the list.
    EXPECT_EQ(keysOf("orders")[2].ascDesc, "Descending");
    EXPECT_EQ(keysOf("tags")[0].name, "tags_name_key");  // the UNIQUE constraint's index

    const std::vector<StoredStructure> stored = structures();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].category, "Table");
    EXPECT_EQ(stored[0].status, 1);

    // The round trip: the ddl output builds a second database, and one reader reads both.
    // Comparing the schemas as read, not the SQL text, leaves ddl free in how it words a
    // statement.
    const CommandRun ddl = runProgram("ddl --project 1 --dialect sqlite");
    ASSERT_EQ(ddl.status, 0) << ddl.err;
    ASSERT_EQ(runSqlite(dir / "again.db", ddl.out), "");
    EXPECT_EQ(readSqlite(dir / "again.db").tables, readSqlite(dir / "shop.db").tables) << ddl.out;
}

TEST_F(ImportCommand, ReadsAPostgresqlSchemaAndItsDdlBuildsItAgain) {
    // shop holds the source schema and again the one rebuilt from ddl; being separate schemas,
    // their equal table names do not clash.
    PgSchema shop, again;
    if (!shop.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    ASSERT_EQ(shop.inSchema(kShopSchema), "");
    // The connection string is in single quotes because the command line passes through a shell,
    // which would split it at a blank.
    const CommandRun r = runProgram("import --project 1 --schema " + shop.name() + " '" + shop.conninfo() + "'");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("added customers (7 elements, 3 keys)\n"), std::string::npos) << r.out;
    EXPECT_EQ(keysOf("customers")[1].element, "last_name, first_name DESC");
    EXPECT_EQ(elementsOf(1, "orders")[3].name, "placed");
    EXPECT_EQ(elementsOf(1, "orders")[3].format, "@d2 @t4");

    const CommandRun ddl = runProgram("ddl --project 1 --dialect postgresql");
    ASSERT_EQ(ddl.status, 0) << ddl.err;
    ASSERT_EQ(again.inSchema(ddl.out), "") << ddl.out;
    EXPECT_EQ(again.read().tables, shop.read().tables) << ddl.out;
    // And the SQLite schema of the same SQL is the same schema, but for the NOT NULL that
    // PostgreSQL gives the columns of a primary key.
    model::Schema sqlite = readSqlite(dir / "shop.db");
    // Key parts are matched to columns by name, so both columns of order_lines_pkey are marked. A
    // table without a primary key, such as tags, whose one key is a UNIQUE constraint's index,
    // gives null here and stays as it is.
    for (model::SchemaTable& t : sqlite.tables)
        if (const model::SchemaIndex* pk = model::primaryKey(t))
            for (const model::IndexColumn& part : pk->columns)
                for (model::SchemaColumn& c : t.columns)
                    if (c.name == part.name) c.notNull = true;
    EXPECT_EQ(sqlite.tables, shop.read().tables);
}

TEST_F(ImportCommand, LeavesExistingStructuresAloneUnlessReplacingAndWritesNothingInADryRun) {
    // A structure with the name of a table in shop.db but another category, element and key, so
    // that a replacement shows in each of them. The description and the narrative are there to be
    // kept.
    seedStructures({{1, "orders", "Made by hand", " Screen", 0, "Why it exists."}});
    seedElements({element(1, "orders", "old_column", "", "Alphanumeric", "", 8, "", 1, "", "")});
    seedKeys({{1, "orders", "old_key", "", "old_column", "Ascending", "", ""}});
    const std::vector<StoredStructure> before = structures();

    const CommandRun dry = runProgram("import --project 1 --dry-run shop.db");
    // Status 1 because orders would be left alone, although the other three tables could be added.
    // With --replace, below, nothing is left out and the status is 0.
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.out,
              "would add customers (7 elements, 3 keys)\n"
              "would add order_lines (4 elements, 1 key)\n"
              "would leave alone orders: it exists already (--replace replaces it)\n"
              "would add tags (2 elements, 1 key)\n");
    EXPECT_EQ(structures(), before);
    // The elements are looked at as well, since a dry run that wrote elements without their
    // structure would not show in structures().
    EXPECT_EQ(elementNames("customers"), std::vector<std::string>{});
    const CommandRun dryReplace = runProgram("import --project 1 --dry-run --replace shop.db");
    EXPECT_EQ(dryReplace.status, 0);
    EXPECT_NE(dryReplace.out.find("would replace orders (7 elements, 3 keys)\n"), std::string::npos);
    EXPECT_EQ(structures(), before);

    const CommandRun kept = runProgram("import --project 1 shop.db");
    // A table left alone makes the status 1 but does not hold up the others, which are written in
    // the same run.
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.out.find("left alone orders: it exists already (--replace replaces it)\n"), std::string::npos);
    EXPECT_NE(kept.out.find("added customers"), std::string::npos);
    EXPECT_EQ(elementNames("orders"), std::vector<std::string>{"old_column"});
    EXPECT_EQ(elementNames("customers").size(), 7u);

    // The other three tables exist by now from the run before, so this run replaces four
    // structures, not just orders.
    const CommandRun replaced = runProgram("import --project 1 --replace shop.db");
    EXPECT_EQ(replaced.status, 0) << replaced.out;
    EXPECT_NE(replaced.out.find("replaced orders (7 elements, 3 keys)\n"), std::string::npos);
    // The old element is gone: replacing puts the table's columns in place of the former elements
    // and does not merge the two.
    EXPECT_EQ(elementNames("orders"),
              (std::vector<std::string>{"customer_id", "note", "order_no", "placed", "qty", "total", "weight"}));
    EXPECT_EQ(keysOf("orders").size(), 3u);
    // The structure keeps what the analyst wrote about it and becomes a table.
    const std::vector<StoredStructure> after = structures();
    // Still four structures, so orders was updated where it was and not added a second time. It is
    // at index 2 by name, after order_lines.
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].name, "orders");
    EXPECT_EQ(after[2].description, "Made by hand");
    EXPECT_EQ(after[2].narrative, "Why it exists.");
    EXPECT_EQ(after[2].category, "Table");
    // Project 2 has none of these structures: the one that exists is project 1's.
    EXPECT_EQ(runProgram("import --project 2 --dry-run shop.db").status, 0);
}

TEST_F(ImportCommand, LeavesAStructureAnotherStationHoldsAloneAndSaysSo) {
    // Two of the four tables exist, and just one of them will be held, so a single run shows a
    // table added, one replaced and one left alone.
    seedStructures({{1, "orders", "", "Table", 1, ""}, {1, "tags", "", "Table", 1, ""}});
    seedElements({element(1, "orders", "old_column", "", "Alphanumeric", "", 8, "", 1, "", "")});
    {
        const auto held = holdStructure("orders");
        // With --wait 0 the import gives up on the held structure at once instead of waiting for a
        // station that will not let go during the run.
        const CommandRun r = runProgram("import --project 1 --replace --wait 0 shop.db");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out,
                  "added customers (7 elements, 3 keys)\n"
                  "added order_lines (4 elements, 1 key)\n"
                  "left alone orders: another station has its elements or keys open\n"
                  "replaced tags (2 elements, 1 key)\n");
        // The held structure keeps its old element, while tags, which nobody holds, is replaced in
        // the same run.
        EXPECT_EQ(elementNames("orders"), std::vector<std::string>{"old_column"});
        EXPECT_EQ(elementNames("tags"), (std::vector<std::string>{"Odd \"quoted\" name", "name"}));
    }
    // Once the station lets go, the structure is replaced.
    const CommandRun r = runProgram("import --project 1 --replace --wait 0 shop.db");
    // The three structures written by the first run are replaced once more, so nothing is left
    // alone and the status is 0.
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(elementNames("orders").size(), 7u);
}

TEST_F(ImportCommand, WritesNoStructureWhileAStationKeepsTheElementsTransactionAndARerunCompletesIt) {
    ASSERT_EQ(runSqlite(dir / "one.db", "CREATE TABLE t (a INTEGER, b TEXT); CREATE INDEX t_b ON t (b);"), "");
    auto elements = openStation<ElementStation>(ElementsLayout);
    // The open transaction on the elements file blocks the import's own transaction there,
    // although no record of table t exists yet.
    ASSERT_EQ((*elements)->beginTransaction(0), Status::Ok);
    const CommandRun r = runProgram("import --project 1 one.db");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "not written t: not added\n");
    EXPECT_EQ(r.err,
              "zebdict import: elements not written: another station is saving a transaction; try again; none of the 1 new "
              "structures was added; running the same import again completes it\n");
    // Structures are written last, so a failure at the elements leaves no structure behind that
    // would have no elements; the keys are checked for the same reason.
    EXPECT_TRUE(structureNames().empty());
    EXPECT_TRUE(keysOf("t").empty());
    // Ends the transaction but leaves the station open: what stood in the way was the transaction,
    // not the open file.
    ASSERT_EQ((*elements)->rollback(), Status::Ok);
    const CommandRun again = runProgram("import --project 1 one.db");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(elementNames("t"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(keysOf("t").size(), 1u);
}

TEST_F(ImportCommand, WaitsForNoStationThatHasTheProjectsStructuresOpen) {
    auto projects = station();
    (*projects)->set(PRO_PROJECT_KEY);
    // Reads the first project in key order, which is project 1, so that the hold falls on the
    // project the import needs.
    ASSERT_EQ((*projects)->next(), Status::Ok);
    ASSERT_EQ((*projects)->hold(0), Status::Ok);
    const CommandRun r = runProgram("import --project 1 --wait 0 shop.db");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "zebdict import: project 1 is being updated by another station (its structures are open); try again later\n");
    // Refused as a whole before any table is reported: the held project blocks the entire run,
    // unlike a held structure, which costs just that one table.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(structures().empty());
}

TEST_F(ImportCommand, RefusesNamesThatDoNotFitAndNeverCutsThem) {
    // One character more than the 40 that a name field holds. The column of 40 characters in table
    // wide is the other side of the limit and is accepted.
    const std::string long41(41, 'x');
    ASSERT_EQ(runSqlite(dir / "odd.db",
                        "CREATE TABLE " + long41 + " (a INTEGER);"
                        "CREATE TABLE kanji (\"\xE5\x90\x8D\" TEXT);"
                        "CREATE TABLE wide (\"" + std::string(40, 'c') + "\" TEXT, "
                        "  first_column_of_twenty_five INTEGER, second_column_of_twenty_five INTEGER, \"b,c\" TEXT,"
                        "  m MONEY, f CHAR(3), untyped);"
                        "CREATE INDEX wide_long ON wide (first_column_of_twenty_five, second_column_of_twenty_five);"
                        "CREATE INDEX wide_comma ON wide (\"b,c\");"
                        "CREATE INDEX wide_lower ON wide (lower(f));"
                        "CREATE INDEX wide_partial ON wide (f) WHERE f > 'a';"
                        "CREATE INDEX " + long41 + "_index ON wide (f);"
                        "CREATE INDEX wide_f ON wide (f DESC);"),
              "");
    const CommandRun r = runProgram("import --project 1 odd.db");
    EXPECT_EQ(r.status, 1);
    // Two tables are refused whole, but wide is kept with what fits: seven elements, with the
    // untyped column and "b,c" among them, and five of its six indexes, since wide_comma cannot be
    // written as a key.
    EXPECT_EQ(r.out,
              "left out: wide: column untyped has no declared type, which the dictionary cannot say; taken as TEXT\n"
              "refused \"kanji\": column \"\xE5\x90\x8D\": it holds characters that code page 437 lacks\n"
              "left out: wide: index \"wide_comma\": its column \"b,c\" cannot be listed in a key's element (a comma, an ASC, "
              "DESC or NULLS word, a parenthesis first, or surrounding blanks)\n"
              "refused \"" + long41 + "\": the table name: it is 41 characters long and the field holds 40\n"
              "added wide (7 elements, 5 keys)\n");
    const std::vector<StoredStructure> stored = structures();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "wide");
    // A column list longer than ELEMENT is kept whole in the comments, ELEMENT holding the parts
    // that fit; a name longer than its field is shortened with the real one in the comments.
    const std::vector<StoredKey> keys = keysOf("wide");
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].name, "wide_f");
    EXPECT_EQ(keys[1].name, "wide_long");
    // The two column names have 27 and 28 characters, 57 with the comma and the blank between
    // them. The first alone fits in ELEMENT, so it stands there and the full list follows the word
    // KEY in the comments.
    EXPECT_EQ(keys[1].element, "first_column_of_twenty_five");
    EXPECT_EQ(keys[1].comments, "KEY first_column_of_twenty_five, second_column_of_twenty_five");
    // An expression index and a partial one are kept as the documented form says.
    EXPECT_EQ(keys[2].name, "wide_lower");
    // An expression is told from a column by its opening parenthesis, which is why a column whose
    // name begins with one cannot be listed in an element.
    EXPECT_EQ(keys[2].element, "(lower(f))");
    EXPECT_EQ(keys[3].name, "wide_partial");
    EXPECT_EQ(keys[3].comments, "WHERE f > 'a'");
    EXPECT_EQ(keys[4].name.size(), 40u);
    // The start of the real name must survive the shortening; the last 9 of the 40 characters are
    // left open here. The full name follows the word NAME in the comments, so it is not lost.
    EXPECT_EQ(keys[4].name.substr(0, 31), long41.substr(0, 31));
    EXPECT_EQ(keys[4].comments, "NAME " + long41 + "_index");
    EXPECT_EQ(keysOf("wide")[0].name, "wide_f");
}

TEST_F(ImportCommand, TellsAMissingProjectAndAnUnusableSource) {
    const CommandRun noProject = runProgram("import --project 9 shop.db");
    // The two failures differ in status: 1 for a project that does not exist, 2 for a source that
    // cannot be used or is not given.
    EXPECT_EQ(noProject.status, 1);
    EXPECT_EQ(noProject.err, "zebdict import: project 9 does not exist\n");
    const CommandRun noFile = runProgram("import --project 1 nowhere.db");
    EXPECT_EQ(noFile.status, 2);
    EXPECT_EQ(noFile.err,
              "zebdict import: nowhere.db: neither an existing SQLite database file nor a PostgreSQL connection string "
              "(postgresql://... or key=value)\n");
    ASSERT_EQ(runSqlite(dir / "text.db", ""), "");
    // Opening with "w" empties the file and the text takes its place, so the source exists but is
    // no database. That is another case than nowhere.db, and it must fail with the file named in
    // the message.
    std::FILE* f = std::fopen((dir / "text.db").c_str(), "w");
    std::fputs("not a database at all, just some text that is long enough to be looked at", f);
    std::fclose(f);
    const CommandRun notDb = runProgram("import --project 1 text.db");
    EXPECT_EQ(notDb.status, 2);
    EXPECT_NE(notDb.err.find("zebdict import: text.db: "), std::string::npos) << notDb.err;
    EXPECT_EQ(runProgram("import --project 1").status, 2);
    EXPECT_TRUE(structures().empty());
}

// Tables whose names ddl could not write back, beside one it can: each refused with its reason,
// none changed; the dry run says exactly what the real run does.
TEST_F(ImportCommand, RefusesNamesDdlCannotWriteBackAndTheDryRunSaysTheSame) {
    // Each table name with the reason its refusal must give. The empty name and the single blank
    // share one reason: blank is tested ahead of trailing blanks.
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"", "the table name: it is blank"},
        {" ", "the table name: it is blank"},
        {"line\nbreak", "the table name: it holds a control character, which ddl cannot write back"},
        {"carriage\rreturn", "the table name: it holds a control character, which ddl cannot write back"},
        {"tab\there", "the table name: it holds a control character, which ddl cannot write back"},
        {"escape\x1b[31m", "the table name: it holds a control character, which ddl cannot write back"},
        {"bell\a", "the table name: it holds a control character, which ddl cannot write back"},
        {"trailing ", "the table name: it ends in blanks, which the dictionary does not keep"},
    };
    // The name kept is in order, but its column "b " is enough to refuse the table as a whole, so
    // this import writes no structure at all.
    std::string sql = "CREATE TABLE kept (a INTEGER, \"b \" TEXT);";
    // The names go between double quotes as they are; a name added to the list must not hold a
    // double quote itself, or the statement breaks.
    for (const auto& [name, why] : tables) sql += "CREATE TABLE \"" + name + "\" (a INTEGER);";
    ASSERT_EQ(runSqlite(dir / "names.db", sql), "");

    const CommandRun dry = runProgram("import --project 1 --dry-run names.db");
    const CommandRun real = runProgram("import --project 1 names.db");
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(real.status, 1);
    // The names are written out as the terminal would otherwise act on them.
    for (const auto& [name, why] : tables)
        EXPECT_NE(real.out.find("refused \"" + printable(name) + "\": " + why + "\n"), std::string::npos) << printable(name);
    EXPECT_NE(real.out.find("refused \"kept\": column \"b \": it ends in blanks, which the dictionary does not keep\n"),
              std::string::npos)
        << real.out;
    // The outputs can be equal to the letter because no table is written: a refusal reads the same
    // in both runs, while "added" and "would add" differ.
    EXPECT_EQ(dry.out, real.out);
    EXPECT_TRUE(structures().empty());
}

TEST_F(ImportCommand, RefusesATableThatMeetsAnotherButForCase) {
    // Needs PostgreSQL, where quoted names keep their case; SQLite takes Orders and orders for the
    // same table.
    PgSchema shop;
    if (!shop.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    ASSERT_EQ(shop.inSchema("CREATE TABLE \"Orders\" (a INTEGER); CREATE TABLE orders (a INTEGER);"
                            "CREATE TABLE cols (\"A\" INTEGER, a INTEGER);"),
              "");
    const std::string from = "--schema " + shop.name() + " '" + shop.conninfo() + "'";
    // The dry run must come first: the real one adds Orders, and a later dry run would find it
    // there already.
    const CommandRun dry = runProgram("import --project 1 --dry-run " + from);
    const CommandRun real = runProgram("import --project 1 " + from);
    EXPECT_EQ(real.status, 1);
    // Of two names that differ in case alone the first in the listing stays: Orders is added and
    // orders refused. Within cols the second column costs the whole table.
    EXPECT_EQ(real.out,
              "refused \"cols\": column \"a\": it meets another column but for case, which ddl cannot write back\n"
              "refused \"orders\": it meets the table \"Orders\" but for case, which ddl cannot write back\n"
              "added Orders (1 element, 0 keys)\n");
    // The one "added" line is reworded to what a dry run says, and the rest must match exactly.
    // The copy is needed because replace changes the string it is called on.
    EXPECT_EQ(dry.out, std::string(real.out).replace(real.out.find("added"), 5, "would add"));
    // A table that meets an existing structure but for case is left alone.
    const CommandRun again = runProgram("import --project 1 --replace " + from);
    EXPECT_NE(again.out.find("replaced Orders"), std::string::npos) << again.out;
}


// An import stopped by a signal at any moment leaves the project's structures as they were, or
// all of them written; SIGTERM is told with what was written; running it again completes it.
TEST_F(ImportCommand, AStoppedImportLeavesNothingHalfDoneAndARerunCompletesIt) {
    // Enough tables to keep the import busy while the signals below arrive; with a few, it would
    // end before the first of them.
    constexpr int kTables = 1500;
    // One transaction around all the statements, so that SQLite does not commit to disk for each
    // of the 3000.
    std::string sql = "BEGIN;";
    for (int n = 0; n < kTables; ++n) {
        const std::string t = "t" + std::to_string(n);
        // Three columns per table: the element count at the end of the test relies on this.
        sql += "CREATE TABLE " + t + " (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL DEFAULT 'x', qty INTEGER CHECK (qty > 0));"
               "CREATE INDEX " + t + "_name ON " + t + " (name);";
    }
    ASSERT_EQ(runSqlite(dir / "big.db", sql + "COMMIT;"), "");
    struct Stop {
        const char* signal;
        const char* after;  // seconds
    };
    // The times are spread so that the signal meets the import in different phases. SIGKILL cannot
    // be caught, so after it the program has no chance to clean up or to say anything.
    const std::vector<Stop> stops = {{"TERM", "0.05"}, {"TERM", "0.5"}, {"TERM", "1"}, {"TERM", "1.5"}, {"KILL", "0.5"}, {"KILL", "1"}};
    double project = 10;
    for (const Stop& stop : stops) {
        SCOPED_TRACE(std::string(stop.signal) + " after " + stop.after + " s");
        // A fresh project for each stop, from 11 on, so that one case does not find what another
        // wrote.
        seed({{++project, "Stopped"}});
        // The number is held as a double; without the cast to int, to_string would give
        // "11.000000".
        const std::string import = "import --project " + std::to_string(int(project)) + " big.db";
        // The shell starts the import in the background, signals it after the delay, and prints
        // its exit status with echo. That status must be read from the output, as run.status
        // belongs to the shell. The errors of kill are dropped because the import may have ended
        // already.
        const CommandRun run = runProgram(import + " >stopped-out.txt 2>stopped-err.txt & pid=$!; sleep " + stop.after +
                                          "; kill -" + stop.signal + " $pid 2>/dev/null; wait $pid 2>/dev/null; echo $?");
        const int status = std::atoi(run.out.c_str());
        const std::string err = readFile(dir / "stopped-err.txt");
        std::size_t written = 0;
        for (const StoredStructure& s : structures()) written += s.project == project;
        // Nothing between none and 1500 is allowed, because the structures go in as one
        // transaction.
        EXPECT_TRUE(written == 0 || written == kTables) << written << " structures";
        // A process ended by a signal gives 128 plus its number: 143 for SIGTERM (15), 137 for
        // SIGKILL (9). With 143 and no message the signal came before the import was ready to
        // report it.
        if (status == 143 && err.empty()) {
            EXPECT_EQ(written, 0u);  // stopped before it began
        } else if (status == 143) {
            EXPECT_NE(err.find("zebdict import: stopped by SIGTERM: "), std::string::npos) << err;
            EXPECT_NE(err.find("running the same import again completes it"), std::string::npos) << err;
        } else if (status != 137) {
            EXPECT_EQ(status, 0) << err;  // it ended before the signal
        }
        const CommandRun again = runProgram(import);
        // If the stopped run had written its structures, they exist now and are left alone, which
        // gives status 1. If it had not, this run adds them and ends with 0.
        EXPECT_EQ(again.status, written == kTables ? 1 : 0) << again.err;
        std::size_t elementCount = 0, complete = 0;
        for (const StoredStructure& s : structures()) complete += s.project == project;
        for (const StoredElement& e : elements()) elementCount += e.project == project;
        EXPECT_EQ(complete, std::size_t(kTables));
        // Exactly 3 times 1500, that is 4500: elements that a stopped run left without their
        // structures must not stand beside those of the second run.
        EXPECT_EQ(elementCount, std::size_t(3 * kTables));
    }
}

}  // namespace
}  // namespace zeb::test

// `zebdict import`: a live schema read into a project, written the way the forms write (the
// project and each structure held, one transaction per file and structure), so that a station
// working meanwhile is never overwritten; existing structures left alone unless --replace;
// --dry-run; names that do not fit refused, never cut. The ddl of an imported project builds
// the schema it came from again.
#include <gtest/gtest.h>

#include "support/command_files.h"
#include "support/ddl_test_databases.h"

namespace zeb::test {
namespace {

class ImportCommand : public CommandFiles {
protected:
    void SetUp() override {
        CommandFiles::SetUp();
        ASSERT_EQ(runSqlite(dir / "shop.db", kShopSchema), "");
        seed({{1, "Shop"}, {2, "Other"}});
    }

    std::vector<std::string> elementNames(std::string_view structure) {
        std::vector<std::string> out;
        for (const StoredElement& e : elementsOf(1, structure)) out.push_back(e.name);
        return out;
    }

    std::vector<StoredKey> keysOf(std::string_view structure) {
        std::vector<StoredKey> out;
        for (StoredKey k : keys())
            if (k.project == 1 && k.structure == structure) out.push_back((k.id = 0, k));
        return out;
    }

    // Holds structure `name` of project 1 through a station of the test's own, as an open
    // element or key form does.
    std::unique_ptr<StructureStation> holdStructure(const std::string& name) {
        auto s = openStation<StructureStation>(StructureLayout);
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
    EXPECT_EQ(r.out,
              "added customers (7 elements, 3 keys)\n"
              "added order_lines (4 elements, 1 key)\n"
              "added orders (7 elements, 3 keys)\n"
              "added tags (2 elements, 1 key)\n");
    EXPECT_EQ(r.err, "");

    // Columns in their order, with their types as the dictionary keeps them.
    const std::vector<StoredElement> customers = elementsOf(1, "customers");
    ASSERT_EQ(customers.size(), 7u);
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
    EXPECT_EQ(keysOf("orders")[2].ascDesc, "Descending");
    EXPECT_EQ(keysOf("tags")[0].name, "tags_name_key");  // the UNIQUE constraint's index

    const std::vector<StoredStructure> stored = structures();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].category, "Table");
    EXPECT_EQ(stored[0].status, 1);

    const CommandRun ddl = runProgram("ddl --project 1 --dialect sqlite");
    ASSERT_EQ(ddl.status, 0) << ddl.err;
    ASSERT_EQ(runSqlite(dir / "again.db", ddl.out), "");
    EXPECT_EQ(readSqlite(dir / "again.db").tables, readSqlite(dir / "shop.db").tables) << ddl.out;
}

TEST_F(ImportCommand, ReadsAPostgresqlSchemaAndItsDdlBuildsItAgain) {
    PgSchema shop, again;
    if (!shop.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    ASSERT_EQ(shop.inSchema(kShopSchema), "");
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
    // And the SQLite schema of the same SQL is the same schema.
    EXPECT_EQ(readSqlite(dir / "shop.db").tables, shop.read().tables);
}

TEST_F(ImportCommand, LeavesExistingStructuresAloneUnlessReplacingAndWritesNothingInADryRun) {
    seedStructures({{1, "orders", "Made by hand", " Screen", 0, "Why it exists."}});
    seedElements({element(1, "orders", "old_column", "", "Alphanumeric", "", 8, "", 1, "", "")});
    seedKeys({{1, "orders", "old_key", "", "old_column", "Ascending", "", ""}});
    const std::vector<StoredStructure> before = structures();

    const CommandRun dry = runProgram("import --project 1 --dry-run shop.db");
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.out,
              "would add customers (7 elements, 3 keys)\n"
              "would add order_lines (4 elements, 1 key)\n"
              "would leave alone orders: it exists already (--replace replaces it)\n"
              "would add tags (2 elements, 1 key)\n");
    EXPECT_EQ(structures(), before);
    EXPECT_EQ(elementNames("customers"), std::vector<std::string>{});
    const CommandRun dryReplace = runProgram("import --project 1 --dry-run --replace shop.db");
    EXPECT_EQ(dryReplace.status, 0);
    EXPECT_NE(dryReplace.out.find("would replace orders (7 elements, 3 keys)\n"), std::string::npos);
    EXPECT_EQ(structures(), before);

    const CommandRun kept = runProgram("import --project 1 shop.db");
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.out.find("left alone orders: it exists already (--replace replaces it)\n"), std::string::npos);
    EXPECT_NE(kept.out.find("added customers"), std::string::npos);
    EXPECT_EQ(elementNames("orders"), std::vector<std::string>{"old_column"});
    EXPECT_EQ(elementNames("customers").size(), 7u);

    const CommandRun replaced = runProgram("import --project 1 --replace shop.db");
    EXPECT_EQ(replaced.status, 0) << replaced.out;
    EXPECT_NE(replaced.out.find("replaced orders (7 elements, 3 keys)\n"), std::string::npos);
    EXPECT_EQ(elementNames("orders"),
              (std::vector<std::string>{"customer_id", "note", "order_no", "placed", "qty", "total", "weight"}));
    EXPECT_EQ(keysOf("orders").size(), 3u);
    // The structure keeps what the analyst wrote about it and becomes a table.
    const std::vector<StoredStructure> after = structures();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].name, "orders");
    EXPECT_EQ(after[2].description, "Made by hand");
    EXPECT_EQ(after[2].narrative, "Why it exists.");
    EXPECT_EQ(after[2].category, "Table");
    // Project 2 has none of these structures: the one that exists is project 1's.
    EXPECT_EQ(runProgram("import --project 2 --dry-run shop.db").status, 0);
}

TEST_F(ImportCommand, LeavesAStructureAnotherStationHoldsAloneAndSaysSo) {
    seedStructures({{1, "orders", "", "Table", 1, ""}, {1, "tags", "", "Table", 1, ""}});
    seedElements({element(1, "orders", "old_column", "", "Alphanumeric", "", 8, "", 1, "", "")});
    {
        const auto held = holdStructure("orders");
        const CommandRun r = runProgram("import --project 1 --replace --wait 0 shop.db");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out,
                  "added customers (7 elements, 3 keys)\n"
                  "added order_lines (4 elements, 1 key)\n"
                  "left alone orders: another station has its elements or keys open\n"
                  "replaced tags (2 elements, 1 key)\n");
        EXPECT_EQ(elementNames("orders"), std::vector<std::string>{"old_column"});
        EXPECT_EQ(elementNames("tags"), (std::vector<std::string>{"Odd \"quoted\" name", "name"}));
    }
    // Once the station lets go, the structure is replaced.
    const CommandRun r = runProgram("import --project 1 --replace --wait 0 shop.db");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(elementNames("orders").size(), 7u);
}

TEST_F(ImportCommand, TellsWhatWasNotWrittenWhenAStationKeepsTheElementsTransaction) {
    ASSERT_EQ(runSqlite(dir / "one.db", "CREATE TABLE t (a INTEGER, b TEXT); CREATE INDEX t_b ON t (b);"), "");
    auto elements = openStation<ElementStation>(ElementsLayout);
    ASSERT_EQ((*elements)->beginTransaction(0), Status::Ok);
    const CommandRun r = runProgram("import --project 1 one.db");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "failed t: structure added; elements not written: another station is saving a transaction; try again\n");
    EXPECT_EQ(structureNames(), (std::vector<std::pair<double, std::string>>{{1, "t"}}));
    EXPECT_TRUE(keysOf("t").empty());  // the keys wait for the elements
    ASSERT_EQ((*elements)->rollback(), Status::Ok);
    const CommandRun again = runProgram("import --project 1 --replace one.db");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(elementNames("t"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(keysOf("t").size(), 1u);
}

TEST_F(ImportCommand, WaitsForNoStationThatHasTheProjectsStructuresOpen) {
    auto projects = station();
    (*projects)->set(PRO_PROJECT_KEY);
    ASSERT_EQ((*projects)->next(), Status::Ok);
    ASSERT_EQ((*projects)->hold(0), Status::Ok);
    const CommandRun r = runProgram("import --project 1 --wait 0 shop.db");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "zebdict import: project 1 is being updated by another station (its structures are open); try again later\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(structures().empty());
}

TEST_F(ImportCommand, RefusesNamesThatDoNotFitAndNeverCutsThem) {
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
    EXPECT_EQ(r.out,
              "note: wide: index \"wide_lower\" is on an expression, which the dictionary cannot hold; left out\n"
              "note: wide: index \"wide_partial\" is partial, which the dictionary cannot hold; left out\n"
              "refused kanji: column \"\xE5\x90\x8D\": it holds characters that code page 437 lacks\n"
              "left out: wide: index \"wide_comma\": its column \"b,c\" cannot be listed in a key's element (a comma, an ASC, "
              "DESC or NULLS word, a parenthesis first, or surrounding blanks)\n"
              "refused " + long41 + ": the table name: it is 41 characters long and the field holds 40\n"
              "added wide (7 elements, 3 keys)\n");
    const std::vector<StoredStructure> stored = structures();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "wide");
    // A column list longer than ELEMENT is kept whole in the comments, ELEMENT holding the parts
    // that fit; a name longer than its field is shortened with the real one in the comments.
    const std::vector<StoredKey> keys = keysOf("wide");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].name, "wide_f");
    EXPECT_EQ(keys[1].name, "wide_long");
    EXPECT_EQ(keys[1].element, "first_column_of_twenty_five");
    EXPECT_EQ(keys[1].comments, "KEY first_column_of_twenty_five, second_column_of_twenty_five");
    EXPECT_EQ(keys[2].name.size(), 40u);
    EXPECT_EQ(keys[2].name.substr(0, 31), long41.substr(0, 31));
    EXPECT_EQ(keys[2].comments, "NAME " + long41 + "_index");
    EXPECT_EQ(keysOf("wide")[0].name, "wide_f");
}

TEST_F(ImportCommand, TellsAMissingProjectAndAnUnusableSource) {
    const CommandRun noProject = runProgram("import --project 9 shop.db");
    EXPECT_EQ(noProject.status, 1);
    EXPECT_EQ(noProject.err, "zebdict import: project 9 does not exist\n");
    const CommandRun noFile = runProgram("import --project 1 nowhere.db");
    EXPECT_EQ(noFile.status, 2);
    EXPECT_EQ(noFile.err,
              "zebdict import: nowhere.db: neither an existing SQLite database file nor a PostgreSQL connection string "
              "(postgresql://... or key=value)\n");
    ASSERT_EQ(runSqlite(dir / "text.db", ""), "");
    std::FILE* f = std::fopen((dir / "text.db").c_str(), "w");
    std::fputs("not a database at all, just some text that is long enough to be looked at", f);
    std::fclose(f);
    const CommandRun notDb = runProgram("import --project 1 text.db");
    EXPECT_EQ(notDb.status, 2);
    EXPECT_NE(notDb.err.find("zebdict import: text.db: "), std::string::npos) << notDb.err;
    EXPECT_EQ(runProgram("import --project 1").status, 2);
    EXPECT_TRUE(structures().empty());
}

}  // namespace
}  // namespace zeb::test

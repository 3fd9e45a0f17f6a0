// `zebdict diff`: the dictionary as the design, the database as what was built. An imported
// schema shows no difference; a change on either side is named, as text and as JSON, with exit
// status 1; usage and file errors are status 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/command_files.h"
#include "support/ddl_test_databases.h"
#include "commands/diff_schema.h"

namespace zeb::test {
namespace {

// Every test starts with project 1 and no structures in it; they come from an import or from
// further seeding.
class DiffCommand : public CommandFiles {
protected:
    void SetUp() override {
        CommandFiles::SetUp();
        seed({{1, "Shop"}});
    }
};

model::SchemaColumn column(std::string name, model::ColumnType type) {
    model::SchemaColumn c;
    c.name = std::move(name);
    c.type = std::move(type);
    return c;
}

model::SchemaIndex index(std::string name, model::IndexKind kind, std::vector<model::IndexColumn> columns) {
    model::SchemaIndex i;
    i.name = std::move(name);
    i.kind = kind;
    i.columns = std::move(columns);
    return i;
}

// Wraps a single table, since compareSchemas works on whole schemas.
model::Schema schemaOf(model::SchemaTable table) {
    model::Schema s;
    s.tables.push_back(std::move(table));
    return s;
}

TEST(DiffSchema, MatchesThePrimaryKeyByKindAndOtherIndexesByName) {
    using commands::SchemaDifference;
    model::SchemaTable designed;
    designed.name = "t";
    designed.columns = {column("a", {model::ColumnKind::Integer}), column("b", {model::ColumnKind::Text, 10})};
    designed.indexes = {index("t_pk", model::IndexKind::Primary, {{"a", false}}), index("t_b", model::IndexKind::Plain, {{"b", false}})};
    // built starts as a copy, so what is changed on it below is all that can differ.
    model::SchemaTable built = designed;
    // The name of a primary key does not count: t_pk and something_else are the same key as long
    // as the columns agree.
    built.indexes[0].name = "something_else";
    EXPECT_TRUE(commands::compareSchemas(schemaOf(designed), schemaOf(built)).empty());
    // t_b keeps its name, so its new kind is reported as one changed index and not as one missing
    // and one extra. The list puts the column before the index, and each entry gives the
    // dictionary's side before the database's.
    built.indexes[1].kind = model::IndexKind::Unique;
    built.columns[1].type.length = 12;
    EXPECT_EQ(commands::compareSchemas(schemaOf(designed), schemaOf(built)),
              (std::vector<SchemaDifference>{
                  {SchemaDifference::Kind::ColumnType, "t", "b", "VARCHAR(10)", "VARCHAR(12)"},
                  {SchemaDifference::Kind::ChangedIndex, "t", "t_b", "index (b)", "unique index (b)"}}));
}

TEST_F(DiffCommand, FindsNothingAfterAnImportAndNamesEveryChangeAfterwards) {
    // runSqlite returns the error text, so an empty string means that the statements ran.
    ASSERT_EQ(runSqlite(dir / "shop.db", kShopSchema), "");
    ASSERT_EQ(runProgram("import --project 1 shop.db").status, 0);
    const CommandRun same = runProgram("diff --project 1 shop.db");
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "");
    const CommandRun sameJson = runProgram("diff --project 1 --format json shop.db");
    EXPECT_EQ(sameJson.status, 0);
    // Both sides are parsed, so spacing and the order of the members do not matter.
    EXPECT_EQ(nlohmann::json::parse(sameJson.out), nlohmann::json::parse(R"({"equal": true, "differences": []})"));

    // The database changes...
    ASSERT_EQ(runSqlite(dir / "shop.db",
                        "ALTER TABLE customers ADD COLUMN phone TEXT;"
                        "DROP INDEX orders_placed; CREATE INDEX orders_placed ON orders (placed);"
                        "DROP INDEX customers_email; CREATE TABLE notes (id INTEGER);"),
              "");
    // ...and so does the design.
    seedStructures({{1, "planned", "", "Table", 1, ""}});
    // Two Numeric elements of length 4 come out differently: discount with @n6.2 is NUMERIC(4,2),
    // weight without it is SMALLINT.
    seedElements({element(1, "planned", "id", "", "Numeric", "", 9, "", 1, "", ""),
                  element(1, "order_lines", "discount", "", "Numeric", "@n6.2", 4, "", 5, "", ""),
                  element(1, "tags", "weight", "", "Numeric", "", 4, "", 3, "", "")});
    // The key lies on the element that was just added, so tags gets two entries, one for the
    // column and one for the index.
    seedKeys({{1, "tags", "tags_weight", "", "weight", "Descending", "", ""}});

    const CommandRun changed = runProgram("diff --project 1 shop.db");
    EXPECT_EQ(changed.status, 1) << changed.err;
    // Tables of the dictionary come first in name order, each with its columns before its indexes;
    // tables found only in the database follow, which is why notes stands after tags. A table
    // missing as a whole gets one line, so the column id of planned is not listed.
    EXPECT_EQ(changed.out,
              "table customers: column phone (TEXT) is not in the dictionary\n"
              "table customers: customers_email, unique index (email), is not in the database\n"
              "table order_lines: column discount (NUMERIC(4,2)) is not in the database\n"
              "table orders: orders_placed: index (placed DESC) in the dictionary, index (placed) in the database\n"
              "table planned: in the dictionary, not in the database\n"
              "table tags: column weight (SMALLINT) is not in the database\n"
              "table tags: tags_weight, index (weight DESC), is not in the database\n"
              "table notes: in the database, not in the dictionary\n");
    const CommandRun json = runProgram("diff --project 1 --format json shop.db");
    EXPECT_EQ(json.status, 1);
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["equal"], false);
    // Stops the test on a wrong count, because entries 3 and 7 are read below and operator[] on a
    // const array does not check its index. The entries have the order of the text lines.
    ASSERT_EQ(parsed["differences"].size(), 8u);
    const nlohmann::json changedIndex = {{"kind", "changed_index"}, {"table", "orders"}, {"name", "orders_placed"},
                                         {"dictionary", "index (placed DESC)"}, {"database", "index (placed)"}};
    EXPECT_EQ(parsed["differences"][3], changedIndex);
    // A difference about a whole table has no "name" member, and the side that lacks the table is
    // null. The comparison is exact, so an additional member would fail it.
    const nlohmann::json extraTable = {{"kind", "extra_table"}, {"table", "notes"}, {"dictionary", nullptr}, {"database", "table"}};
    EXPECT_EQ(parsed["differences"][7], extraTable);
}

TEST_F(DiffCommand, ComparesWithAPostgresqlSchema) {
    PgSchema pg;
    if (!pg.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    ASSERT_EQ(pg.inSchema(kShopSchema), "");
    // The leading space lets the text be appended to both commands; the quotes keep the connection
    // string, which may contain spaces, one argument.
    const std::string from = " --schema " + pg.name() + " '" + pg.conninfo() + "'";
    ASSERT_EQ(runProgram("import --project 1" + from).status, 0);
    const CommandRun same = runProgram("diff --project 1" + from);
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "");
    // The new primary key has the same two columns in reverse. Their order is part of the key, so
    // this has to show as a change.
    ASSERT_EQ(pg.inSchema("ALTER TABLE orders ALTER COLUMN qty TYPE INTEGER; "
                          "ALTER TABLE order_lines DROP CONSTRAINT order_lines_pkey; "
                          "ALTER TABLE order_lines ADD PRIMARY KEY (line_no, order_no)"),
              "");
    const CommandRun changed = runProgram("diff --project 1" + from);
    EXPECT_EQ(changed.status, 1);
    // order_lines is listed before orders, by name, although orders was altered first.
    EXPECT_EQ(changed.out,
              "table order_lines: primary key: primary key (order_no, line_no) in the dictionary, "
              "primary key (line_no, order_no) in the database\n"
              "table orders: column qty: SMALLINT in the dictionary, INTEGER in the database\n");
}

// Status 1 is taken by "differences found", so a project that does not exist must give 2 here,
// unlike in export, where it gives 1.
TEST_F(DiffCommand, TellsUsageAndFileErrorsWithStatusTwo) {
    ASSERT_EQ(runSqlite(dir / "shop.db", kShopSchema), "");
    const CommandRun noFile = runProgram("diff --project 1 nowhere.db");
    EXPECT_EQ(noFile.status, 2);
    EXPECT_NE(noFile.err.find("zebdict diff: nowhere.db: neither an existing SQLite database file"), std::string::npos);
    const CommandRun noProject = runProgram("diff --project 7 shop.db");
    EXPECT_EQ(noProject.status, 2);
    EXPECT_EQ(noProject.err, "zebdict diff: project 7 does not exist\n");
    EXPECT_EQ(runProgram("diff --project 1 --format xml shop.db").status, 2);
    // A host that begins with a slash is a socket directory to libpq. This one does not exist, so
    // the connection fails without any server, and the argument is treated as a connection string
    // and not as a file name.
    const CommandRun unreachable = runProgram("diff --project 1 'host=/nonexistent-zebdict-socket-dir port=1 connect_timeout=1'");
    EXPECT_EQ(unreachable.status, 2);
    EXPECT_NE(unreachable.err.find("zebdict diff: cannot connect to the PostgreSQL server: "), std::string::npos) << unreachable.err;
}

}  // namespace
}  // namespace zeb::test

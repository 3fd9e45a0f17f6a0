// The exports read by the parsers of their formats' own projects: DBML by @dbml/core, and the
// SQL that dbml2sql makes of it built on the PostgreSQL test server; Mermaid by mermaid.parse;
// the JSON document validated against the published JSON Schema. Skipped where node is missing.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "commands/ddl_schema.h"
#include "commands/ddl_test_databases.h"
#include "commands/export_formats.h"
#include "commands/json_dictionary.h"
#include "commands/outside_parsers.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

using namespace commands;

DictionaryElement element(std::string name, std::string dataType, double length, double column,
                          std::string format = "", std::string description = "") {
    DictionaryElement e;
    e.name = std::move(name);
    e.dataType = std::move(dataType);
    e.length = length;
    e.column = column;
    e.format = std::move(format);
    e.description = std::move(description);
    return e;
}

DictionaryKey key(std::string name, std::string columns, std::string type, std::string order = "Ascending",
                  std::string description = "") {
    DictionaryKey k;
    k.name = std::move(name);
    k.element = std::move(columns);
    k.type = std::move(type);
    k.order = std::move(order);
    k.description = std::move(description);
    return k;
}

// Names with blanks, quotes, a backslash and letters beyond ASCII; every type the mapping
// writes; primary keys on one and on two columns, unique and plain keys on one and several
// columns, a descending column; a screen the diagrams leave out.
ProjectDictionary richDictionary() {
    ProjectDictionary d;
    d.number = 4;
    d.name = "Bestellungen \"Nord\" \\ Süd";
    DictionaryStructure& customers = d.structures.emplace_back();
    customers.name = "Kunden";
    customers.category = "Table";
    customers.description = "Who buys, 'quoted'";
    customers.narrative = "First line.\nSecond \\ line.";
    customers.elements = {
        element("CUST_NO", " Numeric", 9, 1, "@n11", "Customer number"),
        element("Name \\ \"Back\"", " Alphanumeric", 40, 2, "@s40", "It's a name \\ with a backslash"),
        element("Straße", " Alphanumeric", 0, 3),
        element("BALANCE", " Numeric", 10, 4, "@n12.2"),
        element("JOINED", " Date", 0, 5, "@d2 @t4"),
        element("RATIO", " Numeric", 7, 6, "@e15.7"),
        element("SCORE", " Numeric", 15, 7, "@e24.15"),
        element("ACTIVE", " Numeric", 1, 8),
        element("STARTS", " Time", 0, 9),
        element("FEE", " Currency", 8, 10),
        element("BORN", " Date", 0, 11, "@d2"),
    };
    customers.keys = {
        key("Kunden_pkey", "CUST_NO", "Primary key"),
        key("Kunden_strasse", "Straße", "Unique", "Ascending", "one street each"),
        key("Kunden_name_joined", "Name \\ \"Back\", JOINED DESC", "Index"),
        key("Kunden_balance_ratio", "BALANCE, RATIO", "Unique"),
        key("Kunden_score", "SCORE", "Index", "Descending"),
    };
    DictionaryStructure& lines = d.structures.emplace_back();
    lines.name = "Order Lines";
    lines.category = "Table";
    lines.elements = {element("ORDER_NO", " Numeric", 18, 1), element("LINE NO", " Numeric", 4, 2),
                      element("PRICE", " Currency", 0, 3)};
    lines.keys = {key("Order_Lines_pkey", "ORDER_NO, LINE NO", "Primary key")};
    DictionaryStructure& screen = d.structures.emplace_back();
    screen.name = "Suche";
    screen.category = " Screen";
    screen.elements = {element("PATTERN", " Alphanumeric", 20, 1)};
    return d;
}

class ExportParsers : public ::testing::Test {
protected:
    void SetUp() override { ZEB_SKIP_WITHOUT_OUTSIDE_PARSERS(); }
    OutsideParsers parsers;
};

TEST_F(ExportParsers, DbmlReadsBackAsTheTablesDdlDesigns) {
    const ProjectDictionary d = richDictionary();
    const ToolRun parsed = parsers.check("dbml", exportDbml(d));
    ASSERT_EQ(parsed.status, 0) << parsed.err << exportDbml(d);
    const nlohmann::json model = nlohmann::json::parse(parsed.out);
    const DesignedSchema design = designSchema(d, SqlDialect::Postgresql);
    ASSERT_EQ(model["tables"].size(), 2u) << parsed.out;

    for (const nlohmann::json& table : model["tables"]) {
        const std::string name = table["name"];
        SCOPED_TRACE(name);
        const auto designed = std::ranges::find(design.schema.tables, name, &SchemaTable::name);
        ASSERT_NE(designed, design.schema.tables.end());
        // Names exactly as stored (a backslash once, quotes kept), types as ddl writes them,
        // columns in column order.
        ASSERT_EQ(table["fields"].size(), designed->columns.size());
        for (std::size_t i = 0; i < designed->columns.size(); ++i) {
            EXPECT_EQ(table["fields"][i]["name"], designed->columns[i].name);
            EXPECT_EQ(table["fields"][i]["type"], lower(sqlTypeText(designed->columns[i].type, SqlDialect::Postgresql)));
        }
    }
    const nlohmann::json& customers = model["tables"][0];
    EXPECT_EQ(customers["note"], "Who buys, 'quoted' - First line. Second \\ line.");
    EXPECT_EQ(customers["fields"][0]["pk"], true);
    EXPECT_EQ(customers["fields"][1]["note"], "It's a name \\ with a backslash");
    EXPECT_EQ(customers["fields"][2]["unique"], true);
    std::set<std::string> indexes;
    for (const nlohmann::json& i : customers["indexes"])
        indexes.insert(i["name"].get<std::string>() + (i["unique"] ? " unique " : " ") + i["columns"].dump());
    EXPECT_EQ(indexes, (std::set<std::string>{
                           R"(Kunden_balance_ratio unique ["column:BALANCE","column:RATIO"])",
                           R"(Kunden_name_joined ["column:Name \\ \"Back\"","column:JOINED"])",
                           R"(Kunden_score ["column:SCORE"])",
                       }));
    const nlohmann::json& orderLines = model["tables"][1];
    ASSERT_EQ(orderLines["indexes"].size(), 1u);
    EXPECT_EQ(orderLines["indexes"][0]["pk"], true);
    EXPECT_EQ(orderLines["indexes"][0]["columns"], nlohmann::json::parse(R"(["column:ORDER_NO", "column:LINE NO"])"));
}

// The table's columns with their types, its primary key's columns and its other indexes as
// kind and columns (dbml2sql names a unique column's constraint as PostgreSQL does).
std::string shape(const SchemaTable& t) {
    std::string out = t.name + ":";
    for (const SchemaColumn& c : t.columns) out += " " + c.name + " " + describe(c.type) + ",";
    std::multiset<std::string> indexes;
    for (const SchemaIndex& i : t.indexes) {
        std::string one = indexKindText(i.kind);
        for (const IndexColumn& c : i.columns) one += " " + c.name;
        indexes.insert(one);
    }
    for (const std::string& i : indexes) out += " [" + i + "]";
    return out;
}

TEST_F(ExportParsers, Dbml2sqlMakesSqlThatPostgresqlBuildsAsDesigned) {
    PgSchema pg;
    if (!pg.available()) GTEST_SKIP() << "ZEB_TEST_PG is not set";
    // dbml2sql writes a double quote inside a name as it is, which no database takes.
    ProjectDictionary d = richDictionary();
    for (DictionaryElement& e : d.structures[0].elements)
        if (e.name == "Name \\ \"Back\"") e.name = "Name \\ Back";
    for (DictionaryKey& k : d.structures[0].keys)
        if (k.name == "Kunden_name_joined") k.element = "Name \\ Back, JOINED DESC";
    const ToolRun sql = parsers.check("node_modules/.bin/dbml2sql", exportDbml(d), "--postgres");
    ASSERT_EQ(sql.status, 0) << sql.err;
    ASSERT_EQ(pg.inSchema(sql.out), "") << sql.out;

    const Schema built = pg.read();
    const DesignedSchema design = designSchema(d, SqlDialect::Postgresql);
    ASSERT_EQ(built.tables.size(), design.schema.tables.size()) << sql.out;
    for (std::size_t i = 0; i < built.tables.size(); ++i) EXPECT_EQ(shape(built.tables[i]), shape(design.schema.tables[i]));
}

TEST_F(ExportParsers, MermaidParsesTheDiagram) {
    const std::string diagram = exportMermaid(richDictionary());
    const ToolRun parsed = parsers.check("mermaid", diagram);
    EXPECT_EQ(parsed.status, 0) << parsed.err << diagram;
    // A diagram the parser refuses is told as refused: the check can fail.
    const ToolRun broken = parsers.check("mermaid", diagram + "    Kunden ||--o{ : \n");
    EXPECT_EQ(broken.status, 1) << broken.err;
}

TEST_F(ExportParsers, JsonFollowsItsPublishedSchema) {
    const std::string schema = (std::filesystem::path(ZEB_SOURCE_DIR) / "schema/project-dictionary.schema.json").string();
    const std::string document = exportJson(richDictionary());
    const ToolRun valid = parsers.check("json-schema", document, "'" + schema + "'");
    EXPECT_EQ(valid.status, 0) << valid.err;
    // A field the schema does not have is refused by it.
    nlohmann::ordered_json changed = nlohmann::ordered_json::parse(document);
    changed["structures"][0]["elements"][0]["colour"] = "red";
    const ToolRun refused = parsers.check("json-schema", changed.dump(), "'" + schema + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("colour"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace zeb::test

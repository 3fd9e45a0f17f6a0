// The exports read by the parsers of their formats' own projects: DBML by @dbml/core, and the
// SQL that dbml2sql makes of it built on the PostgreSQL test server; Mermaid by mermaid.parse;
// the JSON document validated against the published JSON Schema. Skipped where node is missing.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "support/ddl_test_databases.h"
#include "commands/export_formats.h"
#include "commands/json_dictionary.h"
#include "support/outside_parsers.h"
#include "support/rich_dictionary.h"
#include "runtime/text/strings.h"

namespace zeb::test {
namespace {

using namespace commands;
using namespace model;
using namespace rich;


class ExportParsers : public ::testing::Test {
protected:
    void SetUp() override { ZEB_SKIP_WITHOUT_OUTSIDE_PARSERS(); }
    OutsideParsers parsers;
};

TEST_F(ExportParsers, DbmlReadsBackAsTheTablesDdlDesigns) {
    const ProjectDictionary d = richDictionary();
    const ToolRun parsed = parsers.check("dbml", exportDbml(projectExport(d, kLibrary)));
    ASSERT_EQ(parsed.status, 0) << parsed.err << exportDbml(projectExport(d, kLibrary));
    const nlohmann::ordered_json model = nlohmann::ordered_json::parse(parsed.out);
    const model::DesignedSchema design = model::designSchema(d, kLibrary, model::SqlDialect::Postgresql);
    ASSERT_EQ(model["tables"].size(), 2u) << parsed.out;

    for (const nlohmann::ordered_json& table : model["tables"]) {
        const std::string name = table["name"];
        SCOPED_TRACE(name);
        const auto designed = std::ranges::find(design.schema.tables, name, &SchemaTable::name);
        ASSERT_NE(designed, design.schema.tables.end());
        // Names exactly as stored (a backslash once, quotes kept), types as ddl writes them,
        // columns in column order.
        ASSERT_EQ(table["fields"].size(), designed->columns.size());
        for (std::size_t i = 0; i < designed->columns.size(); ++i) {
            EXPECT_EQ(table["fields"][i]["name"], designed->columns[i].name);
            const SchemaColumn& c = designed->columns[i];
            EXPECT_EQ(table["fields"][i]["type"], c.typeName.empty() ? lower(sqlTypeText(c.type, SqlDialect::Postgresql)) : c.typeName);
            EXPECT_EQ(table["fields"][i]["notNull"], c.notNull) << c.name;
            EXPECT_EQ(table["fields"][i]["default"] != "", c.defaultValue.has_value()) << c.name;
        }
    }
    const nlohmann::ordered_json& customers = model["tables"][0];
    EXPECT_EQ(customers["note"],
              "Who buys, 'quoted' - First line. Second \\ line. CONSTRAINT fee_below_balance CHECK (\"FEE\" <= \"BALANCE\")");
    EXPECT_EQ(customers["fields"][0]["pk"], true);
    EXPECT_EQ(customers["fields"][1]["note"], "It's a name \\ with a backslash");
    EXPECT_EQ(customers["fields"][2]["unique"], true);
    EXPECT_EQ(customers["fields"][2]["default"], "string:unbekannt");
    EXPECT_EQ(customers["fields"][3]["default"], "number:0");
    EXPECT_EQ(customers["fields"][4]["default"], "expression:now()");
    EXPECT_EQ(customers["fields"][11]["default"], "string:ok");
    // Each foreign key a Ref: many to one, its actions, the referenced key when the dictionary
    // leaves it to the primary key.
    std::set<std::string> refs;
    for (const nlohmann::ordered_json& r : model["refs"]) refs.insert(r.dump());
    EXPECT_EQ(refs, (std::set<std::string>{
                        R"({"name":"Kunden_referrer","endpoints":[{"table":"Kunden","fields":["REFERRER"],"relation":"*"},)"
                        R"({"table":"Kunden","fields":["CUST_NO"],"relation":"1"}],"onDelete":"set null","onUpdate":""})",
                        R"({"name":"Order_Lines_customer","endpoints":[{"table":"Order Lines","fields":["CUSTOMER"],"relation":"*"},)"
                        R"({"table":"Kunden","fields":["CUST_NO"],"relation":"1"}],"onDelete":"cascade","onUpdate":"restrict"})",
                        R"({"name":"Order_Lines_original","endpoints":[{"table":"Order Lines","fields":["ORIGINAL_ORDER","ORIGINAL_LINE"],"relation":"*"},)"
                        R"({"table":"Order Lines","fields":["ORDER_NO","LINE NO"],"relation":"1"}],"onDelete":"","onUpdate":""})",
                    }));
    std::set<std::string> indexes;
    for (const nlohmann::ordered_json& i : customers["indexes"])
        indexes.insert(i["name"].get<std::string>() + (i["unique"] ? " unique " : " ") + i["columns"].dump());
    EXPECT_EQ(indexes, (std::set<std::string>{
                           R"(Kunden_balance_ratio unique ["column:BALANCE","column:RATIO"])",
                           R"(Kunden_name_joined ["column:Name \\ \"Back\"","column:JOINED"])",
                           R"(Kunden_score ["column:SCORE"])",
                       }));
    const nlohmann::ordered_json& orderLines = model["tables"][1];
    ASSERT_EQ(orderLines["indexes"].size(), 1u);
    EXPECT_EQ(orderLines["indexes"][0]["pk"], true);
    EXPECT_EQ(orderLines["indexes"][0]["columns"], nlohmann::ordered_json::parse(R"(["column:ORDER_NO", "column:LINE NO"])"));
}

// The table's columns with their types (a type of the schema's own by its name) and its
// indexes as kind and columns (dbml2sql names a unique column's constraint as PostgreSQL does).
std::string shape(const SchemaTable& t) {
    std::string out = t.name + ":";
    for (const SchemaColumn& c : t.columns) {
        const std::string type = c.typeName.empty() ? describe(c.type) : c.typeName;
        out += " " + c.name + " " + type.substr(type.rfind('.') + 1) + ",";  // without the schema a catalogue names
    }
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
    const ToolRun sql = parsers.check("node_modules/.bin/dbml2sql", exportDbml(projectExport(d, kLibrary)), "--postgres");
    ASSERT_EQ(sql.status, 0) << sql.err;
    ASSERT_EQ(pg.inSchema(sql.out), "") << sql.out;

    const Schema built = pg.read();
    const model::DesignedSchema design = model::designSchema(d, kLibrary, model::SqlDialect::Postgresql);
    ASSERT_EQ(built.tables.size(), design.schema.tables.size()) << sql.out;
    for (std::size_t i = 0; i < built.tables.size(); ++i) EXPECT_EQ(shape(built.tables[i]), shape(design.schema.tables[i]));

    // The constraints, as the built tables keep them: each statement does what the design says.
    struct Case {
        const char* statement;
        const char* error;  // the start of the server's message, "" when it must succeed
    };
    const Case cases[] = {
        {R"(INSERT INTO "Kunden" ("CUST_NO") VALUES (1))", ""},
        {R"(DO $$ BEGIN IF NOT (SELECT "Straße" = 'unbekannt' AND "BALANCE" = 0 AND "MOOD" = 'ok' AND "JOINED" IS NOT NULL
              FROM "Kunden") THEN RAISE EXCEPTION 'defaults not given'; END IF; END $$)", ""},
        {R"(INSERT INTO "Kunden" ("CUST_NO") VALUES (NULL))", "ERROR:  null value in column \"CUST_NO\""},
        {R"(INSERT INTO "Kunden" ("CUST_NO", "Straße", "BALANCE") VALUES (2, 'b', -1))", "ERROR:  new row for relation \"Kunden\" violates check"},
        {R"(INSERT INTO "Kunden" ("CUST_NO", "Straße", "BALANCE", "FEE") VALUES (3, 'c', 1, 5))", "ERROR:  new row for relation \"Kunden\" violates check constraint \"fee_below_balance\""},
        {R"(INSERT INTO "Kunden" ("CUST_NO", "Straße", "MOOD") VALUES (4, 'd', 'angry'))", "ERROR:  invalid input value for enum"},
        {R"(INSERT INTO "Kunden" ("CUST_NO", "Straße", "REFERRER") VALUES (5, 'e', 99))", "ERROR:  insert or update on table \"Kunden\" violates foreign key constraint \"Kunden_referrer\""},
        {R"(INSERT INTO "Order Lines" ("ORDER_NO", "LINE NO", "CUSTOMER") VALUES (1, 1, 99))", "ERROR:  insert or update on table \"Order Lines\" violates foreign key constraint \"Order_Lines_customer\""},
        {R"(INSERT INTO "Order Lines" ("ORDER_NO", "LINE NO", "CUSTOMER") VALUES (1, 1, 1))", ""},
        {R"(INSERT INTO "Order Lines" ("ORDER_NO", "LINE NO", "CUSTOMER", "ORIGINAL_ORDER", "ORIGINAL_LINE") VALUES (1, 2, 1, 7, 7))", "ERROR:  insert or update on table \"Order Lines\" violates foreign key constraint \"Order_Lines_original\""},
        {R"(UPDATE "Kunden" SET "CUST_NO" = 10 WHERE "CUST_NO" = 1)", "ERROR:  update or delete on table \"Kunden\" violates foreign key constraint \"Order_Lines_customer\""},
        {R"(DELETE FROM "Kunden" WHERE "CUST_NO" = 1)", ""},
        {R"(DO $$ BEGIN IF (SELECT count(*) FROM "Order Lines") <> 0 THEN RAISE EXCEPTION 'not cascaded'; END IF; END $$)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::string error = pg.inSchema(c.statement);
        if (*c.error)
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        else
            EXPECT_EQ(error, "");
    }
}

TEST_F(ExportParsers, MermaidParsesTheDiagram) {
    const std::string diagram = exportMermaid(richExport());
    const ToolRun parsed = parsers.check("mermaid", diagram);
    EXPECT_EQ(parsed.status, 0) << parsed.err << diagram;
    // Keys as markers, foreign keys as lines: exactly one referenced row for a key that must be
    // given, zero or one for one that may be null.
    for (const char* line : {"        INTEGER CUST_NO PK \"Customer number\"\n", "        TEXT Stra_e UK \"Straße:\"\n",
                             "        NUMERIC(10,2) BALANCE UK\n", "        mood MOOD\n", "        INTEGER REFERRER FK\n",
                             "        BIGINT ORDER_NO PK\n", "        BIGINT ORIGINAL_ORDER FK\n", "        INTEGER CUSTOMER FK\n",
                             "    Kunden |o--o{ Kunden : \"Kunden_referrer\"\n",
                             "    Kunden ||--o{ \"Order Lines\" : \"Order_Lines_customer\"\n",
                             "    \"Order Lines\" |o--o{ \"Order Lines\" : \"Order_Lines_original\"\n"})
        EXPECT_NE(diagram.find(line), std::string::npos) << line << diagram;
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

// The one type mapping: element types to column types and back, and the SQL spellings of
// SQLite and PostgreSQL read as column types.
#include <gtest/gtest.h>

#include "model/schema_fields.h"
#include "model/column_types.h"

namespace zeb::commands {
namespace {

// One SQL text serves both dialects, as the mapping must spell these types alike in each. The flag
// is false only for a data type the mapping does not recognise.
struct ElementCase {
    model::ElementType element;
    const char* sql;
    bool known = true;
};

class ElementTypeMapping : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ElementTypeMapping, GivesTheColumnTypeAndAnElementThatGivesItBack) {
    const ElementCase& c = GetParam();
    // Starts as false, so a known type passes only if the mapping really sets the flag.
    bool known = false;
    const model::ColumnType type = model::columnTypeOf(c.element, &known);
    EXPECT_EQ(model::sqlTypeText(type, model::SqlDialect::Sqlite), c.sql);
    EXPECT_EQ(model::sqlTypeText(type, model::SqlDialect::Postgresql), c.sql);
    EXPECT_EQ(known, c.known);
    // The SQL reads back as the same type, and the element import makes of it maps to it again.
    EXPECT_EQ(model::parseSqlType(c.sql), type);
    // The element made from the column may differ from the first one in picture or length. What
    // has to hold is that it maps to the same column type, so that is what is compared.
    const std::optional<model::ElementType> back = model::elementTypeOf(type);
    ASSERT_TRUE(back);
    EXPECT_EQ(model::columnTypeOf(*back), type) << back->dataType << " " << back->format << " " << back->length;
}

// For decimals the length gives the digits and the picture the decimals: @n12.2 with 10 is
// NUMERIC(10,2). Without decimals in the picture, the length's fraction counts: 7.2 is (7,2),
// while 7.12 would ask for twelve decimals and stops at the seven digits. A picture's .0 keeps
// NUMERIC, where plain whole numbers pick a type by length: 1, 4, 6, 12 and 20 digits step from
// BOOLEAN to NUMERIC(20,0). An unknown type still gets a text column.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementTypeMapping,
    ::testing::Values(ElementCase{{"Alphanumeric", "@s30", 30}, "VARCHAR(30)"},
                      ElementCase{{" Alphanumeric", "", 0}, "TEXT"},
                      ElementCase{{"lookup", "@s12", 12}, "VARCHAR(12)"},
                      ElementCase{{"Numeric", "@n12.2", 10}, "NUMERIC(10,2)"},
                      ElementCase{{"Numeric", "@n10.0", 9}, "NUMERIC(9,0)"},
                      ElementCase{{"Numeric", "@n8", 7.2}, "NUMERIC(7,2)"},
                      ElementCase{{"Numeric", "@n8", 7.12}, "NUMERIC(7,7)"},
                      ElementCase{{" Numeric", "@n6", 6}, "INTEGER"},
                      ElementCase{{"Numeric", "", 1}, "BOOLEAN"},
                      ElementCase{{"Numeric", "", 4}, "SMALLINT"},
                      ElementCase{{"Numeric", "", 12}, "BIGINT"},
                      ElementCase{{"Numeric", "", 20}, "NUMERIC(20,0)"},
                      ElementCase{{"Numeric", "", 0}, "NUMERIC"},
                      ElementCase{{"Numeric", "@e15.7", 7}, "REAL"},
                      ElementCase{{"Numeric", "@E24.15", 15}, "DOUBLE PRECISION"},
                      ElementCase{{" Currency", "@n10.2", 10.25}, "NUMERIC(10,2)"},
                      ElementCase{{"Currency", "", 0}, "NUMERIC(15,2)"},
                      ElementCase{{"Date", "@d2", 0}, "DATE"},
                      ElementCase{{"Date", "@d2 @t4", 0}, "TIMESTAMP"},
                      ElementCase{{"Time", "@t4", 0}, "TIME"},
                      ElementCase{{"Picture", "", 8}, "VARCHAR(8)", false}));

TEST(SqlTypeSpellings, ReadAsTheTypesTheyName) {
    // Case and extra blanks do not matter. A decimal without a scale has scale 0, and bpchar
    // without a length counts as one character. A type with no match becomes Other and keeps its
    // declared text.
    const std::pair<const char*, model::ColumnType> cases[] = {
        {"character varying(40)", {model::ColumnKind::Text, 40}},
        {"VARCHAR ( 40 )", {model::ColumnKind::Text, 40}},
        {"clob", {model::ColumnKind::Text}},
        {"INT", {model::ColumnKind::Integer}},
        {"int8", {model::ColumnKind::BigInt}},
        {"numeric( 10 , 2 )", {model::ColumnKind::Decimal, 10, 2}},
        {"decimal(7)", {model::ColumnKind::Decimal, 7, 0}},
        {"timestamp without time zone", {model::ColumnKind::Timestamp}},
        {"time without time zone", {model::ColumnKind::Time}},
        {"double  precision", {model::ColumnKind::Double}},
        {"float4", {model::ColumnKind::Real}},
        {"character(5)", {model::ColumnKind::Char, 5}},
        {"CHAR(20)", {model::ColumnKind::Char, 20}},
        {"bpchar", {model::ColumnKind::Char, 1}},
        {"money", {model::ColumnKind::Other, 0, 0, "money"}},
        {"", {model::ColumnKind::Other, 0, 0, ""}},
    };
    for (const auto& [declared, type] : cases) EXPECT_EQ(model::parseSqlType(declared), type) << declared;
    // A column of kind Other has no element type, so the caller gets an empty optional instead of
    // a guess.
    EXPECT_FALSE(model::elementTypeOf(model::ColumnType{model::ColumnKind::Other, 0, 0, "money"}));
}

TEST(KeyColumns, ReadTheElementListWithItsDirections) {
    using Columns = std::vector<model::IndexColumn>;
    EXPECT_EQ(model::keyColumnsOf("CITY", "Ascending"), (Columns{{"CITY", false}}));
    EXPECT_EQ(model::keyColumnsOf(" CITY ", "Descending"), (Columns{{"CITY", true}}));
    EXPECT_EQ(model::keyColumnsOf("last_name, first_name DESC", "Ascending"), (Columns{{"last_name", false}, {"first_name", true}}));
    // The key's order applies only to columns without a direction of their own: a and c turn
    // descending, b stays ascending.
    EXPECT_EQ(model::keyColumnsOf("a,b asc, c", " descending"), (Columns{{"a", true}, {"b", false}, {"c", true}}));
    // Empty entries between commas are skipped, and an empty order means ascending.
    EXPECT_EQ(model::keyColumnsOf("a, , b", ""), (Columns{{"a", false}, {"b", false}}));
    EXPECT_TRUE(model::keyColumnsOf("  ", "Ascending").empty());

    EXPECT_EQ(model::keyKindOf(" Primary key"), model::IndexKind::Primary);
    EXPECT_EQ(model::keyKindOf("UNIQUE index"), model::IndexKind::Unique);
    EXPECT_EQ(model::keyKindOf("Key"), model::IndexKind::Plain);
    EXPECT_EQ(model::keyKindOf(""), model::IndexKind::Plain);
}

TEST(KeyColumns, AreWrittenSoThatTheyReadBackOrRefused) {
    const std::vector<std::vector<model::IndexColumn>> lists = {
        {{"id", false}},
        {{"placed", true}},
        {{"last_name", false}, {"first_name", true}},
        {{"a", true}, {"b", true}, {"c", false}},
    };
    for (const auto& columns : lists) {
        std::string why;
        const std::optional<model::KeyColumnsText> t = model::keyColumnsText(columns, why);
        ASSERT_TRUE(t) << why;
        // Writing and reading are checked as a pair: the element text and the order field together
        // must give back the same columns and directions.
        EXPECT_EQ(model::keyColumnsOf(t->element, t->ascDesc), columns) << t->element;
    }
    std::string why;
    // A single column leaves its direction to the order field. With mixed directions, the
    // descending column carries DESC in the list.
    EXPECT_EQ(model::keyColumnsText({{"placed", true}}, why)->element, "placed");
    EXPECT_EQ(model::keyColumnsText({{"placed", true}}, why)->ascDesc, "Descending");
    EXPECT_EQ(model::keyColumnsText({{"a", false}, {"b", true}}, why)->element, "a, b DESC");
    // Each of these names would read back as something else: "b,c" as two columns, "sort desc" as
    // sort descending, " padded" without its blank, and the empty one not at all. They are refused
    // with a reason.
    for (const char* bad : {"b,c", "sort desc", " padded", ""}) {
        EXPECT_FALSE(model::keyColumnsText({{"a", false}, {bad, false}}, why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    // A key without columns is refused too, since its text would read back as no key at all.
    EXPECT_FALSE(model::keyColumnsText({}, why));
}

}  // namespace
}  // namespace zeb::commands

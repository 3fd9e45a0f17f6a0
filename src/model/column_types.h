#pragma once
// The one mapping between the dictionary's element types (DATATYPE, FORMAT, LENGTH) and SQL
// column types, used by ddl, import and diff in both directions. Both sides meet in
// ColumnType, the column types this program tells apart.
//
// Dictionary to SQL (data types compared without surrounding blanks or case):
//   Alphanumeric, Lookup   LENGTH n > 0: VARCHAR(n); 0: TEXT
//   Numeric                a FORMAT picture with a decimal part (@n12.2, also @n10.0):
//                            NUMERIC(LENGTH, decimals), NUMERIC when LENGTH is 0;
//                          a fractional LENGTH p.s (7.2): NUMERIC(p, s);
//                          a scientific picture (@e...): REAL for LENGTH 1..7, else DOUBLE PRECISION;
//                          otherwise by LENGTH: 0 NUMERIC, 1 BOOLEAN, 2..4 SMALLINT,
//                            5..9 INTEGER, 10..18 BIGINT, more NUMERIC(n, 0)
//   Currency               NUMERIC(LENGTH, 2), NUMERIC(15, 2) when LENGTH is 0
//   Date                   DATE; TIMESTAMP when FORMAT holds a time picture (@t)
//   Time                   TIME
//   anything else          as Alphanumeric, reported as an unknown data type
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zeb::model {

enum class SqlDialect { Sqlite, Postgresql };

// Char is the fixed-length CHAR(n): no data type of the dictionary says it, so an element keeps it
// as Alphanumeric n with a TYPE clause in its rules (model/schema_fields.h).
enum class ColumnKind { Text, Char, Boolean, SmallInt, Integer, BigInt, Decimal, Real, Double, Date, Time, Timestamp, Other };

struct ColumnType {
    ColumnType() = default;
    ColumnType(ColumnKind k, int size = 0, int digits = 0, std::string declared = {})
        : kind(k), length(size), scale(digits), other(std::move(declared)) {}
    ColumnKind kind = ColumnKind::Text;
    int length = 0;       // Text: characters (0 = unlimited); Char: characters; Decimal: precision (0 = unconstrained)
    int scale = 0;        // Decimal: digits after the point
    std::string other;    // Other: the type as the database declares it
    friend bool operator==(const ColumnType&, const ColumnType&) = default;
};

// An element's type as the dictionary holds it.
struct ElementType {
    std::string dataType;
    std::string format;
    double length = 0;
};

// The column type an element stands for; `known` is false for a data type outside the table
// above (it is then taken as Alphanumeric).
ColumnType columnTypeOf(const ElementType& element, bool* known = nullptr);

// The element that stands for a column type. nullopt for a Char or Other type: the dictionary has
// no element type for it.
std::optional<ElementType> elementTypeOf(const ColumnType& type);

// A type as a database declares it ("character varying(40)", "INT", "numeric(10,2)"): the
// spellings of SQLite and PostgreSQL, compared without case; what none of them names is Other.
ColumnType parseSqlType(std::string_view declared);

// The type as CREATE TABLE writes it for `dialect`. Other types are written as declared.
std::string sqlTypeText(const ColumnType& type, SqlDialect dialect);

// For messages: the SQL spelling, dialect-neutral.
std::string describe(const ColumnType& type);

}  // namespace zeb::model

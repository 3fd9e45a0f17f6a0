/*
 * Converts column types between three forms: a dictionary element (data type, picture, length), a
 * ColumnType, and SQL text. Going out, columnTypeOf picks the kind and sqlTypeText spells it;
 * coming in, parseSqlType reads a declaration and elementTypeOf finds an element for it. The
 * pictures and lengths given by elementTypeOf are chosen so that columnTypeOf leads back to the
 * same kind, so the limits in numericType and the values there must change together. A length of 0
 * means that none was given.
 */
#include "model/column_types.h"

#include <cmath>
#include <regex>

#include "runtime/text/strings.h"

namespace zeb::model {
namespace {

constexpr int kCurrencyPrecision = 15;
constexpr int kRealDigits = 7;
constexpr int kDoubleDigits = 15;

// The length as a count; negative or absurd lengths count as none.
int wholeLength(double length) {
    // Written as a negated comparison so that a NaN is caught too; the upper limit keeps the cast
    // within the range of int.
    if (!(length > 0) || length > 1e6) return 0;
    return static_cast<int>(std::floor(length));
}

// The digits after the point of a fractional length, as written with two places: 7.2 -> 2,
// 7.12 -> 12.
int fractionDigits(double length) {
    // Rounding is needed because 7.2 - 7 is not exactly 0.2 in binary. The result 20 ends in a
    // zero and becomes 2, while 12 from 7.12 stays as it is.
    const long hundredths = std::lround((length - std::floor(length)) * 100);
    return static_cast<int>(hundredths % 10 == 0 ? hundredths / 10 : hundredths);
}

// The decimal places of a numeric picture ("@n12.2" -> 2, "@n10.0" -> 0), nullopt without any.
std::optional<int> pictureDecimals(std::string_view format) {
    // The characters between @n and the point may not include a blank or another @, so "@n5
    // @e15.7" does not lend the second picture's decimals to the first. It is static so that the
    // expression is compiled only once.
    static const std::regex decimals(R"(@n[^.@ ]*\.(\d+))", std::regex::icase);
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(format.begin(), format.end(), m, decimals)) return std::nullopt;
    return std::stoi(m[1].str());
}

// Only the format is put in lower case, so the letter must be passed in lower case.
bool hasPicture(std::string_view format, std::string_view letter) {
    return lower(format).find("@" + std::string(letter)) != std::string::npos;
}

ColumnType numericType(const ElementType& e) {
    const int n = wholeLength(e.length);
    // Decimals in the picture outrank the tests below. Without a length they are dropped, and
    // otherwise the scale is held to the precision: length 3 with "@n10.5" gives a precision and
    // scale of 3.
    if (const std::optional<int> d = pictureDecimals(e.format))
        return n == 0 ? ColumnType{ColumnKind::Decimal} : ColumnType{ColumnKind::Decimal, n, std::min(*d, n)};
    // A fractional length states its own decimals: 7.2 gives precision 7 and scale 2.
    if (n > 0 && e.length != std::floor(e.length))
        return {ColumnKind::Decimal, n, std::min(fractionDigits(e.length), n)};
    // Comes before the whole-number tests, or a length of 7 with an @e picture would become an
    // Integer. Without a length the result is Double.
    if (hasPicture(e.format, "e")) return {n >= 1 && n <= kRealDigits ? ColumnKind::Real : ColumnKind::Double};
    if (n == 0) return {ColumnKind::Decimal};
    if (n == 1) return {ColumnKind::Boolean};
    // The limits are the digit counts that always fit: 4 in 16 bits (up to 32767), 9 in 32 bits
    // and 18 in 64 bits. Longer numbers become decimals with scale 0.
    if (n <= 4) return {ColumnKind::SmallInt};
    if (n <= 9) return {ColumnKind::Integer};
    if (n <= 18) return {ColumnKind::BigInt};
    return {ColumnKind::Decimal, n, 0};
}

// The declared type without surrounding blanks, in lower case, blanks inside collapsed, and
// without blanks around parentheses and commas: "NUMERIC ( 10 , 2 )" -> "numeric(10,2)".
std::string normalized(std::string_view declared) {
    std::string collapsed;
    for (const char c : lower(trim(declared))) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!blank) collapsed += c;
        else if (collapsed.back() != ' ') collapsed += ' ';
    }
    std::string out;
    for (std::size_t i = 0; i < collapsed.size(); ++i) {
        const auto punctuation = [](char c) { return c == '(' || c == ')' || c == ','; };
        // A blank goes when either neighbour is punctuation; the blank inside "double precision"
        // has letters on both sides and stays.
        const bool dropped = collapsed[i] == ' ' && ((i > 0 && punctuation(collapsed[i - 1])) ||
                                                     (i + 1 < collapsed.size() && punctuation(collapsed[i + 1])));
        if (!dropped) out += collapsed[i];
    }
    return out;
}

struct SizedName {
    std::string base;
    int size = 0;
    std::optional<int> scale;
};

// "name(n)" or "name(p,s)" of a normalized type; nullopt for any other form.
std::optional<SizedName> splitSize(const std::string& t) {
    const std::size_t open = t.find('(');
    // A type that goes on after its parentheses, such as "timestamp(3) with time zone", has no
    // split form and ends up as Other.
    if (open == std::string::npos || open == 0 || t.back() != ')') return std::nullopt;
    const auto number = [](std::string_view digits) -> std::optional<int> {
        // Nine digits at most keep the value within an int, so the sum below cannot overflow.
        if (digits.empty() || digits.size() > 9) return std::nullopt;
        int value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    // In "numeric(10,2)" the parenthesis is at 7 and the length is 13, so the view holds the 4
    // characters "10,2".
    const std::string_view inside(t.data() + open + 1, t.size() - open - 2);
    const std::size_t comma = inside.find(',');
    const std::optional<int> size = number(inside.substr(0, comma));
    if (!size) return std::nullopt;
    SizedName out{t.substr(0, open), *size, std::nullopt};
    if (comma != std::string_view::npos) {
        // A third number fails here, because "2,3" is not all digits.
        out.scale = number(inside.substr(comma + 1));
        if (!out.scale) return std::nullopt;
    }
    return out;
}

}  // namespace

ColumnType columnTypeOf(const ElementType& element, bool* known) {
    const std::string type = lower(trim(element.dataType));
    if (known) *known = true;
    const int n = wholeLength(element.length);
    if (type == "numeric") return numericType(element);
    // Without a length a currency becomes a decimal of 15 digits, 2 of them after the point.
    if (type == "currency") return {ColumnKind::Decimal, n > 0 ? n : kCurrencyPrecision, 2};
    // A date whose format also has a time picture holds both parts, so it becomes a Timestamp.
    if (type == "date") return {hasPicture(element.format, "t") ? ColumnKind::Timestamp : ColumnKind::Date};
    if (type == "time") return {ColumnKind::Time};
    // An unknown data type still gets a usable Text column; the flag, which may be null, is how
    // the caller learns of it.
    if (known && type != "alphanumeric" && type != "lookup") *known = false;
    return {ColumnKind::Text, n};
}

// Char and Other have no element form and give nullopt, so callers must test the result.
std::optional<ElementType> elementTypeOf(const ColumnType& type) {
    const auto numeric = [](std::string format, int length) { return ElementType{"Numeric", std::move(format), double(length)}; };
    switch (type.kind) {
        case ColumnKind::Text:
            return ElementType{"Alphanumeric", type.length > 0 ? "@s" + std::to_string(type.length) : "",
                               double(type.length)};
        case ColumnKind::Boolean: return numeric("@n1", 1);
        case ColumnKind::SmallInt: return numeric("@n6", 4);
        case ColumnKind::Integer: return numeric("@n11", 9);
        case ColumnKind::BigInt: return numeric("@n20", 18);
        case ColumnKind::Decimal:
            if (type.length == 0) return numeric("", 0);
            // Precision 10 and scale 2 give "@n12.2" with length 10. The decimals are written even
            // when 0, because without them numericType would choose an integer kind for length 10.
            return numeric("@n" + std::to_string(type.length + 2) + "." + std::to_string(type.scale), type.length);
        case ColumnKind::Real: return numeric("@e15.7", kRealDigits);
        case ColumnKind::Double: return numeric("@e24.15", kDoubleDigits);
        case ColumnKind::Date: return ElementType{"Date", "@d2", 0};
        case ColumnKind::Timestamp: return ElementType{"Date", "@d2 @t4", 0};
        case ColumnKind::Time: return ElementType{"Time", "@t4", 0};
        case ColumnKind::Char:
        case ColumnKind::Other: return std::nullopt;
    }
    return std::nullopt;
}

ColumnType parseSqlType(std::string_view declared) {
    const std::string t = normalized(declared);
    std::string base = t;
    std::optional<int> size, scale;
    if (const std::optional<SizedName> sized = splitSize(t)) {
        base = sized->base;
        size = sized->size;
        scale = sized->scale;
    }
    const auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == n) return true;
        return false;
    };
    // Two numbers are not a valid text size, so "varchar(10,2)" falls through to Other. Without a
    // size the length is 0, which sqlTypeText writes as TEXT.
    if (is({"varchar", "character varying", "nvarchar", "varying character", "nchar varying"}) && !scale)
        return {ColumnKind::Text, size.value_or(0)};
    // In SQL a CHAR without a size is one character long.
    if (is({"char", "character", "bpchar", "nchar", "native character"}) && !scale && size.value_or(1) > 0)
        return {ColumnKind::Char, size.value_or(1)};
    // These names are matched only without a size; "time(3)" or "int(11)" keeps its declared text
    // as Other.
    if (!size) {
        if (is({"text", "clob"})) return {ColumnKind::Text};
        if (is({"boolean", "bool"})) return {ColumnKind::Boolean};
        if (is({"smallint", "int2"})) return {ColumnKind::SmallInt};
        if (is({"integer", "int", "int4"})) return {ColumnKind::Integer};
        if (is({"bigint", "int8"})) return {ColumnKind::BigInt};
        if (is({"numeric", "decimal"})) return {ColumnKind::Decimal};
        if (is({"real", "float4"})) return {ColumnKind::Real};
        if (is({"double precision", "double", "float8", "float"})) return {ColumnKind::Double};
        if (is({"date"})) return {ColumnKind::Date};
        if (is({"time", "time without time zone"})) return {ColumnKind::Time};
        if (is({"timestamp", "timestamp without time zone", "datetime"})) return {ColumnKind::Timestamp};
    } else if (is({"numeric", "decimal"}) && *size > 0) {
        // A precision alone means scale 0, so "numeric(10)" equals "numeric(10,0)".
        return {ColumnKind::Decimal, *size, scale.value_or(0)};
    }
    // Keeps the declaration as written, not its lower-case form, so that sqlTypeText can give it
    // back unchanged.
    return {ColumnKind::Other, 0, 0, std::string(trim(declared))};
}

std::string sqlTypeText(const ColumnType& type, SqlDialect) {
    // Both databases take the same spellings; SQLite keeps them as declared, so a schema read
    // back names the same types.
    switch (type.kind) {
        case ColumnKind::Text: return type.length > 0 ? "VARCHAR(" + std::to_string(type.length) + ")" : "TEXT";
        case ColumnKind::Char: return "CHAR(" + std::to_string(type.length) + ")";
        case ColumnKind::Boolean: return "BOOLEAN";
        case ColumnKind::SmallInt: return "SMALLINT";
        case ColumnKind::Integer: return "INTEGER";
        case ColumnKind::BigInt: return "BIGINT";
        case ColumnKind::Decimal:
            if (type.length == 0) return "NUMERIC";
            return "NUMERIC(" + std::to_string(type.length) + "," + std::to_string(type.scale) + ")";
        case ColumnKind::Real: return "REAL";
        case ColumnKind::Double: return "DOUBLE PRECISION";
        case ColumnKind::Date: return "DATE";
        case ColumnKind::Time: return "TIME";
        case ColumnKind::Timestamp: return "TIMESTAMP";
        case ColumnKind::Other: return type.other;
    }
    return type.other;
}

// The dialect passed makes no difference, since sqlTypeText ignores it.
std::string describe(const ColumnType& type) { return sqlTypeText(type, SqlDialect::Sqlite); }

}  // namespace zeb::model

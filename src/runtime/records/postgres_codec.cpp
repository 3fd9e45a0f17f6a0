/*
 * Translates record fields and memos to the text form of PostgreSQL parameters, and text results
 * back into record buffers. Outward, param takes a field's stored value and storedParam writes it
 * as text; inward, readRecord walks a result row and hands each column to readField, then fills
 * the memo. Both directions swap the byte 0 and its symbol, so the two text helpers must stay
 * mirror images.
 */
#include "runtime/records/postgres_codec.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/core/field.h"
#include "runtime/records/field_values.h"

namespace zeb::postgres_codec {
namespace {

// The server's text cannot hold the byte 0: it is stored as the symbol for null (U+2400),
// which no other byte of code page 437 becomes, and read back as the byte 0.
constexpr std::string_view kNullSymbol = "\xE2\x90\x80";

// The server's text cannot hold the byte 0 either way: a text parameter has the symbol instead.
void textParam(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t at = 0;;) {
        const std::size_t zero = text.find('\0', at);
        // On the last pass `zero` is npos and substr stops at the end of the text. "A", byte 0,
        // "B" becomes five bytes: A, the three of the symbol, B.
        out.append(text.substr(at, zero - at));
        if (zero == std::string_view::npos) break;
        out.append(kNullSymbol);
        at = zero + 1;
    }
}

// A stored text with the symbol for null in it, with the byte 0 in its place.
std::string_view withNulls(std::string_view stored, std::string& scratch) {
    // The usual text has no symbol and is returned without a copy; otherwise the view is into
    // `scratch`, which must outlive it.
    if (stored.find(kNullSymbol) == std::string_view::npos) return stored;
    scratch.clear();
    for (std::size_t at = 0;;) {
        const std::size_t symbol = stored.find(kNullSymbol, at);
        scratch.append(stored.substr(at, symbol - at));
        if (symbol == std::string_view::npos) break;
        scratch.push_back('\0');
        at = symbol + kNullSymbol.size();
    }
    return scratch;
}

void realParam(double v, std::string& out) {
    if (std::isnan(v)) {
        out = "NaN";
    } else if (std::isinf(v)) {
        out = v > 0 ? "Infinity" : "-Infinity";
    } else {
        char buf[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, at most 24 characters, so the buffer suffices.
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        out.assign(buf, ec == std::errc{} ? end : buf);
    }
}

double realOf(std::string_view v) {
    double d = 0;
    if (v.empty()) return 0;
    const char* b = v.data();
    // from_chars accepts a leading minus but no plus.
    if (*b == '+') ++b;
    if (std::from_chars(b, v.data() + v.size(), d).ec != std::errc{}) {
        // "Infinity", "-Infinity", "NaN" as the server writes them.
        const bool negative = v.front() == '-';
        if (v.find("Infinity") != std::string_view::npos)
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        if (v == "NaN") return std::numeric_limits<double>::quiet_NaN();
        return 0;
    }
    return d;
}

// An integer column's value; a value past 64 bits is clamped.
std::int64_t integerOf(std::string_view v) {
    std::int64_t n = 0;
    // Parsing stops at the first character that is no digit, so "12.7" gives 12; text that does
    // not start with a number gives 0.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec == std::errc::result_out_of_range)
        return !v.empty() && v.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                              : std::numeric_limits<std::int64_t>::max();
    return ec == std::errc{} ? n : 0;
}

}  // namespace

Status param(const FieldDecl& field, const std::byte* record, std::string& out, std::string& why) {
    field_values::StoredValue value;
    if (const Status s = field_values::storedValue(field, record, value, why); s != Status::Ok) return s;
    storedParam(value, out);
    return Status::Ok;
}

// A Null and an empty text both leave `out` empty, so a caller that must tell them apart has to
// look at the kind.
void storedParam(const field_values::StoredValue& value, std::string& out) {
    using Kind = field_values::StoredValue::Kind;
    switch (value.kind) {
        case Kind::Integer: out = std::to_string(value.integer); return;
        case Kind::Real: realParam(value.real, out); return;
        case Kind::Null: out.clear(); return;
        case Kind::Text:
        case Kind::Blob: textParam(value.bytes, out); return;
    }
}

void memoParam(std::span<const std::byte> memo, std::string& out) {
    std::string scratch;
    textParam(field_values::storedText(memo.data(), memo.size(), scratch), out);
}


// An empty value, which is also what libpq returns for an SQL NULL, reads as blanks, 0 or no more
// than a zero number. `exact` is cleared for text only: a number that had to be clamped leaves it
// as it was.
Status readField(std::string_view value, const FieldDecl& field, std::byte* record, std::string& why, bool& exact) {
    std::byte* p = record + field.offset;
    switch (field.type) {
        case FieldType::String: {
            std::string scratch;
            field_values::readText(withNulls(value, scratch), p, field.size, exact);
            return Status::Ok;
        }
        case FieldType::Real: storeReal(p, realOf(value)); return Status::Ok;
        case FieldType::LongDate: field_values::storeDate(p, integerOf(value)); return Status::Ok;
        case FieldType::Byte: field_values::storeByte(p, integerOf(value)); return Status::Ok;
        case FieldType::Decimal:
            if (field_values::storeDecimal(p, field.size, realOf(value))) return Status::Ok;
            break;
    }
    why = "the field " + std::string(field.name) + " cannot be read";
    return Status::LayoutInvalid;
}

// Columns are matched by position: the layout's fields in order from `firstColumn`, then the memo.
// On a failure the fields before the bad one have already been overwritten in `record`.
Status readRecord(const PGresult* result, int row, int firstColumn, const RecordLayout& layout, std::byte* record,
                  std::span<std::byte> memo, std::string& why, const InexactText& inexact) {
    auto value = [result, row](int col) {
        return std::string_view{PQgetvalue(result, row, col), static_cast<std::size_t>(PQgetlength(result, row, col))};
    };
    int col = firstColumn;
    for (std::size_t i = 0; i < layout.fields.size(); ++i, ++col) {
        const FieldDecl& f = layout.fields[i];
        // Fresh for each column, because the readers only ever clear it.
        bool exact = true;
        if (const Status s = readField(value(col), f, record, why, exact); s != Status::Ok) return s;
        // The callback gets the text as the server holds it, symbols included, beside the bytes
        // that were kept. That text lies in `result`, so it must be copied to outlive it.
        if (!exact && inexact) inexact(static_cast<int>(i), value(col), {record + f.offset, f.size});
    }
    // An empty span means the memo was not asked for, and its column is not touched.
    if (!memo.empty()) {
        std::string scratch;
        bool exact = true;
        field_values::readText(withNulls(value(col), scratch), memo.data(), memo.size(), exact);
        if (!exact && inexact) inexact(kMemoField, value(col), memo);
    }
    return Status::Ok;
}

}  // namespace zeb::postgres_codec

/*
 * Translates between the bytes of a record buffer and the parameters and columns of SQLite
 * statements, leaving the conversions and range limits to field_values. Writing goes through
 * bindField and bindMemo, which share one text path. Reading goes through readField for one field
 * or through RowReader for a whole row, which hands the less simple types back to readField.
 * bindStoredText and bindStoredValue skip the conversion, so a value already in its stored form
 * goes back as it is. Nothing here steps or resets a statement: the caller does so.
 */
#include "runtime/records/sqlite_codec.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/core/field.h"
#include "runtime/records/field_values.h"
#include "runtime/records/sqlite_handle.h"

namespace zeb::sqlite_codec {
namespace {

Status checked(int rc) { return rc == SQLITE_OK ? Status::Ok : statusForSqlite(rc); }

// The view points either into the caller's bytes or into the local scratch, which is gone on
// return; this decides whether SQLite must take its own copy.
Status bindText(sqlite3_stmt* st, int param, const std::byte* bytes, std::size_t size) {
    std::string scratch;
    const std::string_view text = field_values::storedText(bytes, size, scratch);
    // Plain ASCII is bound in place; converted text is copied by SQLite.
    return checked(sqlite3_bind_text64(st, param, text.data(), text.size(),
                                       scratch.empty() ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8));
}

}  // namespace

std::string_view storedText(sqlite3_stmt* st, int col) {
    // The text is asked for before its size, because this call may convert the value to UTF-8 and
    // the byte count must be that of the converted form.
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string_view{p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))} : std::string_view{};
}

Status bindStoredText(sqlite3_stmt* st, int param, std::string_view utf8) {
    // A view whose data pointer is null, such as storedText returns for a NULL column, binds NULL
    // and not an empty text.
    return checked(sqlite3_bind_text64(st, param, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8));
}

Status bindStoredValue(sqlite3_stmt* st, int param, const field_values::StoredValue& value) {
    using Kind = field_values::StoredValue::Kind;
    // SQLite sorts numbers before texts and texts before blobs, so a value bound as another kind
    // could land elsewhere in a key's order.
    switch (value.kind) {
        case Kind::Null: return checked(sqlite3_bind_null(st, param));
        case Kind::Integer: return checked(sqlite3_bind_int64(st, param, value.integer));
        case Kind::Real: return checked(sqlite3_bind_double(st, param, value.real));
        case Kind::Text: return bindStoredText(st, param, value.bytes);
        case Kind::Blob:
            return checked(sqlite3_bind_blob64(st, param, value.bytes.data(), value.bytes.size(), SQLITE_STATIC));
    }
    return Status::InvalidRequest;
}

Status bindField(sqlite3_stmt* st, int param, const FieldDecl& field, const std::byte* record, std::string& why) {
    const std::byte* p = record + field.offset;
    switch (field.type) {
        case FieldType::String: return bindText(st, param, p, field.size);
        case FieldType::Real: return checked(sqlite3_bind_double(st, param, loadReal(p)));
        case FieldType::LongDate: return checked(sqlite3_bind_int64(st, param, loadLong(p)));
        // The byte counts as unsigned: 0xFF is stored as 255, not -1.
        case FieldType::Byte: return checked(sqlite3_bind_int64(st, param, std::to_integer<int>(*p)));
        case FieldType::Decimal: {
            const auto value = field_values::decimalValue(p, field.size);
            if (!value) {
                why = std::string(field.name) + " holds no valid decimal number";
                return Status::InvalidRequest;
            }
            return checked(sqlite3_bind_double(st, param, *value));
        }
    }
    return Status::InvalidRequest;
}

// The memo may be bound in place like a String field, so its bytes too must stay unchanged until
// the statement is reset.
Status bindMemo(sqlite3_stmt* st, int param, std::span<const std::byte> memo) {
    return bindText(st, param, memo.data(), memo.size());
}

Status readField(sqlite3_stmt* st, int col, const FieldDecl& field, std::byte* record, std::string& why, bool& exact) {
    // Another tool may have stored any value (or NULL) in any column: a value the field cannot
    // hold is read as the nearest one it can, so that it stays confined to its record.
    std::byte* p = record + field.offset;
    // SQLite's column calls coerce rather than fail: a NULL gives 0 and the text '12abc' gives 12.
    // Only the String case passes exact on, so a number changed on the way in leaves it as it was.
    switch (field.type) {
        case FieldType::String: field_values::readText(storedText(st, col), p, field.size, exact); return Status::Ok;
        case FieldType::Real: storeReal(p, sqlite3_column_double(st, col)); return Status::Ok;
        case FieldType::LongDate: field_values::storeDate(p, sqlite3_column_int64(st, col)); return Status::Ok;
        case FieldType::Byte: field_values::storeByte(p, sqlite3_column_int64(st, col)); return Status::Ok;
        case FieldType::Decimal:
            if (field_values::storeDecimal(p, field.size, sqlite3_column_double(st, col))) return Status::Ok;
            break;
    }
    why = "the field " + std::string(field.name) + " cannot be read";
    return Status::LayoutInvalid;
}

std::size_t appendMemoText(sqlite3_stmt* st, int col, std::size_t size, std::vector<std::byte>& out, bool& exact) {
    return field_values::appendText(storedText(st, col), size, out, exact);
}

RowReader::RowReader(const RecordLayout& layout) : recordSize_(layout.recordSize) {
    // Counts over fields of all types, so each keeps its place in the row: String, Byte, String
    // become columns 1, 2 and 3, with 1 and 3 in texts_ and 2 in others_.
    int col = 1;
    for (const FieldDecl& f : layout.fields) {
        // Keeps a pointer into the layout, whose fields must therefore outlive the reader and stay
        // where they are.
        const Column c{col++, &f};
        switch (f.type) {
            case FieldType::String: texts_.push_back(c); break;
            case FieldType::Real: reals_.push_back(c); break;
            case FieldType::LongDate: dates_.push_back(c); break;
            default: others_.push_back(c); break;  // bytes and decimals, checked by readField
        }
    }
}

Status RowReader::read(sqlite3_stmt* st, std::byte* record, std::string& why, bool& exact) const {
    // Blank first: each text is then copied without padding of its own.
    std::memset(record, ' ', recordSize_);
    for (const Column& c : texts_)
        field_values::takeText(storedText(st, c.col), c.field->size, exact,
                               [out = record + c.field->offset](const std::byte* p, std::size_t m) {
                                   // A text of 3 bytes in a field of 5 leaves the last two blanks
                                   // in place. An empty one may come with a null pointer, which
                                   // memcpy must not be given even for no bytes.
                                   if (m != 0) std::memcpy(out, p, m);
                               });
    for (const Column& c : reals_) storeReal(record + c.field->offset, sqlite3_column_double(st, c.col));
    for (const Column& c : dates_) field_values::storeDate(record + c.field->offset, sqlite3_column_int64(st, c.col));
    // The one loop that can fail, and it runs last: on an error the record has already lost its
    // former content.
    for (const Column& c : others_)
        if (const Status s = readField(st, c.col, *c.field, record, why, exact); s != Status::Ok) return s;
    return Status::Ok;
}

}  // namespace zeb::sqlite_codec

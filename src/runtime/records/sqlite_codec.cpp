#include "runtime/records/sqlite_codec.h"

#include <cstdint>
#include <string>

#include "runtime/core/field.h"
#include "runtime/records/field_values.h"
#include "runtime/records/sqlite_handle.h"

namespace zeb::sqlite_codec {
namespace {

Status checked(int rc) { return rc == SQLITE_OK ? Status::Ok : statusForSqlite(rc); }

Status bindText(sqlite3_stmt* st, int param, const std::byte* bytes, std::size_t size) {
    std::string scratch;
    const std::string_view text = field_values::storedText(bytes, size, scratch);
    // Plain ASCII is bound in place; converted text is copied by SQLite.
    return checked(sqlite3_bind_text64(st, param, text.data(), text.size(),
                                       scratch.empty() ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8));
}

}  // namespace

std::string_view storedText(sqlite3_stmt* st, int col) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string_view{p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))} : std::string_view{};
}

Status bindStoredText(sqlite3_stmt* st, int param, std::string_view utf8) {
    return checked(sqlite3_bind_text64(st, param, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8));
}


Status bindField(sqlite3_stmt* st, int param, const FieldDecl& field, const std::byte* record, std::string& why) {
    const std::byte* p = record + field.offset;
    switch (field.type) {
        case FieldType::String: return bindText(st, param, p, field.size);
        case FieldType::Real: return checked(sqlite3_bind_double(st, param, loadReal(p)));
        case FieldType::LongDate: return checked(sqlite3_bind_int64(st, param, loadLong(p)));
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

Status bindMemo(sqlite3_stmt* st, int param, std::span<const std::byte> memo) {
    return bindText(st, param, memo.data(), memo.size());
}

Status readField(sqlite3_stmt* st, int col, const FieldDecl& field, std::byte* record, std::string& why, bool& exact) {
    // Another tool may have stored any value (or NULL) in any column: a value the field cannot
    // hold is read as the nearest one it can, so that it stays confined to its record.
    std::byte* p = record + field.offset;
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

}  // namespace zeb::sqlite_codec

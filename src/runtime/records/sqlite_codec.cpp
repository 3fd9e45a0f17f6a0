#include "runtime/records/sqlite_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/core/cp437.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/field.h"
#include "runtime/records/sqlite_handle.h"

namespace zeb::sqlite_codec {
namespace {

// Eight bytes at a time: every text column of every record read passes here.
bool isAscii(const char* p, std::size_t n) {
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        seen |= word;
    }
    for (; i < n; ++i) seen |= static_cast<unsigned char>(p[i]);
    return (seen & 0x8080808080808080ull) == 0;
}

// The size without the trailing blanks; a long blank tail (an empty memo) is skipped eight
// bytes at a time.
std::size_t clippedSize(const char* p, std::size_t size) {
    static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (size >= 8 && std::memcmp(p + size - 8, kBlanks, 8) == 0) size -= 8;
    while (size > 0 && p[size - 1] == ' ') --size;
    return size;
}

Status bindText(sqlite3_stmt* st, int param, const std::byte* bytes, std::size_t size) {
    const char* p = reinterpret_cast<const char*>(bytes);
    size = clippedSize(p, size);
    int rc;
    if (isAscii(p, size)) {
        rc = sqlite3_bind_text64(st, param, p, size, SQLITE_STATIC, SQLITE_UTF8);
    } else {
        const std::string utf8 = cp437::toUtf8({p, size});
        rc = sqlite3_bind_text64(st, param, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    return rc == SQLITE_OK ? Status::Ok : statusForSqlite(rc);
}

// The column's text in code page 437, cut to `size`, given to `take` as bytes. `exact` is
// cleared unless writing those bytes back would store the same text.
template <class Take>
std::size_t withText(sqlite3_stmt* st, int col, std::size_t size, bool& exact, Take take) {
    const std::string_view stored = storedText(st, col);
    const std::size_t n = stored.size();
    if (n == 0 || isAscii(stored.data(), n)) {
        const std::size_t m = std::min(n, size);
        if (n != 0 && (m < n || stored.back() == ' ')) exact = false;
        take(reinterpret_cast<const std::byte*>(stored.data()), m);
        return m;
    }
    const std::string text = cp437::fromUtf8(stored);
    const std::size_t m = std::min(text.size(), size);
    if (m < text.size() || text.back() == ' ' || cp437::toUtf8(text) != stored) exact = false;
    take(reinterpret_cast<const std::byte*>(text.data()), m);
    return m;
}

// The column's text in code page 437, cut to `size`; the bytes written.
std::size_t copyText(sqlite3_stmt* st, int col, std::byte* out, std::size_t size, bool& exact) {
    return withText(st, col, size, exact, [out](const std::byte* p, std::size_t m) {
        if (m != 0) std::memcpy(out, p, m);
    });
}

// The column's text in code page 437, blank padded or cut to `size`.
void readText(sqlite3_stmt* st, int col, std::byte* out, std::size_t size, bool& exact) {
    const std::size_t n = copyText(st, col, out, size, exact);
    std::memset(out + n, ' ', size - n);
}

Status checked(int rc) { return rc == SQLITE_OK ? Status::Ok : statusForSqlite(rc); }

}  // namespace

std::string_view storedText(sqlite3_stmt* st, int col) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string_view{p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))} : std::string_view{};
}

Status bindStoredText(sqlite3_stmt* st, int param, std::string_view utf8) {
    return checked(sqlite3_bind_text64(st, param, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8));
}

bool holdsText(std::span<const std::byte> text, std::string_view read) {
    const std::size_t size = clippedSize(reinterpret_cast<const char*>(text.data()), text.size());
    return size == clippedSize(read.data(), read.size()) && std::memcmp(text.data(), read.data(), size) == 0;
}

Status bindField(sqlite3_stmt* st, int param, const FieldDecl& field, const std::byte* record, std::string& why) {
    const std::byte* p = record + field.offset;
    switch (field.type) {
        case FieldType::String: return bindText(st, param, p, field.size);
        case FieldType::Real: return checked(sqlite3_bind_double(st, param, loadReal(p)));
        case FieldType::LongDate: return checked(sqlite3_bind_int64(st, param, loadLong(p)));
        case FieldType::Byte: return checked(sqlite3_bind_int64(st, param, std::to_integer<int>(*p)));
        case FieldType::Decimal: {
            const auto hundredths = loadDecimalHundredths(p, field.size);
            if (!hundredths) {
                why = std::string(field.name) + " holds no valid decimal number";
                return Status::InvalidRequest;
            }
            return checked(sqlite3_bind_double(st, param, static_cast<double>(*hundredths) / 100.0));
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
        case FieldType::String: readText(st, col, p, field.size, exact); return Status::Ok;
        case FieldType::Real: storeReal(p, sqlite3_column_double(st, col)); return Status::Ok;
        case FieldType::LongDate: {
            // No day number lies outside 32 bits: such a value is no date at all.
            const sqlite3_int64 v = sqlite3_column_int64(st, col);
            storeLong(p, v < INT32_MIN || v > INT32_MAX ? kNoDate : static_cast<std::int32_t>(v));
            return Status::Ok;
        }
        case FieldType::Byte: {
            const sqlite3_int64 v = std::clamp<sqlite3_int64>(sqlite3_column_int64(st, col), 0, 255);
            *p = std::byte(static_cast<unsigned char>(v));
            return Status::Ok;
        }
        case FieldType::Decimal: {
            // Past its digits the field holds its largest value of the same sign (an infinity too).
            const double max = static_cast<double>(maxDecimalHundredths(field.size));
            const double stored = std::round(sqlite3_column_double(st, col) * 100.0);
            const double v = std::isnan(stored) ? 0.0 : std::clamp(stored, -max, max);
            if (storeDecimalHundredths(p, field.size, static_cast<std::int64_t>(v))) return Status::Ok;
            break;
        }
    }
    why = "the field " + std::string(field.name) + " cannot be read";
    return Status::LayoutInvalid;
}

std::size_t appendMemoText(sqlite3_stmt* st, int col, std::size_t size, std::vector<std::byte>& out, bool& exact) {
    return withText(st, col, size, exact, [&out](const std::byte* p, std::size_t m) { out.insert(out.end(), p, p + m); });
}

}  // namespace zeb::sqlite_codec

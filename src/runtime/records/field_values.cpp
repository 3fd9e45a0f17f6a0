/*
 * Converts between the bytes of a record buffer and the plain values a database column holds. On
 * the way out, storedValue chooses the conversion by field type; on the way in, convertedText and
 * the store functions bend a value that does not fit into one the field can hold. No state is kept
 * between calls.
 */
#include "runtime/records/field_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/cp437.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/field.h"

namespace zeb::field_values {

// The view points either into the record or into `scratch`, so both must stay alive and unchanged
// while it is used.
std::string_view storedText(const std::byte* bytes, std::size_t size, std::string& scratch) {
    const char* p = reinterpret_cast<const char*>(bytes);
    size = clip({p, size}).size();
    if (isAscii({p, size})) return {p, size};
    scratch = cp437::toUtf8({p, size});
    return scratch;
}

std::string convertedText(std::string_view stored, std::size_t size, bool& exact) {
    std::string text = cp437::fromUtf8(stored);
    const std::size_t m = std::min(text.size(), size);
    // Tested before the cut, so the round trip covers the whole text. With size 3, four characters
    // give m = 3 and clear `exact`, which is never set to true here.
    if (m < text.size() || text.back() == ' ' || cp437::toUtf8(text) != stored) exact = false;
    text.resize(m);
    return text;
}

Status storedValue(const FieldDecl& field, const std::byte* record, StoredValue& out, std::string& why) {
    const std::byte* p = record + field.offset;
    // Afterwards only the member that `kind` names counts: a reused `out` keeps its old integer
    // and real.
    out.bytes.clear();
    switch (field.type) {
        case FieldType::String: {
            std::string scratch;
            const std::string_view text = storedText(p, field.size, scratch);
            out.kind = StoredValue::Kind::Text;
            out.bytes.assign(text);
            return Status::Ok;
        }
        case FieldType::Real:
            out.kind = StoredValue::Kind::Real;
            out.real = loadReal(p);
            return Status::Ok;
        case FieldType::LongDate:
            out.kind = StoredValue::Kind::Integer;
            out.integer = loadLong(p);
            return Status::Ok;
        case FieldType::Byte:
            out.kind = StoredValue::Kind::Integer;
            out.integer = std::to_integer<int>(*p);
            return Status::Ok;
        case FieldType::Decimal:
            if (const auto value = decimalValue(p, field.size)) {
                out.kind = StoredValue::Kind::Real;
                out.real = *value;
                return Status::Ok;
            }
            why = std::string(field.name) + " holds no valid decimal number";
            return Status::InvalidRequest;
    }
    why = "the field " + std::string(field.name) + " is of no known type";
    return Status::InvalidRequest;
}

bool holdsText(std::span<const std::byte> text, std::string_view read) {
    const std::string_view held = clip({reinterpret_cast<const char*>(text.data()), text.size()});
    return held == clip(read);
}

void storeDate(std::byte* p, std::int64_t stored) {
    // No day number lies outside 32 bits: such a value is no date at all.
    storeLong(p, stored < INT32_MIN || stored > INT32_MAX ? kNoDate : static_cast<std::int32_t>(stored));
}

void storeByte(std::byte* p, std::int64_t stored) {
    *p = std::byte(static_cast<unsigned char>(std::clamp<std::int64_t>(stored, 0, 255)));
}

bool storeDecimal(std::byte* p, std::size_t size, double stored) {
    const double max = static_cast<double>(maxDecimalHundredths(size));
    // Rounding matters because 0.29 * 100 is 28.999999999999996 in a double; the cast below alone
    // would store 28 hundredths instead of 29.
    const double hundredths = std::round(stored * 100.0);
    // NaN would pass through clamp unchanged, so it is replaced first; infinities end at the
    // limits, and the cast then gets a finite value.
    const double v = std::isnan(hundredths) ? 0.0 : std::clamp(hundredths, -max, max);
    return storeDecimalHundredths(p, size, static_cast<std::int64_t>(v));
}

std::optional<double> decimalValue(const std::byte* p, std::size_t size) {
    const auto hundredths = loadDecimalHundredths(p, size);
    if (!hundredths) return std::nullopt;
    return static_cast<double>(*hundredths) / 100.0;
}

}  // namespace zeb::field_values

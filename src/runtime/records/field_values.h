#pragma once
// The stored form of a record's field values, whatever the database: text as UTF-8 without
// trailing blanks (code page 437 in the buffer), dates and bytes as integers, REAL as a double,
// the packed decimal as its numeric value. Reading takes a stored value back into a field as
// the nearest value the field can hold, so that a value another tool wrote stays confined to
// its record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/records/layout.h"
#include "runtime/text/strings.h"

namespace zeb::field_values {

// A text field's (or memo's) stored form: in place when it is plain ASCII, else converted
// into `scratch`.
std::string_view storedText(const std::byte* p, std::size_t size, std::string& scratch);

// Text that is not plain ASCII in code page 437, cut to `size`; `exact` as for takeText.
std::string convertedText(std::string_view stored, std::size_t size, bool& exact);

// The part of takeText for text that is not plain ASCII: rare, and kept out of the fast path so
// that the fast path stays small enough to inline.
template <class Take>
[[gnu::cold, gnu::noinline]] std::size_t takeConvertedText(std::string_view stored, std::size_t size, bool& exact,
                                                           Take& take) {
    const std::string text = convertedText(stored, size, exact);
    take(reinterpret_cast<const std::byte*>(text.data()), text.size());
    return text.size();
}

// The stored text in code page 437, cut to `size`, given to `take(bytes, n)`; the bytes taken.
// `exact` is cleared unless writing those bytes back would store the same text (characters
// outside code page 437, more than fits, trailing blanks). Inline: every text column of every
// record read passes here, and plain ASCII needs no conversion.
template <class Take>
std::size_t takeText(std::string_view stored, std::size_t size, bool& exact, Take take) {
    const std::size_t n = stored.size();
    if (n == 0 || isAscii(stored)) [[likely]] {
        const std::size_t m = n < size ? n : size;
        if (n != 0 && (m < n || stored.back() == ' ')) exact = false;
        take(reinterpret_cast<const std::byte*>(stored.data()), m);
        return m;
    }
    return takeConvertedText(stored, size, exact, take);
}

// Into a field of `size` bytes, blank padded.
inline void readText(std::string_view stored, std::byte* out, std::size_t size, bool& exact) {
    const std::size_t n = takeText(stored, size, exact, [out](const std::byte* p, std::size_t m) {
        if (m != 0) std::memcpy(out, p, m);
    });
    std::memset(out + n, ' ', size - n);
}
// Appended to `out`, cut to `size` and not padded; the bytes added.
inline std::size_t appendText(std::string_view stored, std::size_t size, std::vector<std::byte>& out, bool& exact) {
    return takeText(stored, size, exact, [&out](const std::byte* p, std::size_t m) { out.insert(out.end(), p, p + m); });
}
// Whether `text` (a field or memo) holds the bytes `read`, trailing blanks aside.
bool holdsText(std::span<const std::byte> text, std::string_view read);

// A value as a database holds it, whatever the field it is read into: what a key-ordered
// sequence continues from, so that a record whose stored key the buffers cannot hold exactly
// (text beyond code page 437, a number past the field's range, a text in a number column) is
// neither read again nor skipped.
struct StoredValue {
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // the UTF-8 of a Text, the bytes of a Blob
};
// The stored form of field `field` of `record`. InvalidRequest (and `why`) when a packed
// decimal holds bytes that are not a number.
Status storedValue(const FieldDecl& field, const std::byte* record, StoredValue& out, std::string& why);

// Integers and doubles into fields, as the nearest sound value: a date outside any day number
// is no date, a byte is clamped to 0..255, a decimal past its digits holds its largest value
// of the same sign (NaN reads as 0). storeDecimal fails only for a field that cannot hold 0.
void storeDate(std::byte* p, std::int64_t stored);
void storeByte(std::byte* p, std::int64_t stored);
bool storeDecimal(std::byte* p, std::size_t size, double stored);
// A decimal field's numeric value; nullopt when its bytes are not a number.
std::optional<double> decimalValue(const std::byte* p, std::size_t size);

}  // namespace zeb::field_values

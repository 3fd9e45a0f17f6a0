/*
 * Clears, compares and orders raw record buffers by walking the layout's tables, with the field
 * type deciding how the bytes at each offset are treated. Clearing a record clears its fields one
 * by one, and the test for a clear record builds such a record and compares the bytes. Indexes and
 * offsets are used unchecked, so a buffer must be as large as the layout says.
 */
#include "runtime/records/layout.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/core/decimal.h"

namespace zeb {

FieldRef fieldRef(const RecordLayout& layout, std::span<std::byte> record, int fieldIndex) {
    const FieldDecl& f = layout.fields[static_cast<std::size_t>(fieldIndex)];
    return FieldRef{record.data() + f.offset, f.type, f.size};
}

void clearField(FieldRef field, bool high) {
    switch (field.type) {
        case FieldType::String:
            // Strings have no highest value worth positioning on; they clear to blanks.
            std::fill_n(field.data, field.size, std::byte{' '});
            return;
        case FieldType::Real:
            // max() is the largest finite double, so infinity would still order above it.
            storeReal(field.data, high ? std::numeric_limits<double>::max() : 0.0);
            return;
        case FieldType::LongDate:
            storeLong(field.data, high ? std::numeric_limits<std::int32_t>::max() : 0);
            return;
        case FieldType::Byte:
            *field.data = high ? std::byte{0xFF} : std::byte{0};
            return;
        case FieldType::Decimal:
            storeDecimalHundredths(field.data, field.size, high ? maxDecimalHundredths(field.size) : 0);
            return;
    }
}

void clearRecord(const RecordLayout& layout, std::span<std::byte> record) {
    for (std::size_t i = 0; i < layout.fields.size(); ++i) clearField(fieldRef(layout, record, static_cast<int>(i)));
}

void clearMemo(std::span<std::byte> memo) { std::fill(memo.begin(), memo.end(), std::byte{' '}); }

bool sameBytes(std::span<const std::byte> a, std::span<const std::byte> b) {
    // An empty span may hold a null pointer, which memcmp must not be given even for a length of
    // 0.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

bool isClear(const RecordLayout& layout, std::span<const std::byte> record) {
    // The vector starts as zeros, so bytes that belong to no field must be 0 in the record too for
    // it to count as clear. A record of another size is not clear.
    std::vector<std::byte> cleared(layout.recordSize);
    clearRecord(layout, cleared);
    return sameBytes(cleared, record);
}

namespace {
template <class T>
int order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareField(const FieldDecl& f, const std::byte* a, const std::byte* b) {
    switch (f.type) {
        case FieldType::Real: return order(loadReal(a), loadReal(b));
        case FieldType::LongDate: return order(loadLong(a), loadLong(b));
        case FieldType::Byte: return order(std::to_integer<int>(*a), std::to_integer<int>(*b));
        case FieldType::Decimal:
            // An undecodable value orders below every number, so that it still has one place.
            return order(loadDecimalHundredths(a, f.size), loadDecimalHundredths(b, f.size));
        case FieldType::String: break;
    }
    // memcmp compares unsigned bytes, so characters above 127 sort after all ASCII ones. Upper and
    // lower case stay distinct.
    const int c = std::memcmp(a, b, f.size);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

int compareByKey(const RecordLayout& layout, int key, const std::byte* a, const std::byte* b) {
    for (const int index : layout.keys[static_cast<std::size_t>(key)].fields) {
        const FieldDecl& f = layout.fields[static_cast<std::size_t>(index)];
        // The first field that differs decides. For records (5, "B") and (5, "C") the first field
        // gives 0 and the second gives -1, which is the result.
        if (const int c = compareField(f, a + f.offset, b + f.offset); c != 0) return c;
    }
    return 0;
}

}  // namespace zeb

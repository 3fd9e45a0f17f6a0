#include "runtime/records/layout.h"

#include <algorithm>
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
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool isClear(const RecordLayout& layout, std::span<const std::byte> record) {
    std::vector<std::byte> cleared(layout.recordSize);
    clearRecord(layout, cleared);
    return sameBytes(cleared, record);
}

}  // namespace zeb

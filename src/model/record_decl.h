#pragma once
// The machinery that turns one field list into a packed record struct, its field table and
// compile-time checks of every offset and size. A field list is a macro taking X and calling
// X(name, type, offset, size) once per field, in record order; `type` is a FieldType name.
#include <cstddef>
#include <cstdint>

#include "runtime/core/field.h"
#include "runtime/records/layout.h"

// The C++ member for each field type. STRING(n) is n blank-padded code page 437 bytes; DECIMAL
// is the packed bytes (see runtime/core/decimal.h); LongDate is the day number (see records.h).
#define ZEB_MEMBER_Real(name, size) double name;
#define ZEB_MEMBER_LongDate(name, size) std::int32_t name;
#define ZEB_MEMBER_Byte(name, size) std::uint8_t name;
#define ZEB_MEMBER_String(name, size) char name[size];
#define ZEB_MEMBER_Decimal(name, size) std::byte name[size];

#define ZEB_DECLARE_MEMBER(name, type, offset, size) ZEB_MEMBER_##type(name, size)
#define ZEB_FIELD_INDEX(name, type, offset, size) name,
#define ZEB_FIELD_DECL(name, type, offset, size) \
    ::zeb::FieldDecl{#name, ::zeb::FieldType::type, offset, size},
#define ZEB_CHECK_FIELD(name, type, offset, size)                                  \
    static_assert(offsetof(Self, name) == (offset), "offset of " #name);          \
    static_assert(sizeof(Self::name) == (size), "size of " #name);

// Declares `struct Record` (packed, no gaps), `namespace Index { enum : int {field...}; }` and
// `inline constexpr FieldDecl FieldTable[]`, and checks every declared offset and size and the
// record's total size at compile time.
#define ZEB_DECLARE_RECORD(Record, Index, FieldTable, FIELDS, total)   \
    struct __attribute__((packed)) Record {                            \
        FIELDS(ZEB_DECLARE_MEMBER)                                     \
    };                                                                 \
    struct Record##Checks {                                            \
        using Self = Record;                                           \
        FIELDS(ZEB_CHECK_FIELD)                                        \
        static_assert(sizeof(Self) == (total), "size of " #Record);    \
    };                                                                 \
    namespace Index {                                                  \
    enum : int { FIELDS(ZEB_FIELD_INDEX) };                            \
    }                                                                  \
    inline constexpr ::zeb::FieldDecl FieldTable[] = {FIELDS(ZEB_FIELD_DECL)};

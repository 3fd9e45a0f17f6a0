#pragma once
// A record file's layout, declared once as data: its fields (name, type, offset, size), its
// keys and its memo. Storage schemas, clearing, comparison and conversion all derive from it.
#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/core/field.h"

namespace zeb {

struct FieldDecl {
    std::string_view name;  // without the prefix: "PROJECT_NO"
    FieldType type;
    std::size_t offset;
    std::size_t size;
};

struct KeyDecl {
    std::string_view name;          // without the prefix: "PROJECT_KEY"
    std::span<const int> fields;    // indexes into RecordLayout::fields, most significant first
    bool unique;
};

struct MemoDecl {
    std::string_view name;  // "PROJECT_TEXT"
    std::size_t size;
};

struct RecordLayout {
    std::string_view fileName;  // "PROJECT"
    std::string_view prefix;    // "PRO"
    std::size_t recordSize;
    std::span<const FieldDecl> fields;
    std::span<const KeyDecl> keys;
    MemoDecl memo;
};

// The buffers a record file reads into and writes from.
struct RecordBuffers {
    std::span<std::byte> record;  // layout.recordSize bytes
    std::span<std::byte> memo;    // layout.memo.size bytes
};

// Layout-driven operations on buffers.
void clearRecord(const RecordLayout& layout, std::span<std::byte> record);  // blanks and zeros
void clearMemo(std::span<std::byte> memo);                                   // blanks
// A single field to blank/zero, or with high = true a number to its highest value.
void clearField(FieldRef field, bool high = false);
bool sameBytes(std::span<const std::byte> a, std::span<const std::byte> b);
bool isClear(const RecordLayout& layout, std::span<const std::byte> record);
FieldRef fieldRef(const RecordLayout& layout, std::span<std::byte> record, int fieldIndex);
// Orders two records by key `key` of the layout (< 0, 0, > 0): numbers and dates by value,
// strings byte by byte.
int compareByKey(const RecordLayout& layout, int key, const std::byte* a, const std::byte* b);

}  // namespace zeb

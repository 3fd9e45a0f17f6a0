#pragma once
// The five dictionary files: their records, keys and memos, declared once as field lists, and
// the one global record-and-memo buffer of each file (PRO, STR, ELE, KIN, LIB).
//
// Buffers are addressed by field name: PRO.PROJECT_NO, STR.STRUCTURE, LIB.LENGTH, and the memo
// as PRO.PROJECT_TEXT. The record bytes are the base part of each buffer (ProjectRecord, ...),
// the memo follows them.
//
// Field types in C++:
//   REAL      double
//   LONG date std::int32_t day number: 0 = no date; day 4 = 1 January 1801, counted in days
//             since 28 December 1800 (runtime/core/date.h converts to and from the calendar)
//   BYTE      std::uint8_t, 0 or 1 for check boxes
//   STRING(n) char[n], code page 437 bytes, blank padded, no terminator (see text/setText)
//   DECIMAL   std::byte[3], signed packed decimal with 2 places (runtime/core/decimal.h)
#include <cstddef>
#include <span>
#include <string_view>

#include "model/record_decl.h"

#define ZEB_PROJECT_FIELDS(X)               \
    X(PROJECT_NO, Real, 0, 8)               \
    X(PROJECT_NAME, String, 8, 60)          \
    X(DATE_OF_PROJECT, LongDate, 68, 4)     \
    X(DATE_COMPLETED, LongDate, 72, 4)      \
    X(PROJECT_MILES, String, 76, 40)

#define ZEB_STRUCTURE_FIELDS(X)             \
    X(PROJECT_NO, Real, 0, 8)               \
    X(STRUCTURE, String, 8, 40)             \
    X(DESCRIPTION, String, 48, 40)          \
    X(CATEGORY, String, 88, 10)             \
    X(STATUS, Byte, 98, 1)

#define ZEB_ELEMENTS_FIELDS(X)              \
    X(PROJECT_NO, Real, 0, 8)               \
    X(STRUCTURE, String, 8, 40)             \
    X(ELEMENT, String, 48, 40)              \
    X(DESCRIPTION, String, 88, 78)          \
    X(FIELDUSED, Byte, 166, 1)              \
    X(DATATYPE, String, 167, 20)            \
    X(FORMAT, String, 187, 40)              \
    X(LENGTH, Real, 227, 8)                 \
    X(USE, String, 235, 78)                 \
    X(COLUMN, Real, 313, 8)                 \
    X(RULES_TEXT, String, 321, 255)

#define ZEB_KEYS_INDX_FIELDS(X)             \
    X(PROJECT_NO, Real, 0, 8)               \
    X(STRUCTURE, String, 8, 40)             \
    X(KEY_INDEX_NAME, String, 48, 40)       \
    X(DESCRIPTION, String, 88, 78)          \
    X(ELEMENT, String, 166, 40)             \
    X(ASC_DESC, String, 206, 15)            \
    X(TYPE_OF_INDEX, String, 221, 40)

#define ZEB_LIBRARY_FIELDS(X)               \
    X(FIELD_TYPE_DEF, String, 0, 20)        \
    X(DATATYPE, String, 20, 13)             \
    X(FORMAT, String, 33, 15)               \
    X(LENGTH, Decimal, 48, 3)

ZEB_DECLARE_RECORD(ProjectRecord, ProjectField, ProjectFields, ZEB_PROJECT_FIELDS, 116)
ZEB_DECLARE_RECORD(StructureRecord, StructureField, StructureFields, ZEB_STRUCTURE_FIELDS, 99)
ZEB_DECLARE_RECORD(ElementsRecord, ElementsField, ElementsFields, ZEB_ELEMENTS_FIELDS, 576)
ZEB_DECLARE_RECORD(KeysIndxRecord, KeysIndxField, KeysIndxFields, ZEB_KEYS_INDX_FIELDS, 261)
ZEB_DECLARE_RECORD(LibraryRecord, LibraryField, LibraryFields, ZEB_LIBRARY_FIELDS, 51)

// Memo sizes.
inline constexpr std::size_t PROJECT_TEXT_SIZE = 3120;
inline constexpr std::size_t STRUCTURE_NARRATIVE_SIZE = 600;
inline constexpr std::size_t ELEMENTS_COMMENTS_SIZE = 600;
inline constexpr std::size_t KEYS_INDX_COMMENTS_SIZE = 600;
inline constexpr std::size_t LIBRARY_TEXT_SIZE = 180;

// A file's global buffer: the record, then its memo (blank padded, no terminator).
struct ProjectBuffer : ProjectRecord { char PROJECT_TEXT[PROJECT_TEXT_SIZE]; };
struct StructureBuffer : StructureRecord { char NARRATIVE[STRUCTURE_NARRATIVE_SIZE]; };
struct ElementsBuffer : ElementsRecord { char COMMENTS[ELEMENTS_COMMENTS_SIZE]; };
struct KeysIndxBuffer : KeysIndxRecord { char COMMENTS[KEYS_INDX_COMMENTS_SIZE]; };
struct LibraryBuffer : LibraryRecord { char TEXT[LIBRARY_TEXT_SIZE]; };

extern ProjectBuffer PRO;
extern StructureBuffer STR;
extern ElementsBuffer ELE;
extern KeysIndxBuffer KIN;
extern LibraryBuffer LIB;

// Key numbers for getByKey, set, setAt, next ... (the order of each layout's keys).
inline constexpr int PRO_PROJECT_KEY = 0;    // PROJECT_NO, unique
inline constexpr int STR_STRUCTURE_KEY = 0;  // PROJECT_NO, STRUCTURE, unique
inline constexpr int ELE_ELEMENT_KEY = 0;    // PROJECT_NO, STRUCTURE, ELEMENT, unique
inline constexpr int KIN_KEY_IDX_KEY = 0;    // PROJECT_NO, STRUCTURE, KEY_INDEX_NAME, unique
inline constexpr int LIB_LIB_KEY = 0;        // FIELD_TYPE_DEF, duplicates allowed
inline constexpr int LIB_LOOKUP_KEY = 1;     // DATATYPE, duplicates allowed

// The layouts the record-file services work from.
extern const zeb::RecordLayout ProjectLayout;
extern const zeb::RecordLayout StructureLayout;
extern const zeb::RecordLayout ElementsLayout;
extern const zeb::RecordLayout KeysIndxLayout;
extern const zeb::RecordLayout LibraryLayout;
// The five, in that order.
std::span<const zeb::RecordLayout* const> dictionaryLayouts();

// The record and memo bytes of a buffer, as the record-file services take them.
zeb::RecordBuffers buffersOf(ProjectBuffer& b);
zeb::RecordBuffers buffersOf(StructureBuffer& b);
zeb::RecordBuffers buffersOf(ElementsBuffer& b);
zeb::RecordBuffers buffersOf(KeysIndxBuffer& b);
zeb::RecordBuffers buffersOf(LibraryBuffer& b);

// Fields are read and set by name: text(PRO.PROJECT_NAME), setText(STR.STRUCTURE, "Orders").
using zeb::setText;
using zeb::text;

/*
 * Defines the global buffers of the dictionary files and describes each file to the record-file
 * services. A layout joins the field table made from the header's field list, the key lists
 * declared here, and the memo's name and size; buffersOf() hands out the matching bytes of a
 * buffer. Compile-time checks tie key numbers and buffer sizes to these declarations, so a
 * mismatch stops the build.
 */
#include "model/records.h"

#include <span>
#include <string_view>

// Globals start as zero bytes, not blanks, until a read or a clear fills them.
ProjectBuffer PRO;
StructureBuffer STR;
ElementsBuffer ELE;
KeysIndxBuffer KIN;
LibraryBuffer LIB;

namespace {
// Each list holds field numbers in order of significance. PROJECT_NO leads the project files'
// keys, which keeps a project's records together and lets the last record by key give the highest
// project number.
constexpr int kProjectKey[] = {ProjectField::PROJECT_NO};
constexpr int kStructureKey[] = {StructureField::PROJECT_NO, StructureField::STRUCTURE};
constexpr int kElementKey[] = {ElementsField::PROJECT_NO, ElementsField::STRUCTURE,
                               ElementsField::ELEMENT};
constexpr int kKeyIdxKey[] = {KeysIndxField::PROJECT_NO, KeysIndxField::STRUCTURE,
                              KeysIndxField::KEY_INDEX_NAME};
constexpr int kLibKey[] = {LibraryField::FIELD_TYPE_DEF};
constexpr int kLookupKey[] = {LibraryField::DATATYPE};

// The flag is true for a unique key and false where duplicates are allowed.
constexpr zeb::KeyDecl kProjectKeys[] = {{"PROJECT_KEY", kProjectKey, true}};
constexpr zeb::KeyDecl kStructureKeys[] = {{"STRUCTURE_KEY", kStructureKey, true}};
constexpr zeb::KeyDecl kElementsKeys[] = {{"ELEMENT_KEY", kElementKey, true}};
constexpr zeb::KeyDecl kKeysIndxKeys[] = {{"KEY_IDX_KEY", kKeyIdxKey, true}};
constexpr zeb::KeyDecl kLibraryKeys[] = {{"LIB_KEY", kLibKey, false},
                                         {"LOOKUP_KEY", kLookupKey, false}};

// The key numbers of records.h are places in these lists: each must still name its key when a
// list changes.
constexpr bool keyAt(std::span<const zeb::KeyDecl> keys, int number, std::string_view name) {
    // The range tests come first, so a number outside the list gives false and fails the assertion
    // without indexing past the end.
    return number >= 0 && static_cast<std::size_t>(number) < keys.size() && keys[number].name == name;
}
static_assert(keyAt(kProjectKeys, PRO_PROJECT_KEY, "PROJECT_KEY"));
static_assert(keyAt(kStructureKeys, STR_STRUCTURE_KEY, "STRUCTURE_KEY"));
static_assert(keyAt(kElementsKeys, ELE_ELEMENT_KEY, "ELEMENT_KEY"));
static_assert(keyAt(kKeysIndxKeys, KIN_KEY_IDX_KEY, "KEY_IDX_KEY"));
static_assert(keyAt(kLibraryKeys, LIB_LIB_KEY, "LIB_KEY"));
static_assert(keyAt(kLibraryKeys, LIB_LOOKUP_KEY, "LOOKUP_KEY"));

// The memo follows the record bytes directly, so a buffer is one contiguous image.
static_assert(sizeof(ProjectBuffer) == sizeof(ProjectRecord) + PROJECT_TEXT_SIZE);
// Here 99 + 600 = 699 bytes; any padding between record and memo would make the sum fail.
static_assert(sizeof(StructureBuffer) == sizeof(StructureRecord) + STRUCTURE_NARRATIVE_SIZE);
static_assert(sizeof(ElementsBuffer) == sizeof(ElementsRecord) + ELEMENTS_COMMENTS_SIZE);
static_assert(sizeof(KeysIndxBuffer) == sizeof(KeysIndxRecord) + KEYS_INDX_COMMENTS_SIZE);
static_assert(sizeof(LibraryBuffer) == sizeof(LibraryRecord) + LIBRARY_TEXT_SIZE);

// Record must be named by the caller, as it cannot be deduced; the memo's size comes from the
// array itself. The result refers to the buffer's own bytes, so writing through it changes the
// buffer, which must outlive it.
template <class Record, class Buffer, std::size_t N>
zeb::RecordBuffers buffers(Buffer& b, char (&memo)[N]) {
    auto* base = reinterpret_cast<std::byte*>(static_cast<Record*>(&b));
    return {{base, sizeof(Record)}, {reinterpret_cast<std::byte*>(memo), N}};
}
}  // namespace

// The record size and field table come from the same field list, while the memo size is the
// constant that also sizes the buffer's array.
const zeb::RecordLayout ProjectLayout{"PROJECT", "PRO", sizeof(ProjectRecord), ProjectFields,
                                      kProjectKeys, {"PROJECT_TEXT", PROJECT_TEXT_SIZE}};
const zeb::RecordLayout StructureLayout{"STRUCTURE", "STR", sizeof(StructureRecord), StructureFields,
                                        kStructureKeys, {"NARRATIVE", STRUCTURE_NARRATIVE_SIZE}};
const zeb::RecordLayout ElementsLayout{"ELEMENTS", "ELE", sizeof(ElementsRecord), ElementsFields,
                                       kElementsKeys, {"COMMENTS", ELEMENTS_COMMENTS_SIZE}};
const zeb::RecordLayout KeysIndxLayout{"KEYS_INDX", "KIN", sizeof(KeysIndxRecord), KeysIndxFields,
                                       kKeysIndxKeys, {"COMMENTS", KEYS_INDX_COMMENTS_SIZE}};
const zeb::RecordLayout LibraryLayout{"LIBRARY", "LIB", sizeof(LibraryRecord), LibraryFields,
                                      kLibraryKeys, {"TEXT", LIBRARY_TEXT_SIZE}};

std::span<const zeb::RecordLayout* const> dictionaryLayouts() {
    // Static because the returned span only refers to the array.
    static const zeb::RecordLayout* const all[] = {&ProjectLayout, &StructureLayout, &ElementsLayout, &KeysIndxLayout,
                                                   &LibraryLayout};
    return all;
}

zeb::RecordBuffers buffersOf(ProjectBuffer& b) { return buffers<ProjectRecord>(b, b.PROJECT_TEXT); }
zeb::RecordBuffers buffersOf(StructureBuffer& b) { return buffers<StructureRecord>(b, b.NARRATIVE); }
zeb::RecordBuffers buffersOf(ElementsBuffer& b) { return buffers<ElementsRecord>(b, b.COMMENTS); }
zeb::RecordBuffers buffersOf(KeysIndxBuffer& b) { return buffers<KeysIndxRecord>(b, b.COMMENTS); }
zeb::RecordBuffers buffersOf(LibraryBuffer& b) { return buffers<LibraryRecord>(b, b.TEXT); }

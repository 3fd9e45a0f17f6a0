/*
 * Finds which dictionary file a report field belongs to by comparing its address with each file's
 * buffers, and returns a function that fetches that file's stored text on each call.
 */
#include "reports/stored_report_text.h"

#include <functional>

#include "model/files.h"

namespace {
bool within(const std::byte* p, std::span<std::byte> bytes) {
    // The function objects order pointers into unrelated buffers, which the built-in operators do
    // not guarantee.
    return std::greater_equal<const std::byte*>()(p, bytes.data()) && std::less<const std::byte*>()(p, bytes.data() + bytes.size());
}
}  // namespace

zeb::Report::StoredTextLookup dictionaryStoredText(const zeb::FieldRef& field) {
    for (zeb::RecordFile* file : {&ProjectFile(), &StructureFile(), &ElementsFile(), &KeysIndxFile(), &LibraryFile()}) {
        const zeb::RecordBuffers b = file->buffers();
        if (field.data == b.memo.data()) return [file] { return file->storedText(zeb::kMemoField); };
        if (!within(field.data, b.record)) continue;
        // With fields at offsets 0 and 4, an address 4 bytes in gives i = 1.
        const auto offset = static_cast<std::size_t>(field.data - b.record.data());
        const auto& fields = file->layout().fields;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].offset == offset) return [file, i] { return file->storedText(static_cast<int>(i)); };
        // Inside this record but at no field's start: no other file is tried.
        return {};
    }
    return {};
}

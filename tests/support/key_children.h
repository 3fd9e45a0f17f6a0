/*
 * Supplies what a generic child-list trial needs to run on key records: seed rows, conversions
 * between plain values, record buffers and SQL rows, and the predicate and key tuple for working
 * out the expected list. A Station binds the files and sets the parent, and its family then lists
 * that parent's keys. The plain value is the common form, so entries read through a buffer and
 * through SQL can be compared with the same operator.
 */
#pragma once
// Keys and indexes as a child family of the work-list trials: the keys of one structure in the
// KEYS_INDX file, through the family the key form uses (the dictionary files bound to the
// trial's directory, the structure in the STRUCTURE buffer). The file also holds the keys of
// the structures "Order" and "Orders archive" around the edited one, project 2's "Orders".
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "model/files.h"
#include "model/records.h"
#include "model/structure_children.h"
#include "support/child_family.h"

namespace zeb::test {

// A key as values: text without its padding.
struct StoredKeyEntry {
    double project = 0;
    std::string structure, name, description, element, ascDesc, type, comments;
    friend bool operator==(const StoredKeyEntry&, const StoredKeyEntry&) = default;
};

// Found by GoogleTest through the argument's namespace; failures then show project, structure and
// name instead of raw bytes.
inline void PrintTo(const StoredKeyEntry& k, std::ostream* os) { *os << k.project << "/" << k.structure << "/" << k.name; }

struct KeyChildren {
    using Value = StoredKeyEntry;
    using Buffer = KeysIndxBuffer;
    static constexpr const char* kFamilyName = "Keys";
    static constexpr double kEditedProject = 2;
    static constexpr const char* kEditedStructure = "Orders";

    static const RecordLayout& layout() { return KeysIndxLayout; }
    static constexpr int kKey = KIN_KEY_IDX_KEY;
    static constexpr std::size_t kLineSize = 60;
    static std::vector<std::string> headings() { return {"Key/index Name          Element       More-- Asc/desc"}; }
    static std::string keyLine(const KeysIndxBuffer& b) {
        return std::string(text(b.KEY_INDEX_NAME)) + " " + std::string(text(b.ELEMENT));
    }

    class Station {
    public:
        // The order matters: the files are bound before any buffer is touched, and the parent's
        // fields are set after the clearing, which would otherwise wipe them. The family comes
        // last, when the parent it belongs to stands in STR.
        explicit Station(const std::filesystem::path& dir) {
            bindDictionaryFiles(testDriver(dir));
            clearBuffers(StructureFile());
            STR.PROJECT_NO = kEditedProject;
            setText(STR.STRUCTURE, kEditedStructure);
            // The line is built from the shared KIN buffer at the time of the call, so it shows
            // whichever key was read last.
            family_ = structureChildren(KeysIndxFile(), KIN_KEY_IDX_KEY, [] { return keyLine(KIN); });
        }
        RecordFile& file() { return KeysIndxFile(); }
        const ChildFamily& family() const { return family_; }
        std::string line(const KeysIndxBuffer& b) const { return keyLine(b); }

    private:
        ChildFamily family_;
    };

    // Resets the record and the memo first, so that nothing of an entry filled in earlier remains
    // behind a shorter text.
    static void fill(KeysIndxBuffer& b, const StoredKeyEntry& k) {
        b = {};
        clearRecord(KeysIndxLayout, buffersOf(b).record);
        clearMemo(buffersOf(b).memo);
        b.PROJECT_NO = k.project;
        setText(b.STRUCTURE, k.structure);
        setText(b.KEY_INDEX_NAME, k.name);
        setText(b.DESCRIPTION, k.description);
        setText(b.ELEMENT, k.element);
        setText(b.ASC_DESC, k.ascDesc);
        setText(b.TYPE_OF_INDEX, k.type);
        setText(b.COMMENTS, k.comments);
    }
    static StoredKeyEntry valueOf(const KeysIndxBuffer& b) {
        return {b.PROJECT_NO,           trimmed(text(b.STRUCTURE)), trimmed(text(b.KEY_INDEX_NAME)),
                trimmed(text(b.DESCRIPTION)), trimmed(text(b.ELEMENT)), trimmed(text(b.ASC_DESC)),
                trimmed(text(b.TYPE_OF_INDEX)), trimmed(text(b.COMMENTS))};
    }

    // The order here is shared with fromRow and sqlValues; a column added or moved must change in
    // all three.
    static constexpr const char* kColumns =
        "PROJECT_NO, STRUCTURE, KEY_INDEX_NAME, DESCRIPTION, ELEMENT, ASC_DESC, TYPE_OF_INDEX, COMMENTS";
    // Positions 1 to 8 match kColumns from left to right; index 0 is not read.
    static StoredKeyEntry fromRow(const Row& r) {
        return {realAt(r, 1), r.at(2), r.at(3), r.at(4), r.at(5), r.at(6), r.at(7), r.at(8)};
    }
    // std::to_string writes a double with six decimals, so project 2 goes into the statement as
    // 2.000000.
    static std::string sqlValues(const StoredKeyEntry& k) {
        return std::to_string(k.project) + ", " + sqlText(k.structure) + ", " + sqlText(k.name) + ", " +
               sqlText(k.description) + ", " + sqlText(k.element) + ", " + sqlText(k.ascDesc) + ", " + sqlText(k.type) +
               ", " + sqlText(k.comments);
    }

    // Returns references into k, so the tuple must not outlive the entry it was made from.
    static auto key(const StoredKeyEntry& k) { return std::tie(k.project, k.structure, k.name); }
    static bool ofEditedParent(const StoredKeyEntry& k) {
        return k.project == kEditedProject && k.structure == kEditedStructure;
    }
    static constexpr auto kName = &StoredKeyEntry::name;
    static constexpr auto kDescription = &StoredKeyEntry::description;
    static constexpr auto kMemo = &StoredKeyEntry::comments;
    static constexpr std::size_t kNameSize = sizeof(KeysIndxRecord::KEY_INDEX_NAME);

    // Zero padding keeps text order equal to number order up to 999: childName(7) is "Key 007" and
    // sorts before "Key 010".
    static std::string childName(int i) {
        char name[24];
        std::snprintf(name, sizeof name, "Key %03d", i);
        return name;
    }

    // `perParent` keys in each of the structures around the edited one and in it.
    static std::vector<StoredKeyEntry> seed(int perParent) {
        // Each structure name is the beginning of the next, so a list that matched only a prefix
        // would pick up foreign keys. The fields vary with i: key 0 is a descending index without
        // a comment, key 1 an ascending key with one, key 2 a descending key without.
        std::vector<StoredKeyEntry> rows;
        for (const char* structure : {"Order", "Orders", "Orders archive"})
            for (int i = 0; i < perParent; ++i)
                rows.push_back({kEditedProject, structure, childName(i), "Description of " + childName(i),
                                "ELEMENT_" + std::to_string(i), i % 2 ? "Ascending" : "Descending", i % 3 ? "Key" : "Index",
                                i % 3 == 1 ? "Comment on " + childName(i) : ""});
        return rows;
    }

    static StoredKeyEntry newChild(std::string_view name, std::string_view description) {
        return {kEditedProject, kEditedStructure, std::string(name), std::string(description), "NEW_ELEMENT", "Ascending",
                "Key", ""};
    }

    // Each change touches one field outside key(), so the changed entry keeps its identity and its
    // place in the order.
    static std::vector<FieldChange<StoredKeyEntry>> fieldChanges() {
        return {{"Description", [](StoredKeyEntry& k) { k.description += " (new)"; }},
                {"AscDesc", [](StoredKeyEntry& k) { k.ascDesc = k.ascDesc == "Ascending" ? "Descending" : "Ascending"; }}};
    }
};

}  // namespace zeb::test

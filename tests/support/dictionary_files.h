/*
 * Each seeding or reading call opens a station of its own on the fixture's driver, works through
 * that station's buffer and drops it on return, so tests exchange plain vectors with the files.
 * Seeding adds row by row and stops at the first refusal; reading walks the file by a key and
 * takes the padding off the text. loadStructure differs: it works on the program's STRUCTURE file
 * and its shared STR buffer, where the code under test then finds the record.
 */
#pragma once
// The dictionary's files in a fresh directory, bound as the program's files, with the recording
// screen installed; stations of their own to seed projects, structures and keys and to read
// them back as plain values.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "model/files.h"
#include "support/project_files.h"

namespace zeb::test {

// Equality includes the id, so two read-backs are equal only if each record also kept its place in
// the file. Seeding ignores the id: a literal left at id 0 won't match the row read back under
// another id.
struct StoredStructure {
    double project = 0;
    std::string name;
    std::string description;
    std::string category;
    int status = 0;
    std::string narrative;
    long id = 0;  // the record's id in the file
    friend bool operator==(const StoredStructure&, const StoredStructure&) = default;
};

struct StoredKey {
    double project = 0;
    std::string structure;
    std::string name;
    std::string description;
    std::string element;
    std::string ascDesc;
    std::string type;
    std::string comments;
    long id = 0;
    friend bool operator==(const StoredKey&, const StoredKey&) = default;
};

using StructureStation = Station<StructureBuffer>;
using KeyStation = Station<KeysIndxBuffer>;

class DictionaryFiles : public ProjectFiles {
protected:
    // A fresh directory has no file yet, so the first open answers FileNotFound; the file is then
    // created and opened again. Seeding and reading can therefore come in either order.
    template <class S>
    std::unique_ptr<S> openStation(const RecordLayout& layout) {
        auto s = std::make_unique<S>(driver, layout);
        if ((*s)->open(OpenMode::Shared) == Status::FileNotFound) {
            (*s)->create();
            (*s)->open(OpenMode::Shared);
        }
        return s;
    }

    void seedStructures(const std::vector<StoredStructure>& rows) {
        auto s = openStation<StructureStation>(StructureLayout);
        for (const StoredStructure& r : rows) {
            // The buffer is reused for the whole loop; without this, fields that the plain row
            // doesn't carry would keep what the previous add left in them.
            s->clear();
            s->buf.PROJECT_NO = r.project;
            setText(s->buf.STRUCTURE, r.name);
            setText(s->buf.DESCRIPTION, r.description);
            setText(s->buf.CATEGORY, r.category);
            // Stored in one byte, so only 0 to 255 survive: 256 would be written as 0.
            s->buf.STATUS = static_cast<std::uint8_t>(r.status);
            setText(s->buf.NARRATIVE, r.narrative);
            // ASSERT_EQ leaves only this function, which must return void for it; the test body
            // itself runs on after a failure.
            ASSERT_EQ((*s)->add(), Status::Ok) << r.name;
        }
    }

    void seedKeys(const std::vector<StoredKey>& rows) {
        auto s = openStation<KeyStation>(KeysIndxLayout);
        for (const StoredKey& r : rows) {
            s->clear();
            s->buf.PROJECT_NO = r.project;
            setText(s->buf.STRUCTURE, r.structure);
            setText(s->buf.KEY_INDEX_NAME, r.name);
            setText(s->buf.DESCRIPTION, r.description);
            setText(s->buf.ELEMENT, r.element);
            setText(s->buf.ASC_DESC, r.ascDesc);
            setText(s->buf.TYPE_OF_INDEX, r.type);
            setText(s->buf.COMMENTS, r.comments);
            ASSERT_EQ((*s)->add(), Status::Ok) << r.name;
        }
    }

    // Every structure in key order.
    std::vector<StoredStructure> structures() {
        std::vector<StoredStructure> out;
        auto s = openStation<StructureStation>(StructureLayout);
        (*s)->set(STR_STRUCTURE_KEY);
        // Any status but Ok ends the walk, so the rows read so far are returned without an error.
        while ((*s)->next() == Status::Ok) {
            const auto& b = s->buf;
            // The values are matched to the fields by position. Most neighbours are strings, so a
            // swapped pair would still compile; keep the order of StoredStructure.
            out.push_back({b.PROJECT_NO, trimmed(text(b.STRUCTURE)), trimmed(text(b.DESCRIPTION)),
                           trimmed(text(b.CATEGORY)), b.STATUS, trimmed(text(b.NARRATIVE)),
                           std::stol((*s)->position())});
        }
        return out;
    }

    std::vector<StoredKey> keys() {
        std::vector<StoredKey> out;
        auto s = openStation<KeyStation>(KeysIndxLayout);
        (*s)->set(KIN_KEY_IDX_KEY);
        while ((*s)->next() == Status::Ok) {
            const auto& b = s->buf;
            out.push_back({b.PROJECT_NO, trimmed(text(b.STRUCTURE)), trimmed(text(b.KEY_INDEX_NAME)),
                           trimmed(text(b.DESCRIPTION)), trimmed(text(b.ELEMENT)), trimmed(text(b.ASC_DESC)),
                           trimmed(text(b.TYPE_OF_INDEX)), trimmed(text(b.COMMENTS)), std::stol((*s)->position())});
        }
        return out;
    }

    // Names only, for compact expectations: (project, name).
    std::vector<std::pair<double, std::string>> structureNames() {
        std::vector<std::pair<double, std::string>> out;
        for (const StoredStructure& s : structures()) out.emplace_back(s.project, s.name);
        return out;
    }

    // Puts structure (project, name) into the STRUCTURE buffers as the file's current record,
    // as the structure pickers leave the highlighted one.
    void loadStructure(double project, std::string_view name) {
        OpenFileGuard(StructureFile());
        // The lookup takes its key from the buffer, so the project and name are set after the
        // clearing, and the successful read fills in the remaining fields. The structure must have
        // been seeded before.
        clearBuffers(StructureFile());
        STR.PROJECT_NO = project;
        setText(STR.STRUCTURE, name);
        ASSERT_EQ(StructureFile().getByKey(STR_STRUCTURE_KEY), Status::Ok);
    }
};

}  // namespace zeb::test

/*
 * Extends the seeding and reading of the base fixture to elements and library entries: fill turns
 * a plain value into a record buffer, and elements() turns buffers back into values. The two
 * filtered readers both start from elements() and split it, so for the same arguments each element
 * is in exactly one of them.
 */
#pragma once
// The dictionary files with elements and library entries, for the element tests.
#include <string>
#include <vector>

#include "support/library_files.h"
#include "runtime/text/strings.h"
#include "support/dictionary_files.h"

namespace zeb::test {

// Has no id, unlike StoredStructure and StoredKey: an element deleted and added again with the
// same values compares equal.
struct StoredElement {
    double project = 0;
    std::string structure;
    std::string name;
    std::string description;
    int fieldUsed = 0;
    std::string datatype;  // as stored: a leading blank is kept
    std::string format;
    double length = 0;
    std::string use;
    double column = 0;
    std::string rules;
    std::string comments;
    friend bool operator==(const StoredElement&, const StoredElement&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredElement. Two elements that differ only in description, fieldUsed, use, column or comments
// are unequal but print alike.
inline void PrintTo(const StoredElement& e, std::ostream* os) {
    *os << "{" << e.project << ", " << e.structure << ", " << e.name << ", '" << e.datatype << "', " << e.format
        << ", " << e.length << ", rules '" << e.rules << "'}";
}

// Puts element `e` into an ELEMENTS buffer, cleared first.
inline void fill(ElementsBuffer& b, const StoredElement& e) {
    // Record and memo are separate buffers and are cleared separately, so nothing of the previous
    // element stays when a buffer is used again.
    clearRecord(ElementsLayout, buffersOf(b).record);
    clearMemo(buffersOf(b).memo);
    b.PROJECT_NO = e.project;
    setText(b.STRUCTURE, e.structure);
    setText(b.ELEMENT, e.name);
    setText(b.DESCRIPTION, e.description);
    b.FIELDUSED = static_cast<std::uint8_t>(e.fieldUsed);
    setText(b.DATATYPE, e.datatype);
    setText(b.FORMAT, e.format);
    b.LENGTH = e.length;
    setText(b.USE, e.use);
    b.COLUMN = e.column;
    setText(b.RULES_TEXT, e.rules);
    setText(b.COMMENTS, e.comments);
}

using ElementStation = Station<ElementsBuffer>;

class ElementFiles : public DictionaryFiles {
protected:
    void seedElements(const std::vector<StoredElement>& rows) {
        auto s = openStation<ElementStation>(ElementsLayout);
        for (const StoredElement& r : rows) {
            fill(s->buf, r);
            ASSERT_EQ((*s)->add(), Status::Ok) << r.name;
        }
    }

    // Every element in key order; text without its trailing blanks (leading ones kept).
    std::vector<StoredElement> elements() {
        std::vector<StoredElement> out;
        auto s = openStation<ElementStation>(ElementsLayout);
        (*s)->set(ELE_ELEMENT_KEY);
        // Cuts at the end only, so " Numeric" comes back with its blank and differs from
        // "Numeric". The copy into a string matters too, as the next record is read into the same
        // buffer.
        const auto t = [](std::string_view v) { return std::string(clip(v)); };
        while ((*s)->next() == Status::Ok) {
            const auto& b = s->buf;
            out.push_back({b.PROJECT_NO, t(text(b.STRUCTURE)), t(text(b.ELEMENT)), t(text(b.DESCRIPTION)), b.FIELDUSED,
                           t(text(b.DATATYPE)), t(text(b.FORMAT)), b.LENGTH, t(text(b.USE)), b.COLUMN,
                           t(text(b.RULES_TEXT)), t(text(b.COMMENTS))});
        }
        return out;
    }

    // The elements of structure (project, structure).
    std::vector<StoredElement> elementsOf(double project, std::string_view structure) {
        std::vector<StoredElement> out;
        // Structure names repeat across projects, so both parts must match; the name is compared
        // without padding.
        for (const StoredElement& e : elements())
            if (e.project == project && e.structure == structure) out.push_back(e);
        return out;
    }

    // Every element of other structures than (project, structure).
    std::vector<StoredElement> elementsBesides(double project, std::string_view structure) {
        std::vector<StoredElement> out;
        // Negates the pair, not each part: besides (2, "Orders"), both (1, "Orders") and (2,
        // "Order") are kept.
        for (const StoredElement& e : elements())
            if (!(e.project == project && e.structure == structure)) out.push_back(e);
        return out;
    }

    // The first entry refused ends the seeding and is named in the failure; those before it stay
    // in the file.
    void seedLibrary(const std::vector<StoredEntry>& entries) {
        auto s = openStation<LibraryStation>(LibraryLayout);
        for (const StoredEntry& e : entries) {
            fill(s->buf, e);
            ASSERT_EQ((*s)->add(), Status::Ok) << e.name;
        }
    }
};

}  // namespace zeb::test

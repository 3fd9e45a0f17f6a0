#pragma once
// Elements as a child family of the work-list trials: the elements of one structure in the
// ELEMENTS file, through the element family the element form uses (the dictionary files bound
// to the trial's directory, the structure in the STRUCTURE buffer). The file also holds the
// elements of the structures around the edited one: in each of projects 1 to 3 the structures
// "Order", "Orders" and "Orders archive"; the edited structure is project 2's "Orders".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/child_family.h"
#include "model/files.h"
#include "model/records.h"
#include "elements/element_family.h"
#include "support/element_files.h"

namespace zeb::test {

struct ElementChildren {
    // An element as values, as the element tests read them back: text without its padding.
    using Element = StoredElement;
    using Value = StoredElement;
    using Buffer = ElementsBuffer;
    static constexpr const char* kFamilyName = "Elements";
    static constexpr double kEditedProject = 2;
    static constexpr const char* kEditedStructure = "Orders";

    static const RecordLayout& layout() { return ElementsLayout; }
    static constexpr int kKey = ELE_ELEMENT_KEY;
    static constexpr std::size_t kLineSize = kElementLineSize;
    static std::vector<std::string> headings() { return elementHeadings(); }

    // The dictionary files on the trial's directory, the edited structure in the STRUCTURE
    // buffer, and the element family on them.
    class Station {
    public:
        explicit Station(const std::filesystem::path& dir) {
            bindDictionaryFiles(testDriver(dir));
            clearBuffers(StructureFile());
            STR.PROJECT_NO = kEditedProject;
            setText(STR.STRUCTURE, kEditedStructure);
            family_ = elementFamily();
        }
        RecordFile& file() { return ElementsFile(); }
        const ChildFamily& family() const { return family_; }
        // The line the element list shows for `b` (made in the ELEMENTS buffer).
        std::string line(const ElementsBuffer& b) const {
            ELE = b;
            return elementLine();
        }

    private:
        ChildFamily family_;
    };

    static void fill(ElementsBuffer& b, const Element& e) { zeb::test::fill(b, e); }

    static Element valueOf(const ElementsBuffer& b) {
        return {b.PROJECT_NO,           trimmed(text(b.STRUCTURE)), trimmed(text(b.ELEMENT)),
                trimmed(text(b.DESCRIPTION)), b.FIELDUSED,          trimmed(text(b.DATATYPE)),
                trimmed(text(b.FORMAT)), b.LENGTH,                  trimmed(text(b.USE)),
                b.COLUMN,               trimmed(text(b.RULES_TEXT)), trimmed(text(b.COMMENTS))};
    }

    // Quoted, as USE and COLUMN are SQL words; in lower case, as the server names them.
    static constexpr const char* kColumns =
        "\"project_no\", \"structure\", \"element\", \"description\", \"fieldused\", \"datatype\", \"format\", "
        "\"length\", \"use\", \"column\", \"rules_text\", \"comments\"";
    static Element fromRow(const Row& r) {
        return {realAt(r, 1), r.at(2),       r.at(3), r.at(4),        integerAt(r, 5), r.at(6),
                r.at(7),      realAt(r, 8),  r.at(9), realAt(r, 10), r.at(11),        r.at(12)};
    }
    static std::string sqlValues(const Element& e) {
        return std::to_string(e.project) + ", " + sqlText(e.structure) + ", " + sqlText(e.name) + ", " +
               sqlText(e.description) + ", " + std::to_string(e.fieldUsed) + ", " + sqlText(e.datatype) + ", " +
               sqlText(e.format) + ", " + std::to_string(e.length) + ", " + sqlText(e.use) + ", " +
               std::to_string(e.column) + ", " + sqlText(e.rules) + ", " + sqlText(e.comments);
    }

    static auto key(const Element& e) { return std::tie(e.project, e.structure, e.name); }
    static bool ofEditedParent(const Element& e) {
        return e.project == kEditedProject && e.structure == kEditedStructure;
    }
    static constexpr auto kName = &StoredElement::name;
    static constexpr auto kDescription = &StoredElement::description;
    static constexpr auto kMemo = &StoredElement::comments;
    static constexpr std::size_t kMemoSize = ELEMENTS_COMMENTS_SIZE;
    static constexpr std::size_t kNameSize = sizeof(ElementsRecord::ELEMENT);

    static std::string childName(int i) {
        char name[24];
        std::snprintf(name, sizeof name, "Element %03d", i);
        return name;
    }

    static constexpr int kFullMemoChild = 2;

    // `perParent` elements in each of the nine structures.
    static std::vector<Element> seed(int perParent) {
        std::vector<Element> rows;
        for (double project : {1.0, 2.0, 3.0})
            for (const char* structure : {"Order", "Orders", "Orders archive"})
                for (int i = 0; i < perParent; ++i) rows.push_back(seededElement(project, structure, i));
        return mixedOrder(rows);
    }

    static Element newChild(std::string_view name, std::string_view description) {
        return {kEditedProject, kEditedStructure, std::string(name), std::string(description), 1, "Numeric",
                "@n9.2", 9, "added", 1, "new", "new"};
    }

    static Element elsewhere() {
        return {kEditedProject, "Order", "Saved elsewhere", "by the other station", 0, "Alphanumeric", "@s20", 20,
                "", 0, "", ""};
    }

    static std::vector<FieldChange<Element>> fieldChanges() {
        return {{"Description", [](Element& e) { e.description += " (new)"; }},
                {"FieldUsed", [](Element& e) { e.fieldUsed = 1 - e.fieldUsed; }},
                {"Datatype", [](Element& e) { e.datatype = e.datatype == "Time" ? "Date" : "Time"; }},
                {"Format", [](Element& e) { e.format = e.format == "@t1" ? "@t3" : "@t1"; }},
                {"Length", [](Element& e) { e.length += 0.5; }},
                {"Use", [](Element& e) { e.use += " and totals"; }},
                {"Column", [](Element& e) { e.column += 1; }},
                {"Rules", [](Element& e) { e.rules = e.rules.empty() ? "Must not be blank." : e.rules.substr(1); }},
                {"CommentsAlone", changeMemo<Element, &StoredElement::comments>}};
    }

private:
    static Element seededElement(double project, const char* structure, int i) {
        static const char* const kTypes[] = {"Alphanumeric", "Numeric", "Date", "Lookup", "Currency", "Time", " Numeric"};
        static const char* const kFormats[] = {"@s20", "@n9.2", "@d1", "@s40", "@n$12.2", "@t1", "@n5"};
        static const double kLengths[] = {20, 9.2, 4, 40, 12.2, 4, 5};
        const std::string name = childName(i);
        std::string rules;
        while (rules.size() < static_cast<std::size_t>((i * 53) % 250)) rules += "Must be checked against the rule. ";
        rules = rules.substr(0, std::min<std::size_t>(rules.size(), 255));
        while (!rules.empty() && rules.back() == ' ') rules.pop_back();
        std::string comments;
        if (i % 7 == kFullMemoChild % 7) {
            comments = std::string(ELEMENTS_COMMENTS_SIZE - 1, static_cast<char>('a' + i % 26)) + "!";
        } else if (i % 3 == 1) {
            comments = "Comment on " + name + " of " + structure + ": where it comes from.";
        }
        return {project, structure, name, "Description of " + name, i % 2, kTypes[i % 7], kFormats[i % 7],
                kLengths[i % 7], i % 4 == 0 ? "" : "Shown on the " + std::string(structure) + " screen",
                static_cast<double>(i * 10 + 1), rules, comments};
    }
};

}  // namespace zeb::test

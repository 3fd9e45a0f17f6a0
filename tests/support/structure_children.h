/*
 * Supplies the data, edits and conversions that trials of a child family need when the children
 * are structures. Structure is the plain value that tests compare; fill and valueOf carry it into
 * and out of a record buffer, sqlValues and fromRow into and out of SQL text in the order of
 * kColumns. Station binds one buffer to a file and describes project 2's records to a ChildFamily
 * through callbacks on that same buffer. seed fills projects 1 to 3, and kEditedProject picks out
 * the rows under edit.
 */
#pragma once
// Structures as a child family of the work-list trials: the structures of one project in the
// STRUCTURE file, with a station configured as the structure form does it. Projects 1 and 3 lie
// on either side of the edited project 2.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/child_family.h"
#include "model/records.h"

namespace zeb::test {

// One structure as values; text without its padding.
struct Structure {
    double project = 0;
    std::string name;
    std::string description;
    std::string category;
    int status = 0;
    std::string narrative;
    friend bool operator==(const Structure&, const Structure&) = default;
};

inline void PrintTo(const Structure& s, std::ostream* os) {
    *os << "{" << s.project << ", \"" << s.name << "\", \"" << s.description << "\", \"" << s.category << "\", "
        << s.status << ", " << s.narrative.size() << " chars of narrative}";
}

struct StructureChildren {
    using Value = Structure;
    using Buffer = StructureBuffer;
    static constexpr const char* kFamilyName = "Structures";
    static constexpr double kEditedProject = 2;

    static const RecordLayout& layout() { return StructureLayout; }
    static constexpr int kKey = STR_STRUCTURE_KEY;
    static constexpr std::size_t kLineSize = 60;
    static std::vector<std::string> headings() { return {"     Structure Name" + std::string(26, ' ') + "Category"}; }

    // The list line of the structure form: four blanks, the whole name, a blank, the category.
    static std::string structureLine(const StructureBuffer& b) {
        return "    " + std::string(text(b.STRUCTURE)) + " " + std::string(text(b.CATEGORY));
    }

    // A STRUCTURE file of its own and the edited project's structures as a family.
    class Station {
    public:
        // The callbacks capture this and work on station_.buf, so the object must keep its address
        // while family_ is in use. ofParent judges whatever record the buffer holds at that
        // moment, and copyParentKey overwrites the project number there.
        explicit Station(const std::filesystem::path& dir) : driver_(dir), station_(driver_, StructureLayout) {
            family_.file = station_.file.get();
            family_.key = STR_STRUCTURE_KEY;
            family_.parentFields = [] { return 1; };
            family_.copyParentKey = [this] { station_.buf.PROJECT_NO = kEditedProject; };
            family_.ofParent = [this] { return station_.buf.PROJECT_NO == kEditedProject; };
            family_.displayLine = [this] { return structureLine(station_.buf); };
        }
        RecordFile& file() { return *station_.file; }
        const ChildFamily& family() const { return family_; }
        std::string line(const StructureBuffer& b) const { return structureLine(b); }

    private:
        // Declared before station_, which is constructed from it and is destroyed first.
        TestDriver driver_;
        zeb::test::Station<StructureBuffer> station_;
        ChildFamily family_;
    };

    // Record and memo are cleared first, so that a reused buffer brings nothing over from its last
    // record. The status is narrowed to one byte: only 0 to 255 come back unchanged through
    // valueOf.
    static void fill(StructureBuffer& b, const Structure& s) {
        clearRecord(StructureLayout, buffersOf(b).record);
        clearMemo(buffersOf(b).memo);
        b.PROJECT_NO = s.project;
        setText(b.STRUCTURE, s.name);
        setText(b.DESCRIPTION, s.description);
        setText(b.CATEGORY, s.category);
        b.STATUS = static_cast<std::uint8_t>(s.status);
        setText(b.NARRATIVE, s.narrative);
    }

    static Structure valueOf(const StructureBuffer& b) {
        return {b.PROJECT_NO, trimmed(text(b.STRUCTURE)), trimmed(text(b.DESCRIPTION)), trimmed(text(b.CATEGORY)),
                b.STATUS, trimmed(text(b.NARRATIVE))};
    }

    static constexpr const char* kColumns = "PROJECT_NO, STRUCTURE, DESCRIPTION, CATEGORY, STATUS, NARRATIVE";
    // The values of kColumns are expected from index 1 on, in that order; a column added there
    // needs its place here and in sqlValues too.
    static Structure fromRow(const Row& r) {
        return {realAt(r, 1), r.at(2), r.at(3), r.at(4), integerAt(r, 5), r.at(6)};
    }
    static std::string sqlValues(const Structure& s) {
        return std::to_string(s.project) + ", " + sqlText(s.name) + ", " + sqlText(s.description) + ", " +
               sqlText(s.category) + ", " + std::to_string(s.status) + ", " + sqlText(s.narrative);
    }

    // std::tie holds references into s, so the result must not outlive the Structure passed in.
    static auto key(const Structure& s) { return std::tie(s.project, s.name); }
    static bool ofEditedParent(const Structure& s) { return s.project == kEditedProject; }
    static constexpr auto kName = &Structure::name;
    static constexpr auto kDescription = &Structure::description;
    static constexpr auto kMemo = &Structure::narrative;
    static constexpr std::size_t kMemoSize = STRUCTURE_NARRATIVE_SIZE;
    static constexpr std::size_t kNameSize = sizeof(StructureRecord::STRUCTURE);

    // Leading zeros make the names sort as their numbers do, up to 999: Structure 009 comes before
    // Structure 010.
    static std::string childName(int i) {
        char name[24];
        std::snprintf(name, sizeof name, "Structure %03d", i);
        return name;
    }

    static constexpr int kFullMemoChild = 2;

    // `perParent` structures in each of projects 1 to 3, so that the commit must find where the
    // edited project's children start and where they end.
    static std::vector<Structure> seed(int perParent) {
        static const char* const kCategories[] = {"Table", " Screen", " file", " local", " global", ""};
        std::vector<Structure> rows;
        for (int n = 0; n < 3 * perParent; ++n) {
            // Integer division groups the rows by project. With perParent 5, n = 7 gives project 1
            // + 1 = 2 and i = 2: Structure 002, status 0, with a full narrative. With perParent 0
            // the loop never runs, so nothing divides by zero.
            const double project = 1 + n / perParent;
            const int i = n % perParent;
            const std::string name = childName(i);
            rows.push_back({project, name, "Description of " + name, kCategories[i % 6], i % 2, narrativeOf(i, n)});
        }
        return mixedOrder(rows);
    }

    static Structure newChild(std::string_view name, std::string_view description) {
        return {kEditedProject, std::string(name), std::string(description), " local", 1, "new"};
    }

    static Structure elsewhere() { return {3, "Saved elsewhere", "by the other station", "", 0, ""}; }

    // The category and status changes always give a value other than the old one; 1 - status swaps
    // 0 and 1, the two that seed uses.
    static std::vector<FieldChange<Structure>> fieldChanges() {
        return {{"Description", [](Structure& s) { s.description += " (new)"; }},
                {"Category", [](Structure& s) { s.category = s.category == " global" ? " Screen" : " global"; }},
                {"Status", [](Structure& s) { s.status = 1 - s.status; }},
                {"NarrativeAlone", changeMemo<Structure, &Structure::narrative>}};
    }

private:
    static std::string narrativeOf(int i, int n) {
        // The closing mark is the last character that fits the size, so a narrative cut short by
        // even one character shows.
        if (i % 7 == kFullMemoChild % 7) return std::string(STRUCTURE_NARRATIVE_SIZE - 1, static_cast<char>('a' + n % 26)) + "!";
        return n % 3 == 0 ? "" : "Narrative of structure " + std::to_string(n) + ": what it holds and why.";
    }
};

}  // namespace zeb::test

#pragma once
// The project that the export and site benchmarks write out: project 1 with 1,000 structures
// of 50 elements and two keys each, then one structure of project 2, which ends the project.
#include <string>

#include "model/files.h"
#include "project_records.h"
#include "bench_support.h"
#include "data_directory.h"
#include "shell/open_file_guard.h"

namespace zeb::bench {

constexpr int kStructures = 1000;
constexpr int kElementsEach = 50;
constexpr int kKeysEach = 2;

// Project 1 with every structure, then one structure of project 2, which ends the export.
struct ExportData : DataDirectory {
    ExportData() {
        addProjects(2, [](int) { return std::string(); });
        fill(StructureFile(), [](int p, int s, int) {
            STR.PROJECT_NO = p;
            setText(STR.STRUCTURE, "Structure " + std::to_string(s));
            setText(STR.DESCRIPTION, "Description of structure " + std::to_string(s));
            setText(STR.CATEGORY, s % 3 ? "Table" : " Screen");
            STR.STATUS = 1;
            setText(STR.NARRATIVE, words("narrative", s % 20));
        }, 1);
        fill(ElementsFile(), [](int p, int s, int e) {
            const int i = s * kElementsEach + e;
            fillElement(p, s, e, i);
            // A pipe, which Markdown must escape, and a used field.
            setText(ELE.DESCRIPTION, "Description of element " + std::to_string(i) + " | of the structure");
            ELE.FIELDUSED = 1;
        }, kElementsEach);
        fill(KeysIndxFile(), [](int p, int s, int k) {
            KIN.PROJECT_NO = p;
            setText(KIN.STRUCTURE, "Structure " + std::to_string(s));
            setText(KIN.KEY_INDEX_NAME, "Key" + std::to_string(k));
            setText(KIN.DESCRIPTION, "Key " + std::to_string(k) + " of the structure");
            setText(KIN.ELEMENT, "ELEMENT_" + std::to_string(k));
            setText(KIN.ASC_DESC, "Ascending");
            setText(KIN.TYPE_OF_INDEX, "Key");
            setText(KIN.COMMENTS, "");
        }, kKeysEach);
    }
    // `each` records per structure of project 1, and of the one structure of project 2, in
    // one transaction; `set(project, structure, n)` fills the buffer.
    template <class Set>
    static void fill(zeb::RecordFile& file, Set set, int each) {
        OpenFileGuard(file);
        file.beginTransaction(5);
        for (int s = 1; s <= kStructures + 1; ++s)
            for (int n = 1; n <= each; ++n) {
                clearBuffers(file);
                set(s <= kStructures ? 1 : 2, s, n);
                file.add();
            }
        file.commit();
    }
};

}  // namespace zeb::bench

#pragma once
// Records for the benchmarks that print or show them. Projects added through the record-file
// services in one transaction to the project file bound now: numbered 1..count, with names,
// dates and milestones that vary, and the comments `commentsOf` gives each. Elements filled
// into the ELEMENTS buffer with values that vary as in a real dictionary.
#include <functional>
#include <string>

#include "model/files.h"
#include "model/records.h"
#include "runtime/core/date.h"
#include "shell/open_file_guard.h"
#include "bench_support.h"

namespace zeb::bench {

inline void addProjects(int count, const std::function<std::string(int)>& commentsOf) {
    OpenFileGuard(ProjectFile());
    RecordFile& file = ProjectFile();
    file.beginTransaction(5);
    const std::int32_t start = *dayNumber(1994, 3, 15);
    for (int i = 1; i <= count; ++i) {
        clearBuffers(file);
        PRO.PROJECT_NO = i;
        setText(PRO.PROJECT_NAME, "Project number " + std::to_string(i) + " of the county");
        PRO.DATE_OF_PROJECT = start + i % 3000;
        PRO.DATE_COMPLETED = i % 2 ? start + 4000 : 0;
        setText(PRO.PROJECT_MILES, "Milestone " + std::to_string(i % 17));
        setText(PRO.PROJECT_TEXT, commentsOf(i));
        file.add();
    }
    file.commit();
}

// Element `e` of "Structure <s>" of `project`, the `i`th element of the file, into the cleared
// ELEMENTS buffer.
inline void fillElement(int project, int s, int e, int i) {
    ELE.PROJECT_NO = project;
    setText(ELE.STRUCTURE, "Structure " + std::to_string(s));
    setText(ELE.ELEMENT, "ELEMENT_" + std::to_string(e));
    setText(ELE.DESCRIPTION, "Description of element " + std::to_string(i) + " of the structure");
    setText(ELE.DATATYPE, " Alphanumeric");
    setText(ELE.FORMAT, "@s" + std::to_string(e % 40 + 1));
    ELE.LENGTH = e % 40 + 1;
    setText(ELE.USE, "Used on screen " + std::to_string(i % 13));
    ELE.COLUMN = e;
    setText(ELE.RULES_TEXT, words("rule", 5 + i % 20));
    setText(ELE.COMMENTS, words("comment", 10 + i % 30));
}

}  // namespace zeb::bench

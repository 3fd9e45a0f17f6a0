#pragma once
// Projects for the benchmarks that print or show them, added through the record-file services
// in one transaction to the project file bound now: numbered 1..count, with names, dates and
// milestones that vary, and the comments `commentsOf` gives each.
#include <functional>
#include <string>

#include "dictionary/files.h"
#include "dictionary/records.h"
#include "runtime/core/date.h"
#include "shell/open_file_guard.h"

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

}  // namespace zeb::bench

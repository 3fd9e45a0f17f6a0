#pragma once
// The project list's window (the program's own), its headings and lines, over a PROJECT file
// of any driver, driven as the user's screen drives it.
#include <cstdio>
#include <cstdlib>

#include "model/records.h"
#include "pickers/project_list_line.h"
#include "pickers/project_list_window.h"
#include "runtime/records/record_file.h"
#include "runtime/widgets/browse.h"

namespace zeb::bench {

struct ProjectList {
    zeb::Browse browse;
    zeb::RecordFile& file;
    ProjectBuffer& buf;
    ProjectListWindow w{browse, file};
    zeb::Window& window = w.window;

    ProjectList(zeb::RecordFile& f, ProjectBuffer& b) : file(f), buf(b) {}

    void open() {
        window.open();
        browse.setHeadings(projectListHeadings());
        browse.start(file, PRO_PROJECT_KEY, window, w.list);
    }

    // Answers the browse until the highlighted project is shown; false when the key moved
    // nothing.
    bool settle() {
        for (;;) {
            switch (browse.step()) {
                case zeb::BrowseEvent::FormatLine:
                    browse.setLine(projectListLine(buf));
                    break;
                case zeb::BrowseEvent::HighlightMoved:
                    window.display(w.firstDetail, w.lastDetail);
                    return true;
                case zeb::BrowseEvent::CallAgain: return false;
                case zeb::BrowseEvent::NothingToList:
                case zeb::BrowseEvent::ControlEvent:
                    std::fprintf(stderr, "the project list is empty or a control completed\n");
                    std::exit(1);
            }
        }
    }
};

}  // namespace zeb::bench

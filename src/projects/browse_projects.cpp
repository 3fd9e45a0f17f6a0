#include "projects/browse_projects.h"

#include "dictionary/files.h"
#include "projects/project_list_line.h"
#include "projects/update_project.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/window.h"
#include "runtime/widgets/browse.h"
#include "shell/open_file_guard.h"

namespace {

zeb::FieldRef projectField(int index) {
    return zeb::fieldRef(ProjectLayout, ProjectFile().buffers().record, index);
}

// The browse leaves the highlighted project in the buffers as the file's current record,
// which is the record the form changes or deletes.
void editHighlighted(zeb::KeyCode request) {
    zeb::screen().setLastKey(request);
    UpdateProject();
}

void addProject() {
    clearBuffers(ProjectFile());
    zeb::screen().setLastKey(zeb::key::Insert);
    UpdateProject();
}

}  // namespace

void BrowseProjects() {
    zeb::RecordFile& file = ProjectFile();
    OpenFileGuard(file);

    zeb::Browse browse;
    zeb::Window w(25, 80, zeb::Placement::at(1, 1));
    w.text(1, 23, "Project Development Software Screen");
    w.box(3, 3, 14, 54, zeb::BoxTees{.leftRows = {6}, .bottomCols = {10}, .topCols = {}});
    const int list = w.list(4, 4, 10, 50, browse, 3);
    w.text(6, 61, "Project Date ");
    w.displayOnly(7, 62, "@d2", projectField(ProjectField::DATE_OF_PROJECT));
    w.text(9, 60, "Date completed ");
    w.displayOnly(10, 63, "@d2", projectField(ProjectField::DATE_COMPLETED));
    w.text(16, 4, "Project Milestone:");
    w.displayOnly(16, 22, "@s40", projectField(ProjectField::PROJECT_MILES));
    w.text(17, 4, "Comments:");
    const zeb::RecordBuffers buffers = file.buffers();
    const int comments = w.textBox(17, 13, 5, 60, {buffers.memo.data(), zeb::FieldType::String, buffers.memo.size()});
    const int add = w.button(23, 11, "  &Add  ");
    const int update = w.button(23, 25, "  &Update  ");
    const int remove = w.button(23, 39, "  &Remove  ");
    const int exit = w.button(23, 63, "  E&xit  ", zeb::key::Esc);
    const int firstDetail = list + 1;

    w.open();
    w.display();
    browse.setHeadings(projectListHeadings());
    browse.start(file, PRO_PROJECT_KEY, w, list);

    for (;;) {
        switch (browse.step()) {
            case zeb::BrowseEvent::FormatLine:
                browse.setLine(projectListLine());
                break;
            case zeb::BrowseEvent::HighlightMoved:
                w.display(firstDetail, comments);
                break;
            case zeb::BrowseEvent::NothingToList:
                clearBuffers(file);
                w.display();
                w.disable(update, remove);
                if (file.records() > 0) {
                    w.select(add);
                    break;
                }
                addProject();
                if (file.position(PRO_PROJECT_KEY).empty()) {
                    browse.end();
                    w.close();
                    return;
                }
                w.enable(update, remove);
                break;
            case zeb::BrowseEvent::ControlEvent: {
                const int c = w.completed();
                if (c == list) {
                    const zeb::KeyCode k = zeb::screen().lastKey();
                    if (k == zeb::key::Insert) {
                        addProject();
                    } else if (k == zeb::key::Delete || k == zeb::key::Enter || k == zeb::key::MouseDoubleClick) {
                        editHighlighted(k);
                    }
                } else if (c == add) {
                    addProject();
                    w.select(list);
                } else if (c == update) {
                    editHighlighted(zeb::key::Enter);
                    w.select(list);
                } else if (c == remove) {
                    editHighlighted(zeb::key::Delete);
                    w.select(list);
                } else if (c == exit) {
                    browse.end();
                    w.close();
                    return;
                }
                break;
            }
            case zeb::BrowseEvent::CallAgain:
                break;
        }
    }
}

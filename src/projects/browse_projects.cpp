/*
 * Connects the PROJECT browse to the project list window and to the project form, which handles
 * add, change and delete on the shared PROJECT buffers.
 */
#include "projects/browse_projects.h"

#include "model/files.h"
#include "pickers/project_list_line.h"
#include "pickers/project_list_window.h"
#include "projects/update_project.h"
#include "runtime/widgets/browse_list.h"
#include "shell/open_file_guard.h"

void BrowseProjects() {
    zeb::RecordFile& file = ProjectFile();
    OpenFileGuard(file);

    zeb::BrowseList browse(file, PRO_PROJECT_KEY);
    ProjectListWindow w(browse.source(), file);
    // The window comes before this call because its constructor sets the control numbers used
    // here; w is captured by reference and outlives run().
    browse.showIn(w.window, w.list, projectListHeadings())
        .formatLine([] { return projectListLine(PRO); })
        .onHighlightMoved([&w] { w.window.display(w.firstDetail, w.lastDetail); })
        .callsForm(UpdateProject, {.add = w.add, .change = w.update, .remove = w.remove, .setsKeyCode = true})
        .onButton(w.exit, zeb::BrowseList::leave);
    browse.run();
}

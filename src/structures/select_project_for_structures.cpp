#include "structures/select_project_for_structures.h"

#include "model/files.h"
#include "pickers/project_list_line.h"
#include "pickers/project_list_window.h"
#include "runtime/widgets/browse_list.h"
#include "shell/open_file_guard.h"
#include "structures/update_structures.h"

void SelectProjectForStructures() {
    zeb::RecordFile& file = ProjectFile();
    zeb::BrowseList browse(file, PRO_PROJECT_KEY);
    ProjectListWindow w(browse.source(), file);
    w.window.text(2, 23, "Select Project to update Structures");
    OpenFileGuard(file);
    OpenFileGuard(StructureFile());

    // UpdateStructures returns at once for a cleared project, so Add and Insert open nothing,
    // and Remove only opens the structures: nothing is ever added or removed here.
    browse.showIn(w.window, w.list, projectListHeadings())
        .formatLine([] { return projectListLine(PRO); })
        .onHighlightMoved([&w] { w.window.display(w.firstDetail, w.lastDetail); })
        .callsForm(UpdateStructures, {.add = w.add, .change = w.update, .remove = w.remove})
        .onButton(w.exit, zeb::BrowseList::leave);
    browse.run();
}

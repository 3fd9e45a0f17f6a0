/*
 * Lets the user browse all structures and calls the given form for the highlighted one. Two
 * buffers work together: the browse fills STRUCTURE, and readProjectOfStructure follows its
 * project number into PROJECT before a line is formatted or the highlight settles. The caller's
 * look supplies the texts and columns that differ between pickers.
 */
#include "pickers/structure_picker.h"

#include "model/files.h"
#include "runtime/widgets/browse_list.h"
#include "shell/open_file_guard.h"

void readProjectOfStructure() {
    zeb::RecordFile& projects = ProjectFile();
    // The key field is set in the buffer first, because getByKey looks up the value it finds
    // there.
    PRO.PROJECT_NO = STR.PROJECT_NO;
    // Without the clearing, a failed read could leave the name of an earlier line's project to be
    // shown for this structure.
    if (projects.getByKey(PRO_PROJECT_KEY) != zeb::Status::Ok) clearBuffers(projects);
}

void PickStructure(const StructurePickerLook& look, const std::function<void()>& form) {
    zeb::RecordFile& file = StructureFile();
    zeb::BrowseList browse(file, STR_STRUCTURE_KEY);
    zeb::Window w(25, 80, zeb::Placement::at(1, 1));
    w.text(1, look.titleColumn, look.title);
    w.box(2, 3, 13, 78);
    const int list = w.list(3, 4, 10, 74, browse.source(), 2);
    w.listControl(list).showFromColumn(look.firstColumnShown);
    w.text(14, 4, "Narrative:");
    const int narrative = w.displayOnlyTextBox(15, 4, 5, 60, zeb::memoOf(file));
    const int add = w.button(23, 11, " &Add |");
    const int update = w.button(23, look.updateColumn, " &Update |");
    const int trash = w.button(23, look.trashColumn, " &Trash |");
    const int exit = w.button(23, 63, "  E&xit  |", zeb::key::Esc);
    OpenFileGuard(file);
    // PROJECT must be open as well, since formatting a line reads from it.
    OpenFileGuard(ProjectFile());

    // The narrative shows the structure the form is called with: blank after Add and Insert.
    const auto showAndCallForm = [&w, narrative, &form] {
        w.display(narrative);
        form();
    };
    // The callbacks hold look, form and w by reference, so they may not be kept beyond this call.
    browse.showIn(w, list, look.headings)
        .formatLine([&look] {
            readProjectOfStructure();
            return look.line();
        })
        .onHighlightMoved([&w, narrative] {
            // Formatting lines leaves the project of the last formatted line in the buffers, so
            // the highlighted structure's project is read again here.
            readProjectOfStructure();
            w.display(narrative);
        })
        .callsForm(showAndCallForm, {.add = add, .change = update, .remove = trash, .setsKeyCode = true})
        .onButton(exit, zeb::BrowseList::leave);
    browse.run();
}

#include "keys/select_structure_for_keys.h"

#include "dictionary/files.h"
#include "keys/structure_pick_lines.h"
#include "keys/update_keys.h"
#include "runtime/widgets/browse_list.h"
#include "shell/open_file_guard.h"

void SelectStructureForKeys() {
    zeb::RecordFile& file = StructureFile();
    zeb::BrowseList browse(file, STR_STRUCTURE_KEY);
    zeb::Window w(25, 80, zeb::Placement::at(1, 1));
    w.text(1, 26, "Select Structure for Key Entry");
    w.box(2, 3, 13, 78);
    const int list = w.list(3, 4, 10, 74, browse.source(), 2);
    // A line is 75 characters before its padding and the list 74 columns: without its leading
    // blank the project number shows whole (a project 12 would otherwise read as 1).
    w.listControl(list).showFromColumn(1);
    w.text(14, 4, "Narrative:");
    const int narrative = w.displayOnlyTextBox(15, 4, 5, 60, zeb::memoOf(file));
    const int add = w.button(23, 11, " &Add |");
    const int update = w.button(23, 20, " &Update |");
    const int trash = w.button(23, 32, " &Trash |");
    const int exit = w.button(23, 63, "  E&xit  |", zeb::key::Esc);
    OpenFileGuard(file);
    OpenFileGuard(ProjectFile());

    // The narrative shows the structure UpdateKeys is called with: blank after Add and
    // Insert, for which UpdateKeys returns at once. Nothing is ever added or deleted here.
    const auto showAndUpdateKeys = [&w, narrative] {
        w.display(narrative);
        UpdateKeys();
    };
    browse.showIn(w, list, structurePickHeadings())
        .formatLine([] {
            readProjectOfStructure();
            return structurePickLine();
        })
        .onHighlightMoved([&w, narrative] {
            readProjectOfStructure();
            w.display(narrative);
        })
        .callsForm(showAndUpdateKeys, {.add = add, .change = update, .remove = trash, .setsKeyCode = true})
        .onButton(exit, zeb::BrowseList::leave);
    browse.run();
}

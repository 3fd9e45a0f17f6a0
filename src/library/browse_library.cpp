/*
 * Runs LIBRARY as a list in LIB_LIB_KEY order and leaves each change of a record to
 * UpdateLibraryItem. The browse list drives the window until Exit, and the text box below is
 * redrawn whenever the highlight moves.
 */
#include "library/browse_library.h"

#include "model/files.h"
#include "library/library_lines.h"
#include "library/update_library_item.h"
#include "runtime/screen/window.h"
#include "runtime/widgets/browse_list.h"
#include "shell/open_file_guard.h"

void BrowseLibrary() {
    zeb::RecordFile& file = LibraryFile();
    zeb::BrowseList browse(file, LIB_LIB_KEY);
    zeb::Window w(25, 80, zeb::Placement::at(1, 1));
    w.blockFrame(zeb::Window::FrameTop::FullBlocks);
    w.text(2, 29, "Library File Maintenance");
    w.text(17, 6, "Text:");
    const int text = w.displayOnlyTextBox(17, 12, 3, 60, zeb::memoOf(file));
    const int list = w.list(4, 12, 12, 57, browse.source(), 2);
    const int add = w.button(23, 11, " &Add |");
    const int update = w.button(23, 25, " &Update |");
    const int remove = w.button(23, 39, " &Remove |");
    const int exit = w.button(23, 63, "  E&xit  |", zeb::key::Esc);
    OpenFileGuard(file);

    // The item form learns its request from the last key code, so setsKeyCode is needed for a
    // pressed button to count as the matching key.
    browse.showIn(w, list, maintenanceHeadings())
        .formatLine(maintenanceLine)
        // The text shown is the highlighted entry's.
        .onHighlightMoved([&w, text] { w.display(text); })
        .callsForm(UpdateLibraryItem, {.add = add, .change = update, .remove = remove, .setsKeyCode = true})
        .onButton(exit, zeb::BrowseList::leave);
    browse.run();
}

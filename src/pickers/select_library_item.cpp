#include "pickers/select_library_item.h"

#include "model/files.h"
#include "library/library_lines.h"
#include "library/update_library_item.h"
#include "runtime/screen/window.h"
#include "runtime/widgets/browse_list.h"
#include "shell/open_file_guard.h"

LibraryChoice SelectLibraryItem() {
    zeb::RecordFile& file = LibraryFile();
    zeb::BrowseList browse(file, LIB_LIB_KEY);
    zeb::Window w(19, 67, zeb::Placement::centred());
    w.doubleBox(1, 17, 19, 67);
    w.text(1, 34, "Libary Selections");
    w.box(2, 2, 18, 13);
    const int list = w.list(3, 20, 15, 45, browse.source(), 2);
    const int add = w.button(4, 4, "  &Add  |", zeb::key::Insert);
    const int update = w.button(7, 4, " &Update |");
    const int remove = w.button(10, 4, " &Delete |", zeb::key::Delete);
    const int select = w.button(13, 4, " &Select |", zeb::key::Enter);
    const int abort = w.button(16, 4, " A&bort |", zeb::key::Esc);
    OpenFileGuard(file);

    // The highlighted entry, read afresh, is the choice. An empty list offers none, and an entry
    // another station deleted meanwhile is no choice either: the list shows what is left.
    LibraryChoice choice = LibraryChoice::None;
    const auto choose = [&choice, &browse] {
        if (!browse.rereadHighlighted()) return zeb::ListNext::KeepBrowsing;
        choice = LibraryChoice::Chosen;
        return zeb::ListNext::Leave;
    };
    // Entries are removed in Library Maintenance only: Delete (and its key) leaves the pop-up
    // as it was.
    const auto backToList = [&w, list] {
        w.select(list);
        return zeb::ListNext::KeepBrowsing;
    };
    browse.showIn(w, list, selectionHeadings())
        .formatLine(selectionLine)
        .callsForm(UpdateLibraryItem, {.add = add, .change = update, .remove = remove, .setsKeyCode = true})
        .onListKey(zeb::key::Enter, choose)
        .onListKey(zeb::key::MouseDoubleClick, choose)
        .onListKey(zeb::key::Delete, backToList)
        .onButton(remove, backToList)
        .onButton(select, choose)
        .onButton(abort, zeb::BrowseList::leave);
    browse.run();

    // Abort, Escape, or an empty library whose first entry was not added.
    if (choice == LibraryChoice::None) zeb::clearBuffers(file);
    return choice;
}

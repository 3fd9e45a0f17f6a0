#pragma once
// A list procedure on the browse service, given as a configuration: the record file and key,
// the window and its list control with the heading lines, the line of a record, and what to
// do on each report of the browse. The list owns the step loop; a handler that answers
// ListNext::Leave ends the browse, empties the list and closes the window.
//
//   zeb::BrowseList browse(ProjectFile(), PRO_PROJECT_KEY);
//   zeb::Window w(25, 80, zeb::Placement::at(1, 1));
//   const int list = w.list(4, 4, 10, 50, browse.source(), 3);
//   ...                                          // details, buttons add .. exit
//   browse.showIn(w, list, projectListHeadings())
//       .formatLine([] { return projectListLine(PRO); })
//       .onHighlightMoved([&] { w.display(firstDetail, lastDetail); })
//       .callsForm(UpdateProject, {.add = add, .change = update, .remove = remove,
//                                  .setsKeyCode = true})
//       .onButton(exit, zeb::BrowseList::leave);
//   browse.run();
//
// Lists that do more than call one form give their own handlers (onListKey, onButton,
// whenEmpty); callsForm is the usual set of them.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/records/record_file.h"
#include "runtime/screen/keys.h"
#include "runtime/screen/window.h"
#include "runtime/widgets/browse.h"

namespace zeb {

enum class ListNext { KeepBrowsing, Leave };
using ListHandler = std::function<ListNext()>;

// The answer to a file with nothing to list: the file's buffers are cleared, the window drawn
// again and the buttons that act on a highlighted record (firstDisabled..lastDisabled)
// disabled. When the file still holds records (none of them listed), the focus goes to `add`.
// When it holds none, `call` runs with the cleared buffers, as an add of the first record;
// if that leaves no current record in the file the list is left, otherwise the buttons are
// enabled again and browsing goes on. A list without `call` (a picker that adds nothing) is
// left at once, with the cleared buffers as its answer.
struct EmptyFileRule {
    int add = 0;
    int firstDisabled = 0;
    int lastDisabled = 0;
    std::function<void()> call;
};

// The buttons of a list whose every action calls one form (see callsForm).
struct FormButtons {
    int add = 0;
    int change = 0;  // change .. remove: the buttons that act on the highlighted record
    int remove = 0;
    // The form reads its request from the last key code, so a button sets it first (Insert,
    // Enter, Delete); on the list the key that completed it is already the last key code.
    bool setsKeyCode = false;
};

class BrowseList {
public:
    BrowseList(RecordFile& file, int key) : file_(file), key_(key) {}
    BrowseList(const BrowseList&) = delete;
    BrowseList& operator=(const BrowseList&) = delete;

    // What the window's list control shows: pass it to Window::list.
    ListSource& source() { return browse_; }

    BrowseList& showIn(Window& window, int listControl, std::vector<std::string> headings);
    // The line of the record in the file's buffers.
    BrowseList& formatLine(std::function<std::string()> line);
    // Runs when the buffers hold a newly highlighted record (or the same one, changed).
    BrowseList& onHighlightMoved(std::function<void()> hook);
    // The list completed by a key: Insert, Enter, MouseDoubleClick or Delete. Others do nothing.
    BrowseList& onListKey(KeyCode key, ListHandler handler);
    // A button of the window completed. Controls without a handler do nothing.
    BrowseList& onButton(int control, ListHandler handler);
    BrowseList& whenEmpty(EmptyFileRule rule);
    // Every action calls `form`: Insert on the list and the add button clear the buffers
    // first; Enter, a double click and Delete on the list and the change and remove buttons
    // call it for the highlighted record; after a button the focus goes back to the list. An
    // empty file calls it as the add button does.
    BrowseList& callsForm(std::function<void()> form, FormButtons buttons);

    // Opens the window and browses until a handler leaves; the window is closed on return.
    void run();

    static ListNext leave() { return ListNext::Leave; }
    // For a handler that chooses the highlighted record: reads it afresh into the buffers, false
    // when the list shows none or it has vanished from the file (Browse::rereadHighlighted).
    bool rereadHighlighted() { return browse_.rereadHighlighted(); }

private:
    ListNext answerEmptyFile();
    ListNext answerControl();
    void finish();

    RecordFile& file_;
    int key_;
    Browse browse_;
    Window* window_ = nullptr;
    int list_ = 0;
    std::vector<std::string> headings_;
    std::function<std::string()> line_;
    std::function<void()> highlightMoved_;
    std::map<KeyCode, ListHandler> listKeys_;
    std::map<int, ListHandler> buttons_;
    EmptyFileRule empty_;
};

}  // namespace zeb

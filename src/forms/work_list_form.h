#pragma once
// The parent/child work-list form: the children of one parent record listed in the upper part
// of a window, one child in a form below, all editing done on a work list in memory, and
// everything written in one transaction at Commit. The parent record is held while the window
// is open, so a second station cannot open the same parent's children meanwhile.
//
// A procedure configures it: the parent and child files, the headings and display line, the
// window with its controls by role, and which controls each mode enables.
//
//   WorkListForm form(settings);                 // parent, child family, headings, texts
//   zeb::Window w(25, 78, zeb::Placement::at(1, 2));
//   int list = w.list(4, 3, 6, 60, form.workList(), 1);
//   ... buttons, the child's fields, Save, Exit, Commit, Cancel ...
//   form.run(w, controls);                       // returns with the window closed
//
// In browse mode the list shows the children and the form follows the highlighted one; Add and
// Update switch to edit mode, Remove takes the child off the list. In edit mode only the form,
// Save and Exit are usable; Save puts the form's child into the list in key order. Commit makes
// the child file equal the list; Cancel throws every change away.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/work_list.h"
#include "model/work_list_file.h"
#include "runtime/records/record_file.h"
#include "runtime/screen/window.h"

struct WorkListFormSettings {
    zeb::RecordFile* parent = nullptr;  // its current record is the parent; held while open
    int parentWaitSeconds = 5;
    // The first two lines of the message shown when another station holds the parent.
    std::string heldLine1;
    std::string heldLine2;
    ChildFamily family;
    std::size_t lineSize = 0;           // the display line's length
    std::vector<std::string> headings;  // the fixed heading entries' lines
    int commitWaitSeconds = 2;          // the wait for the child file's transaction
    std::size_t memoryLimit = zeb::MemoryList::kUnlimited;
};

// A range of control numbers, first..last.
struct ControlRange {
    int first = 0;
    int last = 0;
};

struct WorkListControls {
    int list = 0;
    int add = 0, update = 0, remove = 0;
    int firstField = 0, lastField = 0;  // the child's fields and memo
    int save = 0, exit = 0, commit = 0, cancel = 0;
    ControlRange browseEnabled;  // enabled in browse mode, beside the list
    ControlRange editEnabled;    // enabled in edit mode
    // The button that Enter or a double click on the list presses in browse mode (0: none, the
    // list only shows the highlighted child).
    int enterButton = 0;
    // Controls of the procedure's own, and what each does when completed in edit mode (a
    // button pressed, a choice made).
    struct OwnControl {
        int control = 0;
        std::function<void()> action;
    };
    std::vector<OwnControl> editActions;
    // Runs when an edit starts (Add, Update), before the form takes the focus.
    std::function<void()> onEditStart;
};

class WorkListForm {
public:
    explicit WorkListForm(WorkListFormSettings settings);
    WorkListForm(const WorkListForm&) = delete;
    WorkListForm& operator=(const WorkListForm&) = delete;

    // The list control's source.
    WorkList& workList() { return list_; }

    // Returns at once when the parent buffer is clear (no parent chosen); tells the user when
    // another station holds the parent; otherwise runs the window until Commit succeeds or
    // Cancel is pressed, and returns with it closed.
    void run(zeb::Window& window, const WorkListControls& controls);

private:
    enum class Mode { None, Browse, Edit };
    enum class Action { None, Add, Update };

    bool holdParent();
    void load();
    void browseSetup();
    void editSetup();
    void onlyCancel();
    bool browseAction(int control);
    void editAction(int control);
    bool keepFocus();
    void showEntry(std::size_t n);
    void save();
    void remove();
    void afterNoChildren();
    bool commit();
    void leave();
    void clearChild();
    zeb::RecordBuffers childBuffers() const { return settings_.family.file->buffers(); }

    WorkListFormSettings settings_;
    WorkList list_;
    zeb::Window* window_ = nullptr;
    WorkListControls controls_;
    Mode mode_ = Mode::None;
    Action action_ = Action::None;
    bool loadedWhole_ = false;
    ParentHold parentHold_;  // the parent's hold and the children loaded under it
};

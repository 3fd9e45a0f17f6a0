#include "forms/work_list_form.h"

#include <string>
#include <utility>

#include "model/files.h"
#include "runtime/screen/screen.h"
#include "runtime/system/shutdown.h"
#include "shell/message_dialogs.h"
#include "shell/open_file_guard.h"

using zeb::Status;

namespace {

constexpr std::string_view kUnableToSave = "Unable to save your changes at this time.";

std::string errorLine(std::string_view text) { return "Error: " + std::string(text); }

void showMessage(std::string_view line1, std::string_view line2, std::string_view line3) {
    MessageLine1 = std::string(line1);
    MessageLine2 = std::string(line2);
    MessageLine3 = std::string(line3);
    ShowMessage();
}

}  // namespace

WorkListForm::WorkListForm(WorkListFormSettings settings)
    : settings_(std::move(settings)),
      list_(settings_.family.file->layout(), settings_.family.key, settings_.lineSize, settings_.memoryLimit) {}

void WorkListForm::run(zeb::Window& window, const WorkListControls& controls) {
    list_.clear();
    mode_ = Mode::None;
    action_ = Action::None;
    zeb::RecordFile& parent = *settings_.parent;
    if (zeb::isClear(parent.layout(), parent.buffers().record)) return;

    OpenFileGuard(*settings_.family.file);
    OpenFileGuard(parent);
    if (!holdParent()) return;
    // A hang-up or shutdown while the form is open leaves as Cancel would: nothing written.
    zeb::PendingWork undo([this] { settings_.parent->release(); });

    window_ = &window;
    controls_ = controls;
    // Exit leaves the form showing what was typed, the field being typed in included.
    window.keepTyping(controls_.exit);
    // The form follows the highlight, so that Update and Remove act on the child the user sees.
    window.listControl(controls_.list).onHighlightMoved([this](int line) {
        if (mode_ == Mode::Browse) showEntry(static_cast<std::size_t>(line));
    });
    window.open();
    browseSetup();
    load();

    for (;;) {
        const int completed = window.accept();
        if (mode_ == Mode::Browse) {
            if (!browseAction(completed)) break;
        } else if (mode_ == Mode::Edit) {
            editAction(completed);
        }
    }
    window_ = nullptr;
}

bool WorkListForm::holdParent() {
    const Status s = settings_.parent->hold(settings_.parentWaitSeconds);
    if (s == Status::Ok) return true;
    // Without the hold another station could change the children under the list.
    if (s == Status::ParentHeld && settings_.parent->heldByEarlierSession()) {
        ShowHeldByEarlierSession();
    } else if (s == Status::ParentHeld) {
        showMessage(settings_.heldLine1, settings_.heldLine2, "");
    } else {
        showMessage("This list cannot be opened now.", errorLine(zeb::errorText()), "Try again.");
    }
    return false;
}

// ---- loading

void WorkListForm::load() {
    zeb::Window& w = *window_;
    zeb::ListControl& listControl = w.listControl(controls_.list);
    for (const std::string& heading : settings_.headings) list_.addHeading(heading);
    w.display(controls_.list);

    // Until the visible rows are full the user watches the first page fill; after that the
    // list is drawn once, when loading ends.
    bool firstFill = true;
    parentHold_ = {settings_.parent, {}};
    const Status loaded = loadChildren(list_, settings_.family, [&] {
        if (!firstFill) return;
        w.display(controls_.list);
        firstFill = !listControl.isFull();
    }, &parentHold_.loaded);
    loadedWhole_ = loaded == Status::Ok;

    if (list_.hasChildren()) {
        // The form shows the first child as the file has it, memo included.
        zeb::RecordFile& child = *settings_.family.file;
        const std::size_t first = list_.firstChild();
        list_.read(first, childBuffers());
        child.reset(settings_.family.key, list_.position(first));
        child.next();
        w.select(controls_.list, static_cast<int>(first));
    } else {
        clearChild();
    }

    if (!loadedWhole_) {
        // A commit of a partial list would delete the children left out of it.
        showMessage("Unable to load every entry of this list.", errorLine(zeb::statusText(loaded)),
                    "Nothing can be saved: press " + w.buttonText(controls_.cancel) + ".");
        onlyCancel();
    } else if (!list_.hasChildren()) {
        w.disable(0);
        w.enable(controls_.add);
        w.enable(controls_.cancel);
        w.select(controls_.add);
    }
    w.display();
}

// ---- modes

void WorkListForm::browseSetup() {
    zeb::Window& w = *window_;
    w.disable(0);
    w.enable(controls_.list);
    w.enable(controls_.browseEnabled.first, controls_.browseEnabled.last);
    mode_ = Mode::Browse;
    if (list_.hasChildren()) {
        w.select(controls_.list);
    } else if (list_.entries() > 0) {  // not before the list is first loaded
        afterNoChildren();
    }
}

void WorkListForm::editSetup() {
    zeb::Window& w = *window_;
    mode_ = Mode::Edit;
    if (controls_.onEditStart) controls_.onEditStart();
    w.disable(0);
    w.enable(controls_.editEnabled.first, controls_.editEnabled.last);
    w.select(controls_.firstField);
}

void WorkListForm::onlyCancel() {
    window_->disable(0);
    window_->enable(controls_.cancel);
    window_->select(controls_.cancel);
}

void WorkListForm::afterNoChildren() {
    window_->disable(controls_.update);
    window_->disable(controls_.remove);
    window_->select(controls_.add);
}

// ---- browse mode

bool WorkListForm::browseAction(int control) {
    zeb::Window& w = *window_;
    if (!loadedWhole_) {
        if (control != controls_.cancel) return true;
        leave();
        return false;
    }
    if (!list_.hasChildren()) {
        w.disable(controls_.update);
        w.disable(controls_.remove);
    }

    if (control == controls_.list) {
        // The highlighted child becomes current; Insert and Delete on the list are the keys of
        // Add and Remove.
        showEntry(static_cast<std::size_t>(w.listControl(controls_.list).highlighted()));
        const zeb::KeyCode k = zeb::screen().lastKey();
        if (k == zeb::key::Insert) return browseAction(controls_.add);
        if (k == zeb::key::Delete) return browseAction(controls_.remove);
        if ((k == zeb::key::Enter || k == zeb::key::MouseDoubleClick) && controls_.enterButton != 0 &&
            w.isEnabled(controls_.enterButton))
            w.post(controls_.enterButton);
    } else if (control == controls_.add) {
        action_ = Action::Add;
        clearChild();  // a new child starts blank
        editSetup();
    } else if (control == controls_.update) {
        // With no child current (after a Remove) there is nothing to change.
        if (list_.current() == 0 || !w.isEnabled(controls_.update)) return keepFocus();
        action_ = Action::Update;
        editSetup();
    } else if (control == controls_.remove) {
        if (list_.current() == 0 || !w.isEnabled(controls_.remove)) return keepFocus();
        remove();
    } else if (control == controls_.commit) {
        return !commit();
    } else if (control == controls_.cancel) {
        leave();
        return false;
    } else if (w.control(control).isButton()) {
        // Save and Exit have nothing to do in browse mode. Escape presses Exit: the focus must
        // not stay on a button, where the next plain letter would press another (c: Commit).
        return keepFocus();
    }
    return true;
}

// A button that had nothing to act on gives the focus back to where it was.
bool WorkListForm::keepFocus() {
    zeb::Window& w = *window_;
    const int before = w.focusBeforePress();
    if (before != 0 && w.isEnabled(before)) w.select(before);
    return true;
}

void WorkListForm::showEntry(std::size_t n) {
    if (list_.read(n, childBuffers()) != Status::Ok) return;
    window_->display();
}

void WorkListForm::remove() {
    zeb::Window& w = *window_;
    list_.removeCurrent();
    clearChild();
    w.display();
    if (list_.hasChildren()) {
        w.select(controls_.list);
    } else {
        afterNoChildren();
    }
    action_ = Action::None;
}

// ---- edit mode

void WorkListForm::editAction(int control) {
    window_->display();
    if (control == controls_.save) {
        save();
    } else if (control == controls_.exit) {
        // The list is unchanged; the form shows what was typed until another child is chosen.
        // With no child to choose, what was given up is not left standing in the form.
        if (!list_.hasChildren()) clearChild();
        browseSetup();
    } else {
        for (const WorkListControls::OwnControl& own : controls_.editActions)
            if (own.control == control && own.action) own.action();
    }
}

void WorkListForm::save() {
    zeb::Window& w = *window_;
    settings_.family.copyParentKey();
    const std::string line = settings_.family.displayLine();
    const Status s = action_ == Action::Add ? list_.add(line, childBuffers(), "") : list_.putBack(line, childBuffers());
    if (s != Status::Ok) {
        // Nothing typed is lost: the form stays in edit mode with the user's values.
        showMessage("The entry could not be saved in the list.", errorLine(zeb::statusText(s)), "");
        w.select(controls_.firstField);
        return;
    }
    action_ = Action::None;
    w.clearPending();
    browseSetup();
    w.select(controls_.list, static_cast<int>(list_.current()));
    w.display();
}

// ---- commit and cancel

bool WorkListForm::commit() {
    zeb::Window& w = *window_;
    const CommitOutcome outcome = commitChildren(list_, settings_.family, settings_.commitWaitSeconds, &parentHold_);
    switch (outcome.result) {
        case CommitOutcome::Result::Written:
            leave();
            return true;
        case CommitOutcome::Result::TransactionBusy:
            showMessage(kUnableToSave, "Another user may be saving a transaction.", "Try again.");
            w.select(controls_.commit);
            return false;
        case CommitOutcome::Result::TransactionFailed:
        case CommitOutcome::Result::HoldUnconfirmed:
            showMessage(kUnableToSave, errorLine(outcome.errorText), "Try again.");
            w.select(controls_.commit);
            return false;
        case CommitOutcome::Result::WriteFailed:
            showMessage(kUnableToSave, errorLine(outcome.errorText), "Make any necessary changes and try again.");
            // The list shows the entry that failed, in the form as well.
            w.select(controls_.list, static_cast<int>(outcome.entry));
            showEntry(outcome.entry);
            return false;
        case CommitOutcome::Result::HoldLost:
            // The list may delete what another station saved: it is never written now.
            showMessage("The connection to the server was lost;", "another station changed this list meanwhile.",
                        "Nothing was saved: press Cancel.");
            onlyCancel();
            return false;
    }
    return false;
}

void WorkListForm::leave() {
    settings_.parent->release();
    list_.clear();
    window_->close();
}

void WorkListForm::clearChild() { clearBuffers(*settings_.family.file); }

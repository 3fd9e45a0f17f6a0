#include "forms/update_protocol.h"

#include <cstring>
#include <string>
#include <utility>

#include "model/files.h"
#include "runtime/screen/screen.h"
#include "runtime/system/shutdown.h"
#include "runtime/text/strings.h"
#include "shell/message_dialogs.h"
#include "shell/open_file_guard.h"

using zeb::Status;

RecordUpdateForm::RecordUpdateForm(UpdateFormSettings settings)
    : settings_(std::move(settings)),
      file_(*settings_.file),
      saved_(file_.layout()),
      snapshots_(file_.layout(), settings_.snapshotMemoryLimit) {
    std::memset(title_, ' ', sizeof title_);
}

zeb::FieldRef RecordUpdateForm::titleField() {
    return {reinterpret_cast<std::byte*>(title_), zeb::FieldType::String, sizeof title_};
}

void RecordUpdateForm::setTitle(std::string_view text) {
    setText(title_, zeb::centre(text, sizeof title_));
}

void RecordUpdateForm::run(zeb::Window& window, const UpdateFormControls& controls) {
    window_ = &window;
    controls_ = controls;
    setTitle("");
    request_ = Request::None;
    added_ = false;
    savedPosition_.clear();
    reservedPosition_.clear();
    snapshots_.clear();

    OpenFileGuard(file_);

    bool opens = true;
    switch (zeb::screen().lastKey()) {
        case zeb::key::Insert:
            if (settings_.reservation) {
                opens = reserve();
            } else {
                prepareAdd();
            }
            break;
        case zeb::key::Enter:
        case zeb::key::MouseDoubleClick:
            prepareChange();
            break;
        case zeb::key::Delete:
            prepareDelete();
            break;
        default:
            // Nothing was asked for: the form only shows the buffers and can only be left.
            onlyCancel();
            break;
    }
    if (opens) {
        // A hang-up or shutdown while the form is open undoes it as Cancel would.
        zeb::PendingWork undo([this] { cancel(); });
        formLoop();
    }
    snapshots_.clear();
    window.close();
    window_ = nullptr;
}

// ---- starting a request

bool RecordUpdateForm::reserve() {
    setTitle("Record will be added");
    const KeyReservation& rule = *settings_.reservation;
    for (;;) {
        if (!rule.computeKey()) return false;
        clearBuffers(file_);
        rule.storeKey();
        const Status s = file_.add();
        if (s == Status::DuplicateKey) continue;  // another station took the value meanwhile
        if (s != Status::Ok) {
            ReportFileError("Record could not be ADDed");
            snapshots_.clear();
            return false;
        }
        break;
    }
    added_ = true;
    reservedPosition_ = file_.position(settings_.key);
    file_.reset(settings_.key, reservedPosition_);
    file_.hold(settings_.reserveWaitSeconds);
    file_.next();
    if (ReportFileError("Could not READ Record")) {
        snapshots_.clear();
        return false;
    }
    // From here the new record is edited like any other; only the title still says "added".
    request_ = Request::Change;
    return true;
}

void RecordUpdateForm::prepareAdd() {
    setTitle("Record will be added");
    request_ = Request::Add;
    clearBuffers(file_);
}

void RecordUpdateForm::prepareChange() {
    setTitle("Record will be changed");
    request_ = Request::Change;
    saved_.copyFrom(buffers());
    Status s = snapshots_.insert(1, saved_);
    if (s == Status::Ok) s = snapshots_.insert(2, saved_);
    if (s != Status::Ok) {
        showSnapshotFailure(s);
        onlyCancel();
    }
    savedPosition_ = file_.position(settings_.key);
}

void RecordUpdateForm::prepareDelete() {
    setTitle("Select OK to delete");
    request_ = Request::Delete;
    // What the user is asked to delete; the delete goes ahead only on the record as shown.
    saved_.copyFrom(buffers());
    savedPosition_ = file_.position(settings_.key);
    window_->disable(0, 0);
    window_->enable(controls_.commit);
    window_->enable(controls_.cancel);
}

// ---- the form

void RecordUpdateForm::formLoop() {
    window_->open();
    window_->display();
    for (;;) {
        const int done = window_->accept();
        if (done == controls_.cancel) {
            cancel();
            return;
        }
        if (done == controls_.commit) {
            focusFirstField();
            window_->clearPending();
            if (commit() == Next::Close) return;
        }
    }
}

RecordUpdateForm::Next RecordUpdateForm::commit() {
    switch (request_) {
        case Request::Add: return addAtCommit();
        case Request::Delete: return deleteAtCommit();
        case Request::Change: return added_ ? ownRecordAtCommit() : changeAtCommit();
        case Request::None: break;
    }
    return Next::Edit;
}

RecordUpdateForm::Next RecordUpdateForm::addAtCommit() { return resultCheck(file_.add()); }

// The hold taken when the record was reserved is still in force.
RecordUpdateForm::Next RecordUpdateForm::ownRecordAtCommit() { return resultCheck(file_.put()); }

RecordUpdateForm::Next RecordUpdateForm::deleteAtCommit() {
    file_.reset(settings_.key, savedPosition_);
    file_.hold(settings_.commitWaitSeconds);
    const Status s = file_.next();
    if (file_.position(settings_.key) != savedPosition_) {
        // Another station deleted it already: there is nothing left to do.
        file_.release();
        snapshots_.clear();
        return Next::Close;
    }
    if (s == Status::RecordHeld) {
        // The read filled the buffers with the record as it stands: the form keeps showing
        // what the user confirmed, and the next attempt compares again.
        saved_.copyTo(buffers());
        showLocked();
        focusFirstField();
        file_.release();
        return Next::Edit;
    }
    if (s != Status::Ok) {
        ReportFileError("Unable to process current Record");
        MessageLine2 = "Unable to continue, Press OK to exit";
        ShowMessage();
        snapshots_.clear();
        return Next::Close;
    }
    if (!saved_.same(buffers())) {
        // Another station changed it since it was shown: the user sees its values and confirms
        // again. The hold stays until the next attempt, as for a change.
        saved_.copyFrom(buffers());
        showChangedElsewhere();
        window_->display();
        return Next::Edit;
    }
    return resultCheck(file_.remove());
}

RecordUpdateForm::Next RecordUpdateForm::changeAtCommit() {
    // The user's values become entry 2; the comparison is against the baseline, entry 1.
    saved_.copyFrom(buffers());
    Status s = snapshots_.insert(2, saved_);
    if (s == Status::Ok) s = snapshots_.load(1, saved_);
    if (s != Status::Ok) {
        // Without entry 2 the user's values could not be told from an older attempt's.
        showSnapshotFailure(s);
        onlyCancel();
        return Next::Edit;
    }

    file_.reset(settings_.key, savedPosition_);
    file_.hold(settings_.commitWaitSeconds);
    s = file_.next();
    if (s == Status::RecordHeld) {
        // The read filled the buffers with the record as it stands; the screen still shows the
        // user's values, and they are what the next attempt must write.
        snapshots_.load(2, saved_);
        saved_.copyTo(buffers());
        showLocked();
        focusFirstField();
        file_.release();
        return Next::Edit;
    }
    if (s != Status::Ok) {
        ReportFileError("File Access Error");
        file_.release();
        snapshots_.clear();
        onlyCancel();
        return Next::Edit;
    }
    if (!saved_.sameRecord(buffers()) || !saved_.sameMemo(buffers())) {
        // The other station's version is the new baseline; the hold stays until the next attempt.
        saved_.copyFrom(buffers());
        snapshots_.overwrite(1, saved_);
        showChangedElsewhere();
        focusFirstField();
        window_->display();
        return Next::Edit;
    }
    snapshots_.load(2, saved_);
    saved_.copyTo(buffers());
    return resultCheck(file_.put());
}

RecordUpdateForm::Next RecordUpdateForm::resultCheck(Status status) {
    if (status == Status::Ok) {
        snapshots_.clear();
        return Next::Close;
    }
    if (status == Status::DuplicateKey && !settings_.duplicateKeyFields.empty()) {
        if (file_.duplicate(settings_.key)) {
            MessageLine1 = "This record creates a duplicate key entry";
            MessageLine2 = "The unique key field(s) are listed below: ";
            MessageLine3 = duplicateKeyLine();
            ShowMessage();
        }
        focusFirstField();
        window_->display();
        return Next::Edit;
    }
    switch (request_) {
        case Request::Add: MessageLine1 = "Error attempting to ADD Record"; break;
        case Request::Delete: MessageLine1 = "Error attempting to DELETE Record"; break;
        default: MessageLine1 = "Error attempting to CHANGE Record"; break;
    }
    MessageLine2 = settings_.updateFailureText;
    MessageLine3 = "Code:" + std::to_string(zeb::code(status)) + ": " + zeb::errorText();
    ShowMessage();
    file_.release();
    snapshots_.clear();
    onlyCancel();
    window_->display();
    return Next::Edit;
}

void RecordUpdateForm::cancel() {
    if (added_) {
        // The reserved record must go again, so that its key is free for the next add.
        file_.reset(settings_.key, reservedPosition_);
        file_.next();
        if (ReportFileError("Could not READ Record")) {
            snapshots_.clear();
            return;
        }
        file_.remove();
        if (ReportFileError("Record could not be Deleted")) {
            snapshots_.clear();
            return;
        }
    }
    snapshots_.clear();
    // Ends a hold still in force from a commit that found the record changed.
    file_.getByRecordNumber(0);
}

// ---- messages and controls

void RecordUpdateForm::showLocked() {
    if (file_.heldByEarlierSession()) {
        ShowHeldByEarlierSession();
        return;
    }
    MessageLine1 = "The Record is locked by another workstation ";
    MessageLine2 = "when you return to the entry FORM choose OK ";
    MessageLine3 = "to try the update again, or CANCEL to abort ";
    ShowMessage();
}

void RecordUpdateForm::showChangedElsewhere() {
    MessageLine1 = "The Record was changed by another station ";
    MessageLine2 = "your screen now reflects the changed data ";
    MessageLine3 = "OK button to continue, or CANCEL to abort ";
    ShowMessage();
}

void RecordUpdateForm::showSnapshotFailure(Status status) {
    if (status == Status::NoMemory) {
        MessageLine1 = "Not Enough Memory to proceed";
        MessageLine2 = "with this operation . . . . ";
    } else {
        MessageLine1 = std::to_string(zeb::code(status)) + " " + zeb::errorText();
        MessageLine2 = "Unable to continue . . . .";
    }
    ShowMessage();
}

void RecordUpdateForm::onlyCancel() {
    window_->disable(0, 0);
    window_->enable(controls_.cancel);
    window_->select(controls_.cancel);
}

// The first of the record's controls that can take the focus (a display-only number cannot).
void RecordUpdateForm::focusFirstField() {
    for (int n = controls_.firstField; n <= controls_.lastField; ++n) {
        zeb::Control& c = window_->control(n);
        if (c.enabled() && c.takesFocus()) {
            window_->select(n);
            return;
        }
    }
}

// The key's field list, each part joined after the blanks that end the text so far.
std::string RecordUpdateForm::duplicateKeyLine() const {
    std::string line;
    for (const std::string& part : settings_.duplicateKeyFields) line = std::string(zeb::clip(line)) + part;
    return line;
}

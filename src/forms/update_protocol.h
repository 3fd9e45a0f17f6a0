#pragma once
// The record update protocol of the single-record forms (the project form, the library item
// form): add, change or delete one record without holding anything while the user types, and
// never overwrite another station's change unseen.
//
// The form builds its window (fields, title line, Commit, Cancel), describes it in
// UpdateFormSettings and calls run(); the protocol reads the request from the last key code
// (Insert = add, Enter or a double click = change, Delete = delete), opens the window when
// there is something to edit, runs it and closes it again.
//
//   RecordUpdateForm form(settings);
//   zeb::Window w(21, 76);
//   ... w.displayOnly(2, 24, "@s30", form.titleField()); ...
//   form.run(w, {.firstField = 1, .lastField = 6, .commit = 8, .cancel = 9});
//
// At commit the record is held (a short wait), read again and compared byte for byte, memo
// included, with the copy taken when editing began. A change by another station is shown and
// becomes the new starting point; a record held elsewhere is reported and Commit may be tried
// again. A delete is compared the same way with the record the user was asked to delete: a
// change by another station is shown and must be confirmed again, and a record already gone
// closes the form. A form that reserves its key adds a blank record with the new key at once
// and then works on it as on a change; Cancel deletes it again.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/saved_record.h"
#include "model/update_snapshots.h"
#include "runtime/core/field.h"
#include "runtime/lists/memory_list.h"
#include "runtime/records/record_file.h"
#include "runtime/screen/window.h"

// The controls of the form's window that the protocol works with, by number. The title line
// is the form's display-only control on titleField().
struct UpdateFormControls {
    int firstField = 0;  // the record's fields and memo: firstField..lastField
    int lastField = 0;
    int commit = 0;
    int cancel = 0;
};

// How a form that reserves its key on add works out the key of a new record.
struct KeyReservation {
    // Works out the next key value. False when that is impossible; the rule has told the user.
    std::function<bool()> computeKey;
    // Puts the value worked out into the cleared record buffer.
    std::function<void()> storeKey;
};

struct UpdateFormSettings {
    zeb::RecordFile* file = nullptr;
    int key = 0;  // the key whose duplicates the form reports
    int commitWaitSeconds = 2;   // the hold at commit
    int reserveWaitSeconds = 4;  // the hold right after reserving
    // Line 2 of the message after a failed write ("The file: Project could not be updated").
    std::string updateFailureText;
    // The parts of the unique key's field list shown for a duplicate key ("[ ", " Pro:Project_no ",
    // " ]"); empty: a duplicate key is reported like any other failed write.
    std::vector<std::string> duplicateKeyFields;
    // Present: an add reserves its key at once; absent: the record is added at commit.
    std::optional<KeyReservation> reservation;
    // The memory the snapshot list may take; the machine's limit unless a form sets one.
    std::size_t snapshotMemoryLimit = zeb::MemoryList::kUnlimited;
};

class RecordUpdateForm {
public:
    explicit RecordUpdateForm(UpdateFormSettings settings);
    RecordUpdateForm(const RecordUpdateForm&) = delete;
    RecordUpdateForm& operator=(const RecordUpdateForm&) = delete;

    // The title line, STRING(30), for the window's display-only title control.
    zeb::FieldRef titleField();

    // Carries out the request of the last key code in `window`; returns with the window closed.
    void run(zeb::Window& window, const UpdateFormControls& controls);

private:
    enum class Request { None, Add, Change, Delete };
    enum class Next { Edit, Close };

    bool reserve();
    void prepareAdd();
    void prepareChange();
    void prepareDelete();
    void formLoop();
    Next commit();
    Next addAtCommit();
    Next deleteAtCommit();
    Next ownRecordAtCommit();
    Next changeAtCommit();
    Next resultCheck(zeb::Status status);
    void cancel();

    void setTitle(std::string_view text);
    void showLocked();
    void showChangedElsewhere();
    void showSnapshotFailure(zeb::Status status);
    void onlyCancel();
    void focusFirstField();
    std::string duplicateKeyLine() const;
    zeb::RecordBuffers buffers() const { return settings_.file->buffers(); }

    UpdateFormSettings settings_;
    zeb::RecordFile& file_;
    zeb::Window* window_ = nullptr;
    UpdateFormControls controls_;
    char title_[30];
    Request request_ = Request::None;
    SavedRecord saved_;
    UpdateSnapshots snapshots_;
    std::string savedPosition_;
    std::string reservedPosition_;
    bool added_ = false;
};

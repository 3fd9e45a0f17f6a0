#pragma once
// A work list and the child file it mirrors: loading one parent's children, and the commit
// that makes the file's children equal the list. No screen code: the form turns the outcomes
// into messages, and tests and benchmarks call these directly.
#include <cstddef>
#include <functional>
#include <string>

#include "model/work_list.h"
#include "runtime/records/record_file.h"

// The children of one parent record in their file.
struct ChildFamily {
    zeb::RecordFile* file = nullptr;
    int key = 0;  // the child file's unique key; its leading fields are the parent's key
    // Puts the parent's key fields into the child record buffer.
    std::function<void()> copyParentKey;
    // Whether the record in the child buffer belongs to the parent.
    std::function<bool()> ofParent;
    // The list line of the child in the buffer.
    std::function<std::string()> displayLine;
};

// Reads the parent's children in key order into `list` (after its headings). `afterAdd` runs
// after each child is added. Ok at the end of the children; NoMemory when the list could not
// take one more; or the status of a failed read. On failure the list holds only part of the
// children, and committing it would delete the rest: a form must not offer Commit then.
zeb::Status loadChildren(WorkList& list, const ChildFamily& family, const std::function<void()>& afterAdd = {});

struct CommitOutcome {
    enum class Result {
        Written,            // the transaction committed: the file's children equal the list
        TransactionBusy,    // another station kept the file's write transaction too long
        TransactionFailed,  // the transaction could not start for another reason
        WriteFailed,        // a write (or a read of the first pass) failed; rolled back
    };
    Result result = Result::Written;
    // WriteFailed: the entry being added when the write failed, or the first child when the
    // failure came before the adds.
    std::size_t entry = 0;
    zeb::Status status = zeb::Status::Ok;
    std::string errorText;  // the record-file services' text for `status`
};

// In one transaction on the child file (started within `waitSeconds`): deletes every child
// record of the parent that the list no longer holds as it is, then adds every entry that is
// not marked unchanged. Children left as they were are neither deleted nor added, so an
// unchanged list writes no row. The child buffers are used as scratch.
CommitOutcome commitChildren(WorkList& list, const ChildFamily& family, int waitSeconds);

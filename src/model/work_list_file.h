#pragma once
// A work list and the child file it mirrors: loading one parent's children, and the commit
// that makes the file's children equal the list. No screen code: the form turns the outcomes
// into messages, and tests and benchmarks call these directly.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "model/work_list.h"
#include "runtime/records/record_file.h"

// The children of one parent record in their file.
struct ChildFamily {
    zeb::RecordFile* file = nullptr;
    int key = 0;  // the child file's unique key; its leading fields are the parent's key
    // How many of them, so that the file reads no record past the parent's children; 0 (the
    // reads are not bounded) while the parent's key holds a text another tool stored beyond
    // what the buffers show, as the stored children's key then differs from the buffers'.
    std::function<int()> parentFields;
    // Puts the parent's key fields into the child record buffer.
    std::function<void()> copyParentKey;
    // Whether the record in the child buffer belongs to the parent.
    std::function<bool()> ofParent;
    // The list line of the child in the buffer.
    std::function<std::string()> displayLine;
};

// What a parent's children were in their file, in key order: every record, memo and position
// folded into one value, so that two readings of the children can be compared without keeping
// the first one.
class ChildrenPrint {
public:
    void add(const zeb::RecordBuffers& child, std::string_view position);
    friend bool operator==(const ChildrenPrint&, const ChildrenPrint&) = default;

private:
    void fold(std::span<const std::byte> bytes);
    std::uint64_t hash_ = 14695981039346656037ull;
    std::size_t children_ = 0;
};

// Reads the parent's children in key order into `list` (after its headings) and, when given,
// their print into `loaded`. `afterAdd` runs after each child is added. Ok at the end of the
// children; NoMemory when the list could not take one more; or the status of a failed read. On
// failure the list holds only part of the children, and committing it would delete the rest:
// a form must not offer Commit then.
zeb::Status loadChildren(WorkList& list, const ChildFamily& family, const std::function<void()>& afterAdd = {},
                         ChildrenPrint* loaded = nullptr);

// The hold that keeps other stations off a list while it is edited: the parent record's, in
// its file, and the children as they were loaded under it.
struct ParentHold {
    zeb::RecordFile* file = nullptr;
    ChildrenPrint loaded;
};

struct CommitOutcome {
    enum class Result {
        Written,            // the transaction committed: the file's children equal the list
        TransactionBusy,    // another station kept the file's write transaction too long
        TransactionFailed,  // the transaction could not start for another reason
        WriteFailed,        // a write (or a read of the first pass) failed; rolled back
        // The parent's hold went with the connection to the server, and another station took
        // it or changed the parent or its children meanwhile: nothing was written, and the
        // list must be read again before anything is.
        HoldLost,
        HoldUnconfirmed,    // the parent's hold could not be checked (no server); rolled back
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
//
// With `parent`, the commit goes through only while the parent's hold has lasted: just before
// the transaction commits, the hold is confirmed with the server, and a hold that was had back
// after a lost connection counts only while the children are still as they were loaded.
CommitOutcome commitChildren(WorkList& list, const ChildFamily& family, int waitSeconds,
                             const ParentHold* parent = nullptr);

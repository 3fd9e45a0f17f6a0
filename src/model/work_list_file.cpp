#include "model/work_list_file.h"

#include "runtime/records/layout.h"

using zeb::Status;

namespace {

// Clears the child buffers and positions the file before the parent's first child.
Status seekFirstChild(const ChildFamily& family) {
    zeb::RecordFile& file = *family.file;
    const zeb::RecordBuffers b = file.buffers();
    zeb::clearRecord(file.layout(), b.record);
    zeb::clearMemo(b.memo);
    family.copyParentKey();
    return file.setAt(family.key);
}

// The next child of the parent: Ok with it in the buffers, NoRecord past the last one, or the
// status of a failed read.
Status nextChild(const ChildFamily& family) {
    const Status s = family.file->next();
    if (s != Status::Ok) return s;
    return family.ofParent() ? Status::Ok : Status::NoRecord;
}

CommitOutcome failure(CommitOutcome::Result result, std::size_t entry, Status s) {
    return {result, entry, s, zeb::errorText()};
}

}  // namespace

Status loadChildren(WorkList& list, const ChildFamily& family, const std::function<void()>& afterAdd) {
    zeb::RecordFile& file = *family.file;
    if (const Status s = seekFirstChild(family); s != Status::Ok) return s;
    for (;;) {
        const Status read = nextChild(family);
        if (read == Status::NoRecord) return zeb::setStatus(Status::Ok);
        if (read != Status::Ok) return read;
        const std::string position = file.position(family.key);
        if (const Status s = list.add(family.displayLine(), file.buffers(), position); s != Status::Ok) return s;
        if (afterAdd) afterAdd();
    }
}

CommitOutcome commitChildren(WorkList& list, const ChildFamily& family, int waitSeconds) {
    using Result = CommitOutcome::Result;
    zeb::RecordFile& file = *family.file;
    const std::size_t count = list.entries();

    if (const Status s = file.beginTransaction(waitSeconds); s != Status::Ok)
        return failure(s == Status::TransactionBusy ? Result::TransactionBusy : Result::TransactionFailed, 0, s);

    // Every step below either succeeds or ends here, rolled back; a failure of the first pass
    // points at the first child.
    const auto rolledBack = [&](std::size_t entry, Status s) {
        CommitOutcome outcome = failure(Result::WriteFailed, entry, s);
        file.rollback();
        return outcome;
    };

    // First pass, over the file: a record the list holds unchanged is marked and kept; every
    // other record of the parent is deleted.
    list.clearMarks();
    if (const Status s = seekFirstChild(family); s != Status::Ok) return rolledBack(list.firstChild(), s);
    for (;;) {
        const Status read = nextChild(family);
        if (read == Status::NoRecord) break;
        // A read error is not the end of the children: taking it for one would add records
        // that are still there.
        if (read != Status::Ok) return rolledBack(list.firstChild(), read);
        if (const std::size_t kept = list.findUnmarkedEqual(file.buffers()); kept != 0) {
            if (const Status s = list.markUnchanged(kept); s != Status::Ok) return rolledBack(list.firstChild(), s);
        } else if (const Status s = file.remove(); s != Status::Ok) {
            return rolledBack(list.firstChild(), s);
        }
    }

    // Second pass, over the list: every entry not kept is added.
    for (std::size_t n = list.firstChild(); n <= count; ++n) {
        if (list.unchanged(n)) continue;
        if (const Status s = list.read(n, file.buffers()); s != Status::Ok) return rolledBack(n, s);
        if (const Status s = file.add(); s != Status::Ok) return rolledBack(n, s);
    }

    if (const Status s = file.commit(); s != Status::Ok) return rolledBack(list.firstChild(), s);
    return {};
}

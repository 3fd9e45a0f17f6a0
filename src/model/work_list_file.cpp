#include "model/work_list_file.h"

#include <bit>
#include <cstring>

#include "runtime/records/layout.h"
#include "runtime/records/records_met.h"

using zeb::Status;

namespace {

// Clears the child buffers and positions the file before the parent's first child, in a
// sequence of the parent's children only.
Status seekFirstChild(const ChildFamily& family) {
    zeb::RecordFile& file = *family.file;
    const zeb::RecordBuffers b = file.buffers();
    zeb::clearRecord(file.layout(), b.record);
    zeb::clearMemo(b.memo);
    family.copyParentKey();
    return file.setWithin(family.key, family.parentFields ? family.parentFields() : 0);
}

// The next child of the parent: Ok with it in the buffers and its position in `position`,
// NoRecord past the last one, or the status of a failed read (a child the pass has met before
// among them).
Status nextChild(const ChildFamily& family, zeb::RecordsMet& met, std::string& position) {
    const Status s = family.file->next();
    if (s != Status::Ok) return s;
    if (!family.ofParent()) return Status::NoRecord;
    position = family.file->position(family.key);
    return met.meet(*family.file, position);
}

CommitOutcome failure(CommitOutcome::Result result, std::size_t entry, Status s) {
    return {result, entry, s, zeb::errorText()};
}

}  // namespace

void ChildrenPrint::fold(std::span<const std::byte> bytes) {
    // Eight bytes at a time, as a whole list's records pass here on every load and commit.
    std::size_t i = 0;
    for (std::uint64_t word; i + sizeof word <= bytes.size(); i += sizeof word) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        hash_ = (std::rotl(hash_, 29) ^ word) * 0x9E3779B97F4A7C15ull;
    }
    for (; i < bytes.size(); ++i) hash_ = (hash_ ^ static_cast<std::uint64_t>(bytes[i])) * 1099511628211ull;
}

void ChildrenPrint::add(const zeb::RecordBuffers& child, std::string_view position) {
    fold(child.record);
    fold(child.memo);
    fold(std::as_bytes(std::span(position.data(), position.size())));
    // The position's length keeps "1" + "23" apart from "12" + "3".
    const std::size_t length = position.size();
    fold(std::as_bytes(std::span(&length, 1)));
    ++children_;
}

Status loadChildren(WorkList& list, const ChildFamily& family, const std::function<void()>& afterAdd,
                    ChildrenPrint* loaded) {
    zeb::RecordFile& file = *family.file;
    if (const Status s = seekFirstChild(family); s != Status::Ok) return s;
    zeb::RecordsMet met;
    std::string position;
    for (;;) {
        const Status read = nextChild(family, met, position);
        if (read == Status::NoRecord) return zeb::setStatus(Status::Ok);
        if (read != Status::Ok) return read;
        if (loaded) loaded->add(file.buffers(), position);
        if (const Status s = list.add(family.displayLine(), file.buffers(), position, zeb::storedTextsOf(file)); s != Status::Ok)
            return s;
        if (afterAdd) afterAdd();
    }
}

namespace {

// Whether the commit may go ahead on the parent's hold, given the children the first pass read.
CommitOutcome checkParentHold(const ParentHold& parent, const ChildrenPrint& now) {
    using Result = CommitOutcome::Result;
    bool resumed = false;
    const Status s = parent.file->confirmHold(resumed);
    if (s == Status::HoldLost) return failure(Result::HoldLost, 0, s);
    if (s != Status::Ok) return failure(Result::HoldUnconfirmed, 0, s);
    if (resumed && !(now == parent.loaded))
        return {Result::HoldLost, 0, Status::HoldLost, "another station changed the children meanwhile"};
    return {};
}

}  // namespace

CommitOutcome commitChildren(WorkList& list, const ChildFamily& family, int waitSeconds, const ParentHold* parent) {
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
    ChildrenPrint inFile;
    if (const Status s = seekFirstChild(family); s != Status::Ok) return rolledBack(list.firstChild(), s);
    zeb::RecordsMet met;
    std::string position;
    for (;;) {
        const Status read = nextChild(family, met, position);
        if (read == Status::NoRecord) break;
        // A read error is not the end of the children: taking it for one would add records
        // that are still there.
        if (read != Status::Ok) return rolledBack(list.firstChild(), read);
        // The print tells a lost hold's changes; without a hold there is none to compare.
        if (parent) inFile.add(file.buffers(), position);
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
        if (const Status s = file.addKeeping(list.storedTexts(n)); s != Status::Ok) return rolledBack(n, s);
    }

    // Last, so that no moment is left between the check and the commit in which the hold could
    // go unseen: a server that went would take this transaction with it.
    if (parent) {
        const CommitOutcome held = checkParentHold(*parent, inFile);
        if (held.result != Result::Written) {
            file.rollback();
            return held;
        }
    }
    if (const Status s = file.commit(); s != Status::Ok) return rolledBack(list.firstChild(), s);
    return {};
}

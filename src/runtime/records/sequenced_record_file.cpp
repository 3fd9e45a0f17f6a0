/*
 * Runs the cursor, read-ahead and hold rules of a record file, and leaves the storage itself to
 * calls such as fetchRows, insertRecord and takeHold. set, setAt and reset only place a cursor;
 * read turns it into a query, serves rows from a batch through deliver, and then settles a claim
 * that hold has armed. The row last delivered is the anchor from which the next query goes on, so
 * its id and key must outlive the batch. Operations other than next and previous drop the batch
 * before they touch the storage, so that no row read earlier is served after them.
 */
#include "runtime/records/sequenced_record_file.h"

#include <algorithm>
#include <limits>

#include "runtime/records/record_position.h"

namespace zeb {

SequencedRecordFile::SequencedRecordFile(const RecordLayout& layout, RecordBuffers buffers, std::int64_t maxRecordId,
                                         ReadAhead readAhead, std::chrono::milliseconds freshness,
                                         std::function<std::chrono::steady_clock::time_point()> clock)
    : layout_(layout),
      buffers_(buffers),
      maxRecordId_(maxRecordId),
      readAhead_(readAhead),
      freshness_(freshness),
      clock_(std::move(clock)) {}

// ---- state ----------------------------------------------------------------------------------

Status SequencedRecordFile::ok() { return setStatus(Status::Ok); }

Status SequencedRecordFile::fail(Status status, std::string_view detail) {
    return setStatus(status, layout_.fileName, detail);
}

// With `reconnect` false, beforeUse is not run: placing a sequence, commit, rollback and
// confirmHold go without it. Success leaves the last status as it was, so callers that finish well
// must still call ok().
Status SequencedRecordFile::usable(bool reconnect) {
    if (reconnect)
        if (const Status s = beforeUse(); s != Status::Ok) return s;
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    return Status::Ok;
}

bool SequencedRecordFile::uniqueKey(int key) const {
    return key >= 0 && layout_.keys[static_cast<std::size_t>(key)].unique;
}

// Record-id order (key -1) is treated as a key without fields, so its stored key is empty and the
// id alone orders the records.
std::span<const int> SequencedRecordFile::keyFields(int key) const {
    if (key < 0) return {};
    return layout_.keys[static_cast<std::size_t>(key)].fields;
}

// current_ has three states: 0 for no record, kUnsoundId for a record that can be read but not
// held or written, and otherwise the id itself. With a largest id of 2147483647, a record stored
// as 2147483648 gives kUnsoundId, and storedId_ keeps the real number for positions and messages.
void SequencedRecordFile::becomeCurrent(std::int64_t id) {
    current_ = soundId(id) ? id : kUnsoundId;
    storedId_ = id;
}

Status SequencedRecordFile::refuseUnsound() {
    return fail(Status::InvalidRequest, "the record id " + std::to_string(storedId_) + " is outside 1.." +
                                            std::to_string(maxRecordId_) + ": it cannot be held or written");
}

void SequencedRecordFile::discardBatch() {
    // The anchor may still be a row of the batch: its stored key is kept before the batch goes.
    if (anchorRow_ != kNoRow) {
        storedKeyOfRow(anchorRow_, anchorKey_);
        anchorRow_ = kNoRow;
    }
    dropRows();
    batchCount_ = 0;
    batchNext_ = 0;
    // A limit of 0 is how read() knows that no run is going on, so the next read starts again with
    // the first, small batch.
    batchLimit_ = 0;
}

void SequencedRecordFile::forgetState() {
    discardBatch();
    held_ = 0;
    armed_ = false;
    holdResumed_ = false;
    lostHold_ = 0;
    current_ = 0;
    positioned_ = false;
    cursor_ = Cursor::Start;
    seqKey_ = -1;
    within_.clear();
}

void SequencedRecordFile::closeAll() {
    closeStorage();
    forgetState();
    open_ = false;
}

// ---- opening --------------------------------------------------------------------------------

Status SequencedRecordFile::open(OpenMode mode) {
    if (open_) return fail(Status::AlreadyOpen, "the file is already open");
    if (const Status s = openStorage(mode); s != Status::Ok) return s;
    std::string detail;
    if (const Status s = verifyStorage(detail); s != Status::Ok) {
        // open_ is still false here, so a file that fails the check must give its storage back at
        // once; a later open or buildKeys then starts afresh.
        closeStorage();
        return fail(s, detail);
    }
    mode_ = mode;
    open_ = true;
    return ok();
}

Status SequencedRecordFile::close() {
    closeAll();
    return ok();
}

Status SequencedRecordFile::buildKeys() {
    // beforeUse is called directly, not through usable(), because a closed file is accepted here.
    if (const Status s = beforeUse(); s != Status::Ok) return s;
    if (open_) {
        if (mode_ != OpenMode::Exclusive)
            return fail(Status::AccessDenied, "rebuilding the keys needs the file opened exclusively");
        discardBatch();
        return rebuildIndexes();
    }
    // A closed file (an open that found the keys invalid leaves it closed) is taken exclusively
    // for the rebuild and closed again. Only keys are rebuilt: a table that does not match its
    // layout, or a file that cannot be read, is left as it is.
    if (const Status s = openStorage(OpenMode::Exclusive); s != Status::Ok) return s;
    std::string detail;
    const Status verdict = verifyStorage(detail);
    const Status s = verdict == Status::Ok || verdict == Status::KeysInvalid ? rebuildIndexes() : fail(verdict, detail);
    closeAll();
    return s;
}

// ---- positions ------------------------------------------------------------------------------

Status SequencedRecordFile::startSequence(int key, Cursor cursor) {
    // The old batch goes even when the request is then refused, so a failed positioning cannot be
    // followed by rows read ahead earlier.
    discardBatch();
    if (const Status s = usable(false); s != Status::Ok) return s;
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    seqKey_ = key;
    cursor_ = cursor;
    within_.clear();
    // Until a record is delivered, this makes hold() arm a claim for the next read instead of
    // claiming the record that was current before.
    positioned_ = true;
    return ok();
}

Status SequencedRecordFile::set(int key) { return startSequence(key, Cursor::Start); }

Status SequencedRecordFile::setAt(int key) {
    if (const Status s = startSequence(key, Cursor::AtKey); s != Status::Ok) return s;
    if (const Status s = keyOfBuffers(key, false, anchorKey_); s != Status::Ok) {
        // The anchor key may be only partly filled when a field does not convert, so the sequence
        // falls back to the start, which does not use it.
        cursor_ = Cursor::Start;
        return s;
    }
    return ok();
}

Status SequencedRecordFile::setWithin(int key, int leadingFields) {
    // A bad key is let through to setAt, which reports it. Key -1 has no fields, so a count of 0
    // is the only one it takes.
    if (validKey(key) && (leadingFields < 0 || static_cast<std::size_t>(leadingFields) > keyFields(key).size())) {
        discardBatch();
        return fail(Status::InvalidRequest, "the key has fewer fields than the sequence is to keep");
    }
    if (const Status s = setAt(key); s != Status::Ok) return s;
    // For a key of three fields holding 7, 2 and 5, a count of 1 keeps just the 7: the sequence
    // starts at (7, 2, 5) and ends with the last record whose first field is 7. A count of 0
    // leaves within_ empty, which means unbounded.
    within_.assign(anchorKey_.begin(), anchorKey_.begin() + leadingFields);
    return ok();
}

std::string SequencedRecordFile::position(int) {
    // Leaves the last status alone: callers test the status of the read before it.
    if (current_ == kUnsoundId) return positionText(storedId_);
    return current_ == 0 ? std::string{} : positionText(current_);
}

Status SequencedRecordFile::reset(int key, const std::string& position) {
    if (position.empty()) return set(key);
    std::int64_t id = 0;
    const bool parsed = parsePosition(position, id);
    if (const Status s = startSequence(key, Cursor::AtRecordId); s != Status::Ok) return s;
    if (!parsed) {
        // A text that is no position leaves a usable sequence at the start of the key, though the
        // call itself fails.
        cursor_ = Cursor::Start;
        return fail(Status::InvalidRequest, "not a position of this file: " + position);
    }
    anchorId_ = id;
    return ok();
}

// Builds the key values from the record buffer. With `asWritten`, a field that still holds what
// was read of a kept text gives that text as stored, because a write stores it so; the key must
// match the stored row, not the buffer's rendering of it. Searches pass false and use the buffer
// as it stands.
Status SequencedRecordFile::keyOfBuffers(int key, bool asWritten, StoredKey& out) {
    const std::span<const int> fields = keyFields(key);
    out.resize(fields.size());
    std::string why;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (const KeptText* kept = asWritten ? keptFor(fields[i]) : nullptr) {
            out[i].kind = field_values::StoredValue::Kind::Text;
            out[i].bytes = kept->stored;
        } else if (const Status s = field_values::storedValue(layout_.fields[static_cast<std::size_t>(fields[i])],
                                                               buffers_.record.data(), out[i], why);
                   s != Status::Ok) {
            return fail(s, why);
        }
    }
    return Status::Ok;
}

void SequencedRecordFile::anchorAtWritten() {
    anchorRow_ = kNoRow;
    // The buffers were just written, so their key fields convert (a decimal that does not
    // would have failed the write).
    keyOfBuffers(seqKey_, true, anchorKey_);
}

// ---- reading --------------------------------------------------------------------------------

Status SequencedRecordFile::deliver(std::size_t row) {
    std::int64_t id = 0;
    if (const Status s = deliverRow(row, id); s != Status::Ok) {
        discardBatch();
        return s;
    }
    anchorRow_ = row;  // its stored key is copied only if the batch goes while it is the anchor
    // The anchor takes the id as stored, even one that becomeCurrent marks as unsound, so the
    // sequence can go on past such a record.
    becomeCurrent(anchorId_ = id);
    cursor_ = Cursor::AfterRecord;
    positioned_ = false;
    return Status::Ok;
}

// For reads that want a single record. Dropping the batch afterwards also copies the row's key
// into the anchor, so next() can go on from it.
Status SequencedRecordFile::deliverOnly() {
    const Status s = deliver(0);
    discardBatch();
    return s;
}

// A missing record is no error here: the status is Ok and `found` is false, and the caller picks
// the status that suits its operation.
Status SequencedRecordFile::readById(std::int64_t id, bool& found) {
    discardBatch();
    std::size_t rows = 0;
    if (const Status s = fetchRecordId(id, rows); s != Status::Ok) {
        discardBatch();
        return s;
    }
    batchCount_ = rows;
    found = rows == 1;
    if (found) return deliverOnly();
    discardBatch();
    return Status::Ok;
}

// After a read: the claim armed by hold() takes the record just read, waiting for another
// station to let go, and reads it again so that the buffers show it as it stands now.
Status SequencedRecordFile::claimIfArmed(Status whenGone) {
    if (!armed_) return ok();
    // Cleared before anything can fail, so one hold() arms one read and a refused claim is not
    // tried again by the next.
    armed_ = false;
    if (current_ == kUnsoundId) return refuseUnsound();
    discardBatch();  // the claim may read the record afresh
    const std::int64_t id = current_;
    // A record this station holds already needs no new claim, but it is still read again below.
    bool claimed = held_ == id;
    bool found = false;
    if (!claimed) {
        bool readAfresh = false;
        if (const Status s = tryClaim(id, armSeconds_, claimed, readAfresh); s != Status::Ok) return s;
        if (claimed) keepHold(id);
        // The claim has left the record as row 0 of a new batch, so delivering it saves a second
        // read by id.
        if (readAfresh) {
            batchCount_ = 1;
            if (const Status s = deliverOnly(); s != Status::Ok) return s;
            found = true;
        }
    }
    if (!found)
        if (const Status s = readById(id, found); s != Status::Ok) return s;
    if (!found) {
        // The record went between the read and the claim. The hold just taken would guard nothing,
        // so it is ended.
        if (claimed) endHold(id);
        current_ = 0;
        return fail(whenGone, "the record was deleted by another station");
    }
    // Without the claim the record has still been read and is current; RecordHeld tells the caller
    // that it is not held.
    return claimed ? ok() : fail(Status::RecordHeld, holderText());
}

Status SequencedRecordFile::read(bool forward) {
    if (const Status s = usable(); s != Status::Ok) return s;
    // The age counts from when the batch was fetched, not from the last row served. With a
    // freshness of 200 ms, a row asked for 199 ms after the fetch still comes from the batch; at
    // 200 ms the rest is dropped and the read goes back to the database from the anchor.
    const bool continuing =
        batchLimit_ != 0 && batchForward_ == forward && !armed_ && clock_() - batchTime_ < freshness_;
    if (continuing && batchNext_ < batchCount_) {
        const Status s = deliver(batchNext_++);
        return s == Status::Ok ? ok() : s;
    }
    // An exhausted batch shorter than asked for reached the end of the file then; ask again
    // anyway, as another station may have added since.
    const std::size_t most = std::max<std::size_t>(readAhead_.most, 1);
    // With a read-ahead of 16, 4 and 256, an unbroken run asks for 16, 64, 256 and then 256 rows
    // again. An armed claim asks for one, since claiming reads the record again and drops the
    // batch. This must be worked out before discardBatch sets batchLimit_ to 0.
    const std::size_t limit = armed_       ? 1
                              : continuing ? std::min(batchLimit_ * std::max<std::size_t>(readAhead_.growth, 1), most)
                                           : std::clamp<std::size_t>(readAhead_.first, 1, most);
    discardBatch();

    // After reset the first read gives the named record itself, whether next or previous is
    // called; the direction counts from the read after it.
    if (cursor_ == Cursor::AtRecordId) {
        // The record of a position; with a claim armed it is claimed first and then read.
        bool found = false;
        if (armed_) {
            // claimIfArmed works on current_, so the id is made current before its record has been
            // read. An unsound id skips the early claim: it is read below first, and the claim is
            // then refused with the record in the buffers.
            becomeCurrent(anchorId_);
            if (current_ != kUnsoundId) {
                const Status s = claimIfArmed(Status::NoRecord);
                if (s == Status::NoRecord) return fail(Status::NoRecord, "the record of that position no longer exists");
                return s;
            }
        }
        if (const Status s = readById(anchorId_, found); s != Status::Ok) return s;
        if (!found) {
            current_ = 0;
            return fail(Status::NoRecord, "the record of that position no longer exists");
        }
        return claimIfArmed(Status::NoRecord);
    }

    RowsWanted wanted;
    wanted.key = seqKey_;
    wanted.forward = forward;
    wanted.limit = limit;
    if (cursor_ != Cursor::Start) {
        // In a unique key a value names at most one record, so From needs no id to break ties.
        // Otherwise the id is part of the place: after record 12 with key value 7, next goes on
        // behind (7, 12) and still finds record 15 with the same value, where the value alone
        // would skip or repeat it.
        wanted.query = cursor_ == Cursor::AtKey && uniqueKey(seqKey_) ? keyed_sql::Query::From : keyed_sql::Query::After;
        wanted.values = anchorKey_;
        if (!within_.empty()) {
            boundedAnchor_ = anchorKey_;
            // The anchor's leading fields can leave the bounds, for instance when put moves the
            // current record from (7, 3) to (9, 3) in a sequence kept within 7. Overwriting them
            // gives (7, 3), so the sequence stays with the records it was started for.
            std::copy(within_.begin(), within_.end(), boundedAnchor_.begin());
            wanted.values = boundedAnchor_;
            wanted.within = within_.size();
        }
        // From a key value the sequence starts at its first record or, going back, at its last
        // (whatever ids another tool stored).
        wanted.id = cursor_ == Cursor::AfterRecord ? anchorId_
                    : forward                      ? std::numeric_limits<std::int64_t>::min()
                                                   : std::numeric_limits<std::int64_t>::max();
    }
    std::size_t rows = 0;
    if (const Status s = fetchRows(wanted, rows); s != Status::Ok) {
        discardBatch();
        return s;
    }
    batchCount_ = rows;
    batchTime_ = clock_();
    // Cursor, anchor and current record stay as they were. At the end of the file next() can
    // therefore be tried again and finds records added since, while previous() gives the one
    // before the record last read.
    if (rows == 0) {
        discardBatch();
        return fail(Status::NoRecord, "no further record");
    }
    batchForward_ = forward;
    batchLimit_ = limit;
    if (const Status s = deliver(batchNext_++); s != Status::Ok) return s;
    return claimIfArmed(Status::NoRecord);
}

Status SequencedRecordFile::next() { return read(true); }
Status SequencedRecordFile::previous() { return read(false); }

Status SequencedRecordFile::getByKey(int key) {
    // The record found becomes the anchor, but seqKey_ is left alone: a next() after this goes on
    // from the record in the order of the sequence set before, not in the order of the key
    // searched.
    discardBatch();
    if (const Status s = usable(); s != Status::Ok) return s;
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    if (key < 0) return fail(Status::InvalidRequest, "a keyed read needs a key");
    StoredKey values;
    if (const Status s = keyOfBuffers(key, false, values); s != Status::Ok) return s;
    RowsWanted wanted;
    wanted.query = keyed_sql::Query::Equal;
    wanted.key = key;
    wanted.values = values;
    std::size_t rows = 0;
    if (const Status s = fetchRows(wanted, rows); s != Status::Ok) {
        discardBatch();
        return s;
    }
    batchCount_ = rows;
    if (rows == 0) {
        discardBatch();
        return fail(Status::RecordNotFound, "no record has that key");
    }
    if (const Status s = deliverOnly(); s != Status::Ok) return s;
    return claimIfArmed(Status::RecordNotFound);
}

Status SequencedRecordFile::getByRecordNumber(long number) {
    discardBatch();
    // Comes before usable(), so a hold can be ended without the storage being asked to be ready.
    if (number == 0) return release();
    if (const Status s = usable(); s != Status::Ok) return s;
    if (number < 0) return fail(Status::InvalidRequest, "no such record number");
    bool found = false;
    if (const Status s = readById(number, found); s != Status::Ok) return s;
    if (!found) return fail(Status::RecordNotFound, "no record has that number");
    return claimIfArmed(Status::RecordNotFound);
}

long SequencedRecordFile::records() {
    discardBatch();
    long count = 0;
    // A failure also gives 0, so the caller needs the last status to tell it from an empty file.
    // The call to ok() below clears what an earlier operation left there.
    if (usable() != Status::Ok || countRecords(count) != Status::Ok) return 0;
    ok();
    return count;
}

bool SequencedRecordFile::duplicate(int key) {
    discardBatch();
    if (usable() != Status::Ok) return false;
    if (!validKey(key) || key < 0) {
        fail(Status::InvalidRequest, "no such key");
        return false;
    }
    StoredKey values;
    bool found = false;
    // The current record is named so that it does not count as its own duplicate. For an unsound
    // one that takes the id as stored, since kUnsoundId is merely a mark.
    if (keyOfBuffers(key, false, values) != Status::Ok ||
        findOther(key, values, current_ == kUnsoundId ? storedId_ : current_, found) != Status::Ok)
        return false;
    ok();
    return found;
}

// ---- writing --------------------------------------------------------------------------------

Status SequencedRecordFile::add() {
    discardBatch();
    if (const Status s = usable(); s != Status::Ok) return s;
    std::int64_t id = 0;
    if (const Status s = insertRecord(id); s != Status::Ok) return s;
    // A plain add drops the texts kept for the record that was current before. In a copy,
    // addKeeping has just filled kept_ for the new record, and they must stay.
    if (!addingCopy_) kept_.clear();
    becomeCurrent(anchorId_ = id);
    anchorAtWritten();
    cursor_ = Cursor::AfterRecord;
    positioned_ = false;
    // A claim armed earlier was meant for the read that would follow; it must not fall on some
    // later read after this record was added.
    armed_ = false;
    return ok();
}

// storedTextsOf returns copies that live until the call ends, so clearing kept_ in addKeeping does
// no harm even when `source` is this file.
Status SequencedRecordFile::addCopyOf(const RecordFile& source) { return addKeeping(storedTextsOf(source)); }

Status SequencedRecordFile::addKeeping(std::span<const StoredText> texts) {
    kept_.clear();
    for (const StoredText& text : texts)
        if (field_values::holdsText(keptBytes(text.field), text.read)) kept_.push_back(text);
    addingCopy_ = true;
    const Status s = add();
    addingCopy_ = false;
    return s;
}

Status SequencedRecordFile::put() {
    discardBatch();
    if (const Status s = usable(); s != Status::Ok) return s;
    if (current_ == 0) return fail(Status::InvalidRequest, "there is no current record to write");
    if (current_ == kUnsoundId) return refuseUnsound();
    // Checked before the write, so that a record another station may have changed is not
    // overwritten with buffers read before that.
    if (const Status s = refuseLostHold(current_); s != Status::Ok) return s;
    if (const Status s = rewriteRecord(current_); s != Status::Ok) return s;
    // Edited texts are now stored as typed; the others stay kept.
    forgetEditedTexts();
    // The write may have changed the key the sequence runs in. If the record moves from 5 to 20,
    // next() goes on after 20 and passes over those between. A sequence placed anew since the
    // record was read keeps its own starting point.
    if (cursor_ == Cursor::AfterRecord && anchorId_ == current_) anchorAtWritten();
    return ok();
}

Status SequencedRecordFile::remove() {
    discardBatch();
    if (const Status s = usable(); s != Status::Ok) return s;
    if (current_ == 0) return fail(Status::InvalidRequest, "there is no current record to delete");
    if (current_ == kUnsoundId) return refuseUnsound();
    if (const Status s = refuseLostHold(current_); s != Status::Ok) return s;
    if (const Status s = deleteRecord(current_); s != Status::Ok) return s;
    // The anchor is kept, so next() and previous() go on from the place where the deleted record
    // stood.
    current_ = 0;
    kept_.clear();
    return ok();
}

Status SequencedRecordFile::beginTransaction(int seconds) {
    discardBatch();
    if (const Status s = usable(); s != Status::Ok) return s;
    return startTransaction(seconds);
}

Status SequencedRecordFile::commit() {
    discardBatch();
    if (const Status s = usable(false); s != Status::Ok) return s;
    return commitTransaction();
}

Status SequencedRecordFile::rollback() {
    discardBatch();
    if (const Status s = usable(false); s != Status::Ok) return s;
    return rollbackTransaction();
}

// ---- holds ----------------------------------------------------------------------------------

Status SequencedRecordFile::hold(int seconds) {
    discardBatch();
    if (const Status s = usable(); s != Status::Ok) return s;
    // Right after set, setAt or reset the current record is still the one from before, and it is
    // not the record the caller means to hold.
    if (positioned_ || current_ == 0) {
        armed_ = true;
        armSeconds_ = seconds;
        return ok();
    }
    if (current_ == kUnsoundId) return refuseUnsound();
    if (held_ == current_) return ok();
    if (const Status s = takeHold(current_, seconds); s != Status::Ok) return s;
    keepHold(current_);
    return ok();
}

// Called once the new hold is had, and only then is the old one ended: when a claim is refused,
// the record held before stays held. A new hold also wipes out the memory of a lost one.
void SequencedRecordFile::keepHold(std::int64_t id) {
    if (held_ != 0 && held_ != id) endHold(held_);
    held_ = id;
    holdResumed_ = false;
    lostHold_ = 0;
}

Status SequencedRecordFile::release() {
    discardBatch();
    if (held_ != 0) endHold(held_);
    // Release also cancels a claim still waiting for its read, and clearing lostHold_ lets put and
    // remove write that record again.
    armed_ = false;
    holdResumed_ = false;
    lostHold_ = 0;
    return ok();
}

Status SequencedRecordFile::confirmHold(bool& resumed) {
    resumed = false;
    discardBatch();
    if (const Status s = usable(false); s != Status::Ok) return s;
    // The storage is asked before held_ is looked at, because finding the connection lost can
    // change whether the hold still stands.
    if (const Status s = probeStorage(); s != Status::Ok) return s;
    if (held_ == 0)
        return fail(Status::HoldLost, lostHold_ != 0 ? "the connection to the server was lost, and another station "
                                                       "took or changed the record meanwhile"
                                                     : "this station holds no record");
    resumed = holdResumed_;
    return ok();
}

Status SequencedRecordFile::refuseLostHold(std::int64_t id) {
    // Only the record whose hold was lost is refused; others can be written meanwhile. An id of 0
    // is let through, since 0 in lostHold_ means that no hold was lost.
    if (id == 0 || id != lostHold_) return Status::Ok;
    return fail(Status::HoldLost, "the connection to the server was lost while the record was held, and another "
                                  "station took or changed it meanwhile; read it again");
}

// ---- kept texts -----------------------------------------------------------------------------

std::span<const std::byte> SequencedRecordFile::keptBytes(int field) const {
    if (field == kMemoField) return buffers_.memo;
    const FieldDecl& f = layout_.fields[static_cast<std::size_t>(field)];
    return buffers_.record.subspan(f.offset, f.size);
}

// A kept text counts only while its field still holds the bytes it was read as; once the field is
// edited, the buffer's own content is used.
const SequencedRecordFile::KeptText* SequencedRecordFile::keptFor(int field) const {
    for (const KeptText& k : kept_)
        if (k.field == field) return field_values::holdsText(keptBytes(field), k.read) ? &k : nullptr;
    return nullptr;
}

std::optional<std::string_view> SequencedRecordFile::storedText(int field) const {
    // The view points into kept_, so it ends when an operation clears or changes that list.
    if (const KeptText* kept = keptFor(field)) return kept->stored;
    return std::nullopt;
}

// Must run after the record is rewritten. If an edited text stayed in the list, typing the old
// buffer bytes again later would match it, and the next put would store the old text in place of
// what was typed.
void SequencedRecordFile::forgetEditedTexts() {
    std::erase_if(kept_, [&](const KeptText& k) { return !field_values::holdsText(keptBytes(k.field), k.read); });
}

}  // namespace zeb

/*
 * Reads records by stepping cached statements into a batch in memory and copying one row at a time
 * to the caller's buffers. next() and previous() share read(), which serves the batch while a run
 * goes on and otherwise queries again from the anchor, the place of the last record delivered.
 * Reads by key or number fetch a single row and drop the batch at once. A successful read ends in
 * claimIfArmed(), which takes a hold if one was asked for. The order is fetch(), deliver(), then
 * discardBatch(), since the anchor may still lie inside the batch.
 */
#include "runtime/records/sqlite_record_file.h"

#include <algorithm>
#include <limits>

#include "runtime/records/keyed_sql.h"
#include "runtime/records/sqlite_codec.h"
#include "runtime/records/sqlite_schema.h"

// Statements, sequences and reads of a SQLite record file.

namespace zeb {
namespace {

constexpr std::size_t kMaxBatch = 1024;  // rows read ahead at most (0.6 MB of the largest record)
// Batches of an uninterrupted run hold 1, 16, 256 and then 1024 rows (256 * 16 = 4096 is capped),
// so a lone read costs one row and a long scan few queries.
constexpr std::size_t kBatchGrowth = 16;

}  // namespace

// ---- statements -----------------------------------------------------------------------------

sqlite3_stmt* SqliteRecordFile::prepared(SqliteStatement& slot, const std::function<std::string()>& sql) {
    // The SQL text is built just when the slot is empty. After a failed prepare the slot stays
    // empty, so the next call tries again, and callers take the reason from sqlite3_errcode().
    if (!slot) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db_.get(), sql().c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return nullptr;
        }
        slot.reset(raw);
    }
    return slot.get();
}

// The slot must belong to this very key, query and direction: once it is filled, the other
// arguments are ignored and the statement in it is returned.
sqlite3_stmt* SqliteRecordFile::statementFor(SqliteStatement& slot, int key, Query query, Direction dir) {
    if (slot) return slot.get();
    return prepared(slot, [&] {
        return keyed_sql::select(layout_, key, query, dir == Forward, selectColumns_, sqlite_schema::quoted(layout_.fileName),
                                 {sql_names::Case::AsDeclared, '?'});
    });
}

// Binds the key's fields in key order and leaves param at the next free number, where the caller
// binds a record id or a row limit.
Status SqliteRecordFile::bindKey(sqlite3_stmt* st, int key, const std::byte* record, int& param, std::string& why) {
    for (const int field : keyFields(key)) {
        const Status s = sqlite_codec::bindField(st, param++, layout_.fields[static_cast<std::size_t>(field)], record, why);
        if (s != Status::Ok) return s;
    }
    return Status::Ok;
}

Status SqliteRecordFile::bindRecord(sqlite3_stmt* st, bool asStored, std::string& why) {
    // Parameters follow the layout, counted from 1, with the memo last: three fields take 1 to 3
    // and the memo 4.
    int param = 1;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i, ++param) {
        // A kept text goes back as it was stored; binding the buffer instead would replace it with
        // the inexact form the buffer holds.
        const KeptText* kept = asStored ? keptFor(static_cast<int>(i)) : nullptr;
        const Status s = kept ? sqlite_codec::bindStoredText(st, param, kept->stored)
                              : sqlite_codec::bindField(st, param, layout_.fields[i], buffers_.record.data(), why);
        if (s != Status::Ok) return s;
    }
    if (const KeptText* kept = asStored ? keptFor(kMemo) : nullptr)
        return sqlite_codec::bindStoredText(st, param, kept->stored);
    return sqlite_codec::bindMemo(st, param, buffers_.memo);
}

// ---- stored text the buffers cannot hold exactly ---------------------------------------------

void SqliteRecordFile::keepText(std::size_t row, int field, sqlite3_stmt* st, int col, const std::byte* read,
                                std::size_t size) {
    // Both forms are copied: the stored text, because SQLite's column memory does not outlive the
    // next step, and the bytes as read, which show what the field looked like before the program
    // changed it.
    batchKept_.push_back(
        {row, {field, std::string(sqlite_codec::storedText(st, col)), std::string(reinterpret_cast<const char*>(read), size)}});
}

// A field of the row did not read exactly: reading the fields again one by one finds which.
void SqliteRecordFile::keepFieldTexts(sqlite3_stmt* st, std::byte* row) {
    std::string why;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        const FieldDecl& f = layout_.fields[i];
        bool exact = true;
        // Column 0 is the record id, so field i is in column i + 1.
        const int col = static_cast<int>(i) + 1;
        if (sqlite_codec::readField(st, col, f, row, why, exact) == Status::Ok && !exact)
            keepText(batchCount_, static_cast<int>(i), st, col, row + f.offset, f.size);
    }
}

void SqliteRecordFile::keepRowTexts(std::size_t row) {
    // Cleared first, or the texts of the record delivered before would pass for this one's.
    kept_.clear();
    // fetch() appends in row order, so a binary search works: with entries for rows 2, 2 and 5,
    // row 2 yields two texts and row 3 none.
    const auto from = std::lower_bound(batchKept_.begin(), batchKept_.end(), row,
                                       [](const RowText& k, std::size_t r) { return k.row < r; });
    for (auto it = from; it != batchKept_.end() && it->row == row; ++it) kept_.push_back(it->text);
}

Status SqliteRecordFile::stepWrite(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return Status::Ok;
    // Compared unmasked, as the connection reports extended codes; busy has several extended forms
    // and is therefore masked to its low byte.
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return fail(Status::DuplicateKey, "another record has the same unique key");
    if ((rc & 0xFF) == SQLITE_BUSY) return fail(Status::Busy, "another station kept the file busy");
    return failSqlite(rc);
}

// ---- reading --------------------------------------------------------------------------------

void SqliteRecordFile::discardBatch() {
    // The anchor may still be a row of the batch: it is kept before the batch goes.
    if (anchorRow_ != kNoRow) setAnchor(batch_.data() + anchorRow_ * layout_.recordSize);
    batchCount_ = 0;
    batchNext_ = 0;
    // A limit of 0 marks the run as interrupted, so the next sequential read starts again with one
    // row.
    batchLimit_ = 0;
}

// Steps `st` (already bound) for up to `limit` rows into the batch.
Status SqliteRecordFile::fetch(sqlite3_stmt* st, std::size_t limit) {
    const std::size_t recordSize = layout_.recordSize;
    // The arrays grow but do not shrink, so later batches of the same size or less need no new
    // memory for their rows.
    if (batch_.size() < limit * recordSize) {
        batch_.resize(limit * recordSize);
        batchIds_.resize(limit);
        batchMemos_.resize(limit);
    }
    batchCount_ = 0;
    batchNext_ = 0;
    batchMemoBytes_.clear();
    batchKept_.clear();
    std::string why;
    const int memoColumn = static_cast<int>(layout_.fields.size()) + 1;
    int rc;
    // The count is tested before stepping, so no row beyond the limit is taken and lost.
    while (batchCount_ < limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::byte* row = batch_.data() + batchCount_ * recordSize;
        batchIds_[batchCount_] = sqlite3_column_int64(st, 0);
        bool exact = true;
        // One unreadable row fails the whole fetch; rows already read ahead of it are dropped too.
        if (const Status s = rowReader_.read(st, row, why, exact); s != Status::Ok) {
            discardBatch();
            return fail(s, why);
        }
        if (!exact) keepFieldTexts(st, row);
        MemoText& memo = batchMemos_[batchCount_];
        // An offset, not a pointer: appending later memos may move the bytes.
        memo.at = batchMemoBytes_.size();
        // Set again because the fields may have cleared it, and the memo is judged by itself.
        exact = true;
        memo.size = sqlite_codec::appendMemoText(st, memoColumn, layout_.memo.size, batchMemoBytes_, exact);
        if (!exact) keepText(batchCount_, kMemo, st, memoColumn, batchMemoBytes_.data() + memo.at, memo.size);
        ++batchCount_;
    }
    // A full batch leaves rc at SQLITE_ROW, which is no error; a shorter one must have ended with
    // SQLITE_DONE.
    if (batchCount_ < limit && rc != SQLITE_DONE) {
        discardBatch();
        // A damaged page met on the way: when it lies in an index, rebuilding the keys mends it.
        if ((rc & 0xFF) == SQLITE_CORRUPT && sqlite_schema::tableReadsWhole(db_.get(), layout_))
            return fail(Status::KeysInvalid, "an index of " + std::string(layout_.fileName) +
                                                 ".db is damaged; its keys must be rebuilt");
        return failSqlite(rc);
    }
    // read() measures the batch's freshness from here; once it is too old, its remaining rows are
    // dropped and read again.
    batchTime_ = settings_.clock();
    return Status::Ok;
}

void SqliteRecordFile::deliver(std::size_t row) {
    const std::byte* image = batch_.data() + row * layout_.recordSize;
    std::memcpy(buffers_.record.data(), image, layout_.recordSize);
    const MemoText& memo = batchMemos_[row];
    // An empty memo is skipped because the byte vector may then have no storage, and memcpy must
    // not be given a null pointer even for zero bytes.
    if (memo.size != 0) std::memcpy(buffers_.memo.data(), batchMemoBytes_.data() + memo.at, memo.size);
    // Blanks replace the rest of the previous memo: 5 bytes of text in a memo of 20 are followed
    // by 15 blanks.
    std::memset(buffers_.memo.data() + memo.size, ' ', layout_.memo.size - memo.size);
    // Also runs when just kept_ has entries, as those belong to the previous record and must go.
    if (!kept_.empty() || !batchKept_.empty()) keepRowTexts(row);
    anchorRow_ = row;  // copied only if the batch goes while it is the anchor
    becomeCurrent(anchorId_ = batchIds_[row]);
    // The next sequential read looks beyond this record instead of returning it again.
    cursor_ = Cursor::AfterRecord;
    positioned_ = false;
}

Status SqliteRecordFile::readById(std::int64_t id, bool& found) {
    sqlite3_stmt* st = prepared(byId_, [&] {
        return "SELECT " + selectColumns_ + " FROM " + sqlite_schema::quoted(layout_.fileName) + " WHERE " +
               sqlite_schema::quoted(sqlite_schema::kRecordId) + " = ?1";
    });
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    // Resets the statement on each return below, so it holds no snapshot of the file open.
    StatementRun run{st};
    sqlite3_bind_int64(st, 1, id);
    if (const Status s = fetch(st, 1); s != Status::Ok) return s;
    found = batchCount_ == 1;
    if (found) deliver(0);
    // A single read is no part of a run. The anchor row is copied out here, so a sequence can
    // still go on from this record.
    discardBatch();
    return Status::Ok;
}

// After a read: the claim armed by hold() takes the record just read, waiting for another
// station to let go, and reads it again so that the buffers show it as it stands now.
Status SqliteRecordFile::claimIfArmed(Status whenGone) {
    if (!armed_) return ok();
    // An armed claim serves one read, whether or not the lock is won.
    armed_ = false;
    // An id outside the sound range has no byte in the lock file to stand for it.
    if (current_ == kUnsoundId) return refuseUnsound();
    const std::int64_t id = current_;
    // Record 7 is locked at byte 8, since byte 0 stands for opening the file.
    const bool claimed = locks_.lockWithin(lockByteOfHold(id), LockKind::Write, armSeconds_);
    if (claimed) {
        // At most one record is held: the old hold goes once the new one is won and stays if it is
        // not. For the same id the unlock is skipped, as it would release the lock just wanted.
        if (held_ != 0 && held_ != id) locks_.unlock(lockByteOfHold(held_));
        held_ = id;
    }
    bool found = false;
    if (const Status s = readById(id, found); s != Status::Ok) return s;
    if (!found) {
        // A hold on a vanished record would serve nothing, so it is given back.
        if (claimed) endHold(id);
        current_ = 0;
        return fail(whenGone, "the record was deleted by another station");
    }
    // Even when the claim fails the buffers show the record; the status alone tells that it is not
    // held.
    return claimed ? ok() : fail(Status::RecordHeld, "another station holds the record");
}

Status SqliteRecordFile::read(Direction dir) {
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    // The batch serves on while the direction is unchanged, no claim is armed and the rows are
    // fresh enough; otherwise the file is asked again.
    const bool continuing = batchLimit_ != 0 && batchDir_ == dir && !armed_ &&
                            settings_.clock() - batchTime_ < settings_.batchFreshness;
    if (continuing && batchNext_ < batchCount_) {
        deliver(batchNext_++);
        return ok();
    }
    // An exhausted batch shorter than asked for reached the end of the file then; ask again
    // anyway, as another station may have added since.
    const std::size_t limit = armed_ || !continuing ? 1 : std::min(batchLimit_ * kBatchGrowth, kMaxBatch);
    // Follows the choice of limit, which needs the old batchLimit_, and precedes the binding
    // below, which needs the anchor copied into anchor_.
    discardBatch();

    sqlite3_stmt* st = nullptr;
    KeyStatements& ks = keyStatements_[keySlot(seqKey_)];
    std::string why;
    int param = 1;
    switch (cursor_) {
        // The position is the record itself, so it is read by id and the direction plays no part.
        case Cursor::AtRecordId: {
            bool found = false;
            if (const Status s = readById(anchorId_, found); s != Status::Ok) return s;
            if (!found) {
                current_ = 0;
                return fail(Status::NoRecord, "the record of that position no longer exists");
            }
            return claimIfArmed(Status::NoRecord);
        }
        // No key or id is bound here, so the row limit is parameter 1.
        case Cursor::Start:
            st = statementFor(ks.first[dir], seqKey_, Query::First, dir);
            if (!st) return failSqlite(sqlite3_errcode(db_.get()));
            break;
        case Cursor::AtKey:
        case Cursor::AfterRecord: {
            // A unique key's values alone fix the place to start. For other keys the After query
            // serves both cases, with an extreme id standing in when no record was read yet.
            const bool fromKey = cursor_ == Cursor::AtKey && uniqueKey(seqKey_);
            st = fromKey ? statementFor(ks.from[dir], seqKey_, Query::From, dir)
                         : statementFor(ks.after[dir], seqKey_, Query::After, dir);
            if (!st) return failSqlite(sqlite3_errcode(db_.get()));
            break;
        }
    }
    StatementRun run{st};
    if (cursor_ != Cursor::Start) {
        // Bound from the anchor, not the record buffer, so changes the program makes to the buffer
        // do not move the sequence.
        if (const Status s = bindKey(st, seqKey_, anchor_.data(), param, why); s != Status::Ok) return fail(s, why);
        // Records sharing the key values are told apart by id. With a key of two fields the id is
        // parameter 3 and the limit 4; with a unique one the limit is 3.
        if (!uniqueKey(seqKey_)) {
            // From a key value the sequence starts at its first record or, going back, at its
            // last (whatever ids another tool stored).
            const std::int64_t id = cursor_ == Cursor::AfterRecord ? anchorId_
                                    : dir == Forward             ? std::numeric_limits<std::int64_t>::min()
                                                                 : std::numeric_limits<std::int64_t>::max();
            sqlite3_bind_int64(st, param++, id);
        }
    }
    sqlite3_bind_int64(st, param, static_cast<sqlite3_int64>(limit));
    if (const Status s = fetch(st, limit); s != Status::Ok) return s;
    // Buffers and cursor stay as they were, and batchLimit_ is still 0, so a later call asks the
    // file again.
    if (batchCount_ == 0) return fail(Status::NoRecord, "no further record");
    batchDir_ = dir;
    batchLimit_ = limit;
    deliver(batchNext_++);
    // With a claim armed the limit was 1, so the second read inside the claim drops no rows read
    // ahead.
    return claimIfArmed(Status::NoRecord);
}

Status SqliteRecordFile::next() { return read(Forward); }
Status SqliteRecordFile::previous() { return read(Backward); }

Status SqliteRecordFile::getByKey(int key) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    // A negative key means record-id order, which a sequence can follow but which has no key
    // values to look up.
    if (key < 0) return fail(Status::InvalidRequest, "a keyed read needs a key");
    sqlite3_stmt* st = statementFor(keyStatements_[keySlot(key)].equal, key, Query::Equal, Forward);
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    std::string why;
    int param = 1;
    if (const Status s = bindKey(st, key, buffers_.record.data(), param, why); s != Status::Ok) return fail(s, why);
    if (const Status s = fetch(st, 1); s != Status::Ok) return s;
    if (batchCount_ == 0) return fail(Status::RecordNotFound, "no record has that key");
    deliver(0);
    // The sequence key is left alone: a following next() goes on from this record in the order of
    // seqKey_, not of key.
    discardBatch();
    return claimIfArmed(Status::RecordNotFound);
}

Status SqliteRecordFile::getByRecordNumber(long number) {
    discardBatch();
    // Number 0 lets go of the hold instead of reading, and is handled before the check for an open
    // file.
    if (number == 0) return release();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (number < 0) return fail(Status::InvalidRequest, "no such record number");
    bool found = false;
    if (const Status s = readById(number, found); s != Status::Ok) return s;
    if (!found) return fail(Status::RecordNotFound, "no record has that number");
    return claimIfArmed(Status::RecordNotFound);
}

// Returns 0 for an empty file and for a failure alike; the status set on the way tells them apart.
long SqliteRecordFile::records() {
    discardBatch();
    if (!open_) {
        fail(Status::FileNotOpen, "the file is not open");
        return 0;
    }
    sqlite3_stmt* st = prepared(count_, [&] { return "SELECT count(*) FROM " + sqlite_schema::quoted(layout_.fileName); });
    if (!st) {
        failSqlite(sqlite3_errcode(db_.get()));
        return 0;
    }
    StatementRun run{st};
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        failSqlite(rc);
        return 0;
    }
    ok();
    return static_cast<long>(sqlite3_column_int64(st, 0));
}

// False means either no duplicate or a failed check, so the caller must look at the status as
// well.
bool SqliteRecordFile::duplicate(int key) {
    discardBatch();
    const auto refuse = [&](Status status, std::string_view why) {
        fail(status, why);
        return false;
    };
    if (!open_) return refuse(Status::FileNotOpen, "the file is not open");
    if (!validKey(key) || key < 0) return refuse(Status::InvalidRequest, "no such key");
    sqlite3_stmt* st = statementFor(keyStatements_[keySlot(key)].duplicate, key, Query::Duplicate, Forward);
    if (!st) return refuse(statusForSqlite(sqlite3_errcode(db_.get())), sqlite3_errmsg(db_.get()));
    StatementRun run{st};
    std::string why;
    int param = 1;
    if (const Status s = bindKey(st, key, buffers_.record.data(), param, why); s != Status::Ok) return refuse(s, why);
    // The current record's id goes after the key values, so that it is not counted as its own
    // duplicate. For an unsound id current_ is a mere marker and the real id is in storedId_.
    sqlite3_bind_int64(st, param, current_ == kUnsoundId ? storedId_ : current_);
    const int rc = sqlite3_step(st);
    // A row and the end of the rows are both answers, yes and no; other codes are failures.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return refuse(statusForSqlite(rc), sqlite3_errmsg(db_.get()));
    ok();
    return rc == SQLITE_ROW;
}

}  // namespace zeb

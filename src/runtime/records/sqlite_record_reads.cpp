/*
 * Runs the reads of a record file through prepared statements that are made once and kept in
 * slots. fetchRecordId and fetchRows bind a statement and hand it to fetch, which replaces the
 * batch: row images, ids, memo bytes, key values and texts that did not read exactly. deliverRow
 * then copies one row of that batch into the record and memo buffers, and storedKeyOfRow gives its
 * key. A row number therefore holds good only until the next fetch. The binding and stepping
 * helpers also serve the writes.
 */
#include "runtime/records/sqlite_record_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/records/keyed_sql.h"
#include "runtime/records/sqlite_codec.h"
#include "runtime/records/sqlite_schema.h"

// Statements, sequences and reads of a SQLite record file.

namespace zeb {

// ---- statements -----------------------------------------------------------------------------

sqlite3_stmt* SqliteRecordFile::prepared(SqliteStatement& slot, const std::function<std::string()>& sql) {
    // The SQL text is built only for an empty slot. A failed prepare leaves the slot empty, so the
    // next call tries again, and callers take the reason from the connection's error code.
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

sqlite3_stmt* SqliteRecordFile::statementFor(SqliteStatement& slot, int key, Query query, Direction dir,
                                             std::size_t within) {
    // A filled slot is returned without a look at the other arguments, so each combination of key,
    // query, direction and bounded fields needs its own slot, or one that is reset first.
    if (slot) return slot.get();
    return prepared(slot, [&] {
        return keyed_sql::select(layout_, key, query, dir == Forward, selectColumns_, sqlite_schema::quoted(layout_.fileName),
                                 {sql_names::Case::AsDeclared, '?'}, 0, within);
    });
}

// Binds from param onwards and leaves it at the next free parameter: two values starting at 1
// leave 3, where the caller goes on with the id or the limit.
Status SqliteRecordFile::bindValues(sqlite3_stmt* st, std::span<const field_values::StoredValue> values, int& param) {
    for (const field_values::StoredValue& value : values)
        if (const Status s = sqlite_codec::bindStoredValue(st, param++, value); s != Status::Ok) return failSqlite(sqlite3_errcode(db_.get()));
    return Status::Ok;
}

// Fields take parameters 1 to n in layout order and the memo n + 1, so the SQL must list its
// columns the same way. With three fields the memo is 4, and an update finds its record id at 5.
Status SqliteRecordFile::bindRecord(sqlite3_stmt* st, bool asStored, std::string& why) {
    int param = 1;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i, ++param) {
        // A text the buffer could not hold exactly is bound in its stored form, so that rewriting
        // a record does not alter a field merely by having read it.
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
    // Keeps both forms, the text in the database and the bytes the buffer got for it. Entries must
    // be added in ascending row order, as keepRowTexts searches them by halving.
    batchKept_.push_back(
        {row, {field, std::string(sqlite_codec::storedText(st, col)), std::string(reinterpret_cast<const char*>(read), size)}});
}

// A field of the row did not read exactly: reading the fields again one by one finds which.
void SqliteRecordFile::keepFieldTexts(sqlite3_stmt* st, std::byte* row) {
    std::string why;
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        const FieldDecl& f = layout_.fields[i];
        bool exact = true;
        // Column 0 is the record id, so field i stands in column i + 1.
        const int col = static_cast<int>(i) + 1;
        if (sqlite_codec::readField(st, col, f, row, why, exact) == Status::Ok && !exact)
            keepText(batchCount_, static_cast<int>(i), st, col, row + f.offset, f.size);
    }
}

// Replaces the kept texts with those of one row. With entries for rows 0, 2, 2 and 5, row 2 takes
// the middle two; row 3 stops at the entry for 5 and takes none.
void SqliteRecordFile::keepRowTexts(std::size_t row) {
    kept_.clear();
    const auto from = std::lower_bound(batchKept_.begin(), batchKept_.end(), row,
                                       [](const RowText& k, std::size_t r) { return k.row < r; });
    for (auto it = from; it != batchKept_.end() && it->row == row; ++it) kept_.push_back(it->text);
}

Status SqliteRecordFile::stepWrite(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return Status::Ok;
    // Compared with the whole extended code, since the primary code is shared by other constraint
    // failures, which are no duplicate key.
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return fail(Status::DuplicateKey, "another record has the same unique key");
    // The low byte is the primary code, so the extended forms of busy count too:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
    if ((rc & 0xFF) == SQLITE_BUSY) return fail(Status::Busy, "another station kept the file busy");
    return failSqlite(rc);
}

// ---- reading --------------------------------------------------------------------------------

void SqliteRecordFile::dropRows() { batchCount_ = 0; }

// Has to run before any column of the row is read, because SQLite leaves a column's type undefined
// after a conversion. A NULL matches no accepted type, so such a key is kept as stored.
bool SqliteRecordFile::keyTypesReadBack(sqlite3_stmt* st, std::span<const int> fields) const {
    for (const int field : fields) {
        const int type = sqlite3_column_type(st, field + 1);
        switch (layout_.fields[static_cast<std::size_t>(field)].type) {
            case FieldType::String:
                if (type != SQLITE_TEXT) return false;
                break;
            case FieldType::Real:
                if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
                break;
            default: return false;  // dates, bytes and decimals are kept as stored
        }
    }
    return true;
}

bool SqliteRecordFile::keyOfImageExact(std::span<const int> fields, const std::byte* image, bool exact) const {
    // A text that did not read exactly is among the row's; a number from 2^53 on is kept as
    // stored, as an integer there may have no exact double (one below converts exactly, and
    // none above rounds below it).
    if (!exact) return false;
    for (const int field : fields) {
        const FieldDecl& f = layout_.fields[static_cast<std::size_t>(field)];
        // The stored integer 9007199254740993 would read as 9007199254740992 and is turned away
        // here by the limit. The negated comparison also turns away a NaN, for which a plain >=
        // would be false.
        if (f.type == FieldType::Real && !(std::fabs(loadReal(image + f.offset)) < 9007199254740992.0)) return false;
    }
    return true;
}

void SqliteRecordFile::keepKeyValues(sqlite3_stmt* st, std::span<const int> fields) {
    using Kind = field_values::StoredValue::Kind;
    // The row's cells lie side by side from this index, in the order of the fields; storedKeyOfRow
    // adds the field's position to it.
    batchKeyAt_[batchCount_] = batchKeys_.size();
    for (const int field : fields) {
        const int col = field + 1;
        // Cells hold an offset into the shared bytes, not a pointer, as the vector may move when
        // it grows. A NULL column keeps this initial kind.
        KeyCell cell{Kind::Null, 0, 0, batchKeyBytes_.size(), 0};
        const int type = sqlite3_column_type(st, col);
        switch (type) {
            case SQLITE_INTEGER:
                cell.kind = Kind::Integer;
                cell.integer = sqlite3_column_int64(st, col);
                break;
            case SQLITE_FLOAT:
                cell.kind = Kind::Real;
                cell.real = sqlite3_column_double(st, col);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const bool text = type == SQLITE_TEXT;
                cell.kind = text ? Kind::Text : Kind::Blob;
                const auto* p = static_cast<const std::byte*>(text ? static_cast<const void*>(sqlite3_column_text(st, col))
                                                                    : sqlite3_column_blob(st, col));
                // The size is asked after the text or blob call, so that it counts the bytes of
                // the form just returned.
                cell.size = static_cast<std::size_t>(sqlite3_column_bytes(st, col));
                // SQLite returns a null pointer for an empty blob, so nothing is copied and the
                // cell keeps size 0.
                if (cell.size != 0) batchKeyBytes_.insert(batchKeyBytes_.end(), p, p + cell.size);
                break;
            }
            default: break;
        }
        batchKeys_.push_back(cell);
    }
}

void SqliteRecordFile::storedKeyOfRow(std::size_t row, StoredKey& out) {
    // The sequence fields must still be those fetch saw: the cells carry no field number and are
    // matched by position alone.
    const std::span<const int> fields = sequenceFields();
    const std::size_t n = fields.size();
    out.resize(n);
    if (batchKeyAt_[row] == kKeyOfImage) {
        const std::byte* image = batch_.data() + row * layout_.recordSize;
        std::string why;
        // Texts and numbers only (keyTypesReadBack), whose stored form cannot fail.
        for (std::size_t i = 0; i < n; ++i)
            field_values::storedValue(layout_.fields[static_cast<std::size_t>(fields[i])], image, out[i], why);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const KeyCell& cell = batchKeys_[batchKeyAt_[row] + i];
        out[i].kind = cell.kind;
        out[i].integer = cell.integer;
        out[i].real = cell.real;
        out[i].bytes.assign(reinterpret_cast<const char*>(batchKeyBytes_.data()) + cell.at, cell.size);
    }
}

// Steps `st` (already bound) for up to `limit` rows into the batch.
Status SqliteRecordFile::fetch(sqlite3_stmt* st, std::size_t limit) {
    const std::size_t recordSize = layout_.recordSize;
    // The buffers only grow, and the size of batch_ stands for all four, so they must be resized
    // together.
    if (batch_.size() < limit * recordSize) {
        batch_.resize(limit * recordSize);
        batchIds_.resize(limit);
        batchMemos_.resize(limit);
        batchKeyAt_.resize(limit);
    }
    batchCount_ = 0;
    batchMemoBytes_.clear();
    batchKept_.clear();
    batchKeys_.clear();
    batchKeyBytes_.clear();
    const std::span<const int> keyFields = sequenceFields();
    std::string why;
    const int memoColumn = static_cast<int>(layout_.fields.size()) + 1;
    int rc;
    // The count is tested before the step, so no row beyond the limit is taken from the statement
    // and lost.
    while (batchCount_ < limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::byte* row = batch_.data() + batchCount_ * recordSize;
        batchIds_[batchCount_] = sqlite3_column_int64(st, 0);
        // A key that cannot be read back from the image is kept before the fields are read:
        // reading a value as text may convert it in place. One whose types can is kept after
        // them only if it did not read exactly (its texts and numbers were read as they are).
        const bool readBack = keyTypesReadBack(st, keyFields);
        if (!readBack) keepKeyValues(st, keyFields);
        bool exact = true;
        if (const Status s = rowReader_.read(st, row, why, exact); s != Status::Ok) {
            // One unreadable row gives up the whole batch, including the rows before it, so a
            // caller never sees part of a failed read.
            batchCount_ = 0;
            return fail(s, why);
        }
        if (readBack) {
            if (keyOfImageExact(keyFields, row, exact)) {
                // This mark stands in place of a cell index: storedKeyOfRow then works the key out
                // from the image, and the usual row needs no cells.
                batchKeyAt_[batchCount_] = kKeyOfImage;
            } else {
                keepKeyValues(st, keyFields);
            }
        }
        if (!exact) keepFieldTexts(st, row);
        MemoText& memo = batchMemos_[batchCount_];
        // The offset is taken before the memo is appended, and stays right when later memos make
        // the buffer move.
        memo.at = batchMemoBytes_.size();
        exact = true;
        memo.size = sqlite_codec::appendMemoText(st, memoColumn, layout_.memo.size, batchMemoBytes_, exact);
        if (!exact) keepText(batchCount_, kMemo, st, memoColumn, batchMemoBytes_.data() + memo.at, memo.size);
        // Counted last, because until here batchCount_ is the number of the row being read, under
        // which its key and kept texts are filed.
        ++batchCount_;
    }
    // Fewer rows than the limit are fine only at the end of the result: with limit 16 and five
    // rows, the sixth step gives SQLITE_DONE and five rows stand. With a full batch the last code
    // is a row and needs no test.
    if (batchCount_ < limit && rc != SQLITE_DONE) {
        batchCount_ = 0;
        // A damaged page met on the way: when it lies in an index, rebuilding the keys mends it.
        if ((rc & 0xFF) == SQLITE_CORRUPT && sqlite_schema::tableReadsWhole(db_.get(), layout_))
            return fail(Status::KeysInvalid, "an index of " + std::string(layout_.fileName) +
                                                 ".db is damaged; its keys must be rebuilt");
        return failSqlite(rc);
    }
    return Status::Ok;
}

Status SqliteRecordFile::deliverRow(std::size_t row, std::int64_t& id) {
    const std::byte* image = batch_.data() + row * layout_.recordSize;
    std::memcpy(buffers_.record.data(), image, layout_.recordSize);
    const MemoText& memo = batchMemos_[row];
    if (memo.size != 0) std::memcpy(buffers_.memo.data(), batchMemoBytes_.data() + memo.at, memo.size);
    // Blanks out the rest, so nothing of the record before remains: a 30 byte text in a 100 byte
    // memo gets blanks from byte 30 to 99. The stored size must not exceed the memo's, or the
    // subtraction would wrap.
    std::memset(buffers_.memo.data() + memo.size, ' ', layout_.memo.size - memo.size);
    // Also needed when the batch kept nothing but the last delivered row did: its texts must be
    // cleared, or a rewrite would bind them into this record.
    if (!kept_.empty() || !batchKept_.empty()) keepRowTexts(row);
    id = batchIds_[row];
    return Status::Ok;
}

Status SqliteRecordFile::fetchRecordId(std::int64_t id, std::size_t& rows) {
    sqlite3_stmt* st = prepared(byId_, [&] {
        return "SELECT " + selectColumns_ + " FROM " + sqlite_schema::quoted(layout_.fileName) + " WHERE " +
               sqlite_schema::quoted(sqlite_schema::kRecordId) + " = ?1";
    });
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    sqlite3_bind_int64(st, 1, id);
    const Status s = fetch(st, 1);
    // No such record is not an error: the status is Ok and rows is 0.
    rows = batchCount_;
    return s;
}

Status SqliteRecordFile::fetchRows(const RowsWanted& wanted, std::size_t& rows) {
    const Direction dir = wanted.forward ? Forward : Backward;
    KeyStatements& ks = keyStatements_[keySlot(wanted.key)];
    const bool ranged = wanted.query == Query::After || wanted.query == Query::From;
    // Bounded fields matter to After and From alone; for other queries the value is ignored and
    // the bounded statements stay as they are.
    const std::size_t within = ranged ? wanted.within : 0;
    if (within != 0 && ks.withinFields != within) {
        // Another number of leading fields: the bounded statements are made anew for it.
        for (SqliteStatement* old : {&ks.afterWithin[0], &ks.afterWithin[1], &ks.fromWithin[0], &ks.fromWithin[1]})
            old->reset();
        ks.withinFields = within;
    }
    SqliteStatement* slot = nullptr;
    switch (wanted.query) {
        case Query::First: slot = &ks.first[dir]; break;
        case Query::After: slot = within ? &ks.afterWithin[dir] : &ks.after[dir]; break;
        case Query::From: slot = within ? &ks.fromWithin[dir] : &ks.from[dir]; break;
        case Query::Equal: slot = &ks.equal; break;
        // Duplicate is the query of findOther, which steps its statement itself.
        case Query::Duplicate: return fail(Status::InvalidRequest, "not a read");
    }
    sqlite3_stmt* st = statementFor(*slot, wanted.key, wanted.query, dir, within);
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    int param = 1;
    if (const Status s = bindValues(st, wanted.values, param); s != Status::Ok) return s;
    // The order is key values, then the record id, then the limit. After on a key of two fields
    // that is not unique binds values at 1 and 2, the id at 3 and the limit at 4; a unique key
    // needs no id to tell equal values apart, so its limit is 3.
    if (ranged && !uniqueKey(wanted.key)) sqlite3_bind_int64(st, param++, wanted.id);
    // The Equal statement takes no limit parameter; there the count in fetch alone ends the read.
    if (wanted.query != Query::Equal) sqlite3_bind_int64(st, param, static_cast<sqlite3_int64>(wanted.limit));
    const Status s = fetch(st, wanted.limit);
    rows = batchCount_;
    return s;
}

Status SqliteRecordFile::tryClaim(std::int64_t id, int seconds, bool& claimed, bool& readAfresh) {
    // A lock not gained in time is told through claimed while the status stays Ok, unlike
    // takeHold, which fails on the same lock byte.
    claimed = locks_.lockWithin(lockByteOfHold(id), LockKind::Write, seconds);
    readAfresh = false;
    return Status::Ok;
}

Status SqliteRecordFile::countRecords(long& count) {
    sqlite3_stmt* st = prepared(count_, [&] { return "SELECT count(*) FROM " + sqlite_schema::quoted(layout_.fileName); });
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    const int rc = sqlite3_step(st);
    // A count gives one row even for an empty table, so any other result is an error, and count is
    // then left unset.
    if (rc != SQLITE_ROW) return failSqlite(rc);
    count = static_cast<long>(sqlite3_column_int64(st, 0));
    return Status::Ok;
}

Status SqliteRecordFile::findOther(int key, std::span<const field_values::StoredValue> values, std::int64_t id,
                                   bool& found) {
    sqlite3_stmt* st = statementFor(keyStatements_[keySlot(key)].duplicate, key, Query::Duplicate, Forward);
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    int param = 1;
    if (const Status s = bindValues(st, values, param); s != Status::Ok) return s;
    sqlite3_bind_int64(st, param, id);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failSqlite(rc);
    // Whether a row exists is the whole answer. No column is read and the batch is not touched, so
    // rows read ahead survive this check.
    found = rc == SQLITE_ROW;
    return Status::Ok;
}

}  // namespace zeb

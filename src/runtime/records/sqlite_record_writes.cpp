#include "runtime/records/sqlite_record_file.h"

#include <cstring>
#include <vector>

#include "runtime/records/sqlite_codec.h"
#include "runtime/records/sqlite_schema.h"

// Adding, rewriting and deleting records, and the holds that guard them.

namespace zeb {

// ---- writing --------------------------------------------------------------------------------

// A record another station holds must not be overwritten; unless this station holds it, the
// record's lock is taken for the length of the write.
Status SqliteRecordFile::guardAgainstOtherHolder(std::int64_t id, bool& lockedHere) {
    lockedHere = false;
    if (held_ == id) return Status::Ok;
    if (!locks_.tryLock(lockByteOfHold(id), LockKind::Write))
        return fail(Status::RecordHeld, "another station holds the record");
    lockedHere = true;
    return Status::Ok;
}

void SqliteRecordFile::endHold(std::int64_t id) {
    locks_.unlock(lockByteOfHold(id));
    if (held_ == id) held_ = 0;
}

Status SqliteRecordFile::insertRecord(std::int64_t& id) {
    sqlite3_stmt* st = prepared(insert_, [&] {
        std::string sql = "INSERT INTO " + sqlite_schema::quoted(layout_.fileName) + " (";
        std::string values;
        for (const FieldDecl& f : layout_.fields) {
            sql += sqlite_schema::quoted(f.name) + ", ";
            values += "?, ";
        }
        return sql + sqlite_schema::quoted(layout_.memo.name) + ") VALUES (" + values + "?)";
    });
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    std::string why;
    // A new record is written as the buffers hold it (texts kept for the record read last belong
    // to that record only), a copy with the texts its source keeps.
    if (const Status s = bindRecord(st, addingCopy_, why); s != Status::Ok) return fail(s, why);
    if (const Status s = stepWrite(st); s != Status::Ok) {
        // The file's next id past 2^63-1: another tool stored a record with the highest id.
        if (sqlite3_extended_errcode(db_.get()) == SQLITE_FULL && highestId() >= kMaxRecordId) return idsUsedUp();
        return s;
    }
    id = sqlite3_last_insert_rowid(db_.get());
    if (!soundId(id)) {
        // Past the ids this program holds, the record could never be held or written: it goes
        // again at once.
        const std::string erase = "DELETE FROM " + sqlite_schema::quoted(layout_.fileName) + " WHERE " +
                                  sqlite_schema::quoted(sqlite_schema::kRecordId) + " = " + std::to_string(id);
        if (const int rc = execute(db_.get(), erase.c_str()); rc != SQLITE_OK) return failSqlite(rc);
        return idsUsedUp();
    }
    return Status::Ok;
}

std::int64_t SqliteRecordFile::highestId() {
    sqlite3_stmt* raw = nullptr;
    const std::string sql = "SELECT max(" + sqlite_schema::quoted(sqlite_schema::kRecordId) + ") FROM " +
                            sqlite_schema::quoted(layout_.fileName);
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return 0;
    const SqliteStatement st(raw);
    return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int64(raw, 0) : 0;
}

Status SqliteRecordFile::idsUsedUp() {
    return fail(Status::InvalidRequest, "no record id is left for a new record: another tool stored record id " +
                                            std::to_string(highestId()) + ", past the ids this program gives out");
}

// put and remove: the write of the current record `id`, guarded against another station's hold
// for its length; a hold this station had on the record ends with a successful write.
Status SqliteRecordFile::writeCurrent(std::int64_t id, SqliteStatement& slot, const std::function<std::string()>& sql,
                                      const std::function<Status(sqlite3_stmt*)>& bindAndStep) {
    bool lockedHere = false;
    if (const Status s = guardAgainstOtherHolder(id, lockedHere); s != Status::Ok) return s;
    Status s = Status::Ok;
    if (sqlite3_stmt* st = prepared(slot, sql); !st) {
        s = failSqlite(sqlite3_errcode(db_.get()));
    } else {
        StatementRun run{st};
        s = bindAndStep(st);
        if (s == Status::Ok && sqlite3_changes(db_.get()) == 0)
            s = fail(Status::RecordNotFound, "the record was deleted by another station");
    }
    if (lockedHere || (s == Status::Ok && held_ == id)) endHold(id);
    return s;
}

Status SqliteRecordFile::rewriteRecord(std::int64_t id) {
    const auto sql = [&] {
        std::string text = "UPDATE " + sqlite_schema::quoted(layout_.fileName) + " SET ";
        for (const FieldDecl& f : layout_.fields) text += sqlite_schema::quoted(f.name) + " = ?, ";
        return text + sqlite_schema::quoted(layout_.memo.name) + " = ? WHERE " +
               sqlite_schema::quoted(sqlite_schema::kRecordId) + " = ?";
    };
    return writeCurrent(id, update_, sql, [&](sqlite3_stmt* st) {
        std::string why;
        if (const Status bound = bindRecord(st, true, why); bound != Status::Ok) return fail(bound, why);
        sqlite3_bind_int64(st, static_cast<int>(layout_.fields.size()) + 2, id);
        return stepWrite(st);
    });
}

Status SqliteRecordFile::deleteRecord(std::int64_t id) {
    const auto sql = [&] {
        return "DELETE FROM " + sqlite_schema::quoted(layout_.fileName) + " WHERE " +
               sqlite_schema::quoted(sqlite_schema::kRecordId) + " = ?1";
    };
    return writeCurrent(id, erase_, sql, [&](sqlite3_stmt* st) {
        sqlite3_bind_int64(st, 1, id);
        return stepWrite(st);
    });
}

// ---- holds ----------------------------------------------------------------------------------

Status SqliteRecordFile::takeHold(std::int64_t id, int seconds) {
    if (!locks_.lockWithin(lockByteOfHold(id), LockKind::Write, seconds))
        return fail(Status::ParentHeld, "another station holds the record");
    return Status::Ok;
}

}  // namespace zeb

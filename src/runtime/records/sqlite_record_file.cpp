#include "runtime/records/sqlite_record_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "runtime/records/sqlite_codec.h"
#include "runtime/records/sqlite_schema.h"

namespace zeb {
namespace {

std::string ident(std::string_view name) { return sqlite_schema::quoted(name); }

constexpr int kWriteWaitMs = 5000;      // writes outside a transaction wait this long for others
constexpr std::size_t kMaxBatch = 256;  // rows read ahead at most
constexpr std::size_t kBatchGrowth = 16;
// Rows read ahead are used only this soon after they were read, so that a sequence resumed
// after a pause shows what other stations have written meanwhile.
constexpr auto kBatchFreshness = std::chrono::milliseconds(200);

std::int64_t holdByte(std::int64_t id) { return 1 + id; }

// "?n", built by appending (GCC 12 warns falsely about `"?" + std::to_string(n)`).
std::string param(std::size_t n) {
    std::string p = "?";
    p += std::to_string(n);
    return p;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

}  // namespace

SqliteRecordFile::SqliteRecordFile(std::filesystem::path directory, const RecordLayout& layout, RecordBuffers buffers)
    : directory_(std::move(directory)),
      layout_(layout),
      buffers_(buffers),
      rowSize_(layout.recordSize + layout.memo.size),
      selectColumns_(sqlite_schema::selectColumns(layout)),
      anchor_(layout.recordSize) {}

SqliteRecordFile::~SqliteRecordFile() { closeStorage(); }

// ---- status ---------------------------------------------------------------------------------

Status SqliteRecordFile::ok() { return setStatus(Status::Ok); }

Status SqliteRecordFile::fail(Status status, std::string_view detail) {
    return setStatus(status, layout_.fileName, detail);
}

Status SqliteRecordFile::failSqlite(int rc) {
    return fail(statusForSqlite(rc), db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc));
}

std::span<const int> SqliteRecordFile::keyFields(int key) const {
    if (key < 0) return {};
    return layout_.keys[static_cast<std::size_t>(key)].fields;
}

// ---- opening and closing --------------------------------------------------------------------

Status SqliteRecordFile::openStorage(OpenMode mode) {
    const std::string file{layout_.fileName};
    const auto path = directory_ / (file + ".db");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return fail(Status::FileNotFound, path.string() + " does not exist");

    if (!locks_.open(directory_ / (file + ".lck")))
        return fail(Status::AccessDenied, "cannot open the lock file " + file + ".lck: " + std::strerror(errno));
    const bool exclusive = mode == OpenMode::Exclusive;
    if (!locks_.tryLock(0, exclusive ? LockKind::Write : LockKind::Read)) {
        locks_.close();
        return fail(Status::AccessDenied, exclusive ? "the file is in use by another station"
                                                    : "another station has opened the file exclusively");
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    db_.reset(raw);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db_.get(), kWriteWaitMs);
        rc = exec(db_.get(), "PRAGMA journal_mode=WAL");
    }
    if (rc == SQLITE_OK) rc = exec(db_.get(), "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) {
        const Status s = statusForSqlite(rc);
        const std::string why = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc);
        closeStorage();
        return fail(s, s == Status::NotADatabase ? file + ".db is damaged or not a data file: " + why : why);
    }
    mode_ = mode;
    return Status::Ok;
}

void SqliteRecordFile::closeStorage() {
    discardBatch();
    if (db_ && inTransaction_) exec(db_.get(), "ROLLBACK");
    inTransaction_ = false;
    keyStatements_.clear();
    byId_.reset();
    insert_.reset();
    update_.reset();
    erase_.reset();
    count_.reset();
    db_.reset();
    locks_.close();  // drops the open lock and any hold
    open_ = false;
    held_ = 0;
    armed_ = false;
    current_ = 0;
    positioned_ = false;
    cursor_ = Cursor::Start;
    seqKey_ = -1;
}

Status SqliteRecordFile::open(OpenMode mode) {
    if (open_) return fail(Status::AlreadyOpen, "the file is already open");
    if (const Status s = openStorage(mode); s != Status::Ok) return s;
    const sqlite_schema::Verdict verdict = sqlite_schema::verify(db_.get(), layout_);
    if (verdict.status != Status::Ok) {
        closeStorage();
        return fail(verdict.status, verdict.detail);
    }
    keyStatements_.resize(layout_.keys.size() + 1);
    open_ = true;
    return ok();
}

Status SqliteRecordFile::close() {
    closeStorage();
    return ok();
}

Status SqliteRecordFile::create() {
    const std::string file{layout_.fileName};
    const auto path = directory_ / (file + ".db");
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return fail(Status::InvalidRequest, file + ".db already exists");

    // Built under a private name and linked into place, so that no station ever opens a
    // half-made file and two stations creating at once end with one file.
    static std::atomic<int> serial{0};
    const auto scratch = directory_ / (file + ".db.new-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::string sql = "PRAGMA journal_mode=WAL; BEGIN; " + sqlite_schema::createTableSql(layout_) + "; ";
    for (const KeyDecl& key : layout_.keys) sql += sqlite_schema::createIndexSql(layout_, key) + "; ";
    sql += "COMMIT;";

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(scratch.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    SqliteDb db{raw};
    if (rc == SQLITE_OK) rc = exec(db.get(), sql.c_str());
    std::string why = rc == SQLITE_OK ? "" : (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    db.reset();
    int linkError = 0;
    if (rc == SQLITE_OK && ::link(scratch.c_str(), path.c_str()) != 0) linkError = errno;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(scratch.string() + suffix, ec);
    if (rc != SQLITE_OK) return fail(statusForSqlite(rc), "cannot create " + file + ".db: " + why);
    if (linkError != 0 && linkError != EEXIST)  // EEXIST: another station created it just now
        return fail(Status::AccessDenied, "cannot create " + file + ".db: " + std::strerror(linkError));
    return ok();
}

Status SqliteRecordFile::buildKeys() {
    if (open_) {
        if (mode_ != OpenMode::Exclusive)
            return fail(Status::AccessDenied, "rebuilding the keys needs the file opened exclusively");
        return rebuildIndexes();
    }
    // A closed file (an open that found the keys invalid leaves it closed) is taken exclusively
    // for the rebuild and closed again.
    if (const Status s = openStorage(OpenMode::Exclusive); s != Status::Ok) return s;
    sqlite_schema::Verdict verdict = sqlite_schema::verify(db_.get(), layout_);
    Status s = verdict.status == Status::LayoutInvalid || verdict.status == Status::NotADatabase ||
                       verdict.status == Status::IoError
                   ? fail(verdict.status, verdict.detail)
                   : rebuildIndexes();
    closeStorage();
    return s;
}

Status SqliteRecordFile::rebuildIndexes() {
    discardBatch();
    if (inTransaction_) return fail(Status::InvalidRequest, "keys cannot be rebuilt inside a transaction");
    int rc = exec(db_.get(), "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return failSqlite(rc);
    std::vector<std::string> existing;
    {
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db_.get(),
                                "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
                                -1, &raw, nullptr);
        SqliteStatement st{raw};
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st.get(), 1, layout_.fileName.data(), static_cast<int>(layout_.fileName.size()),
                              SQLITE_STATIC);
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
                existing.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
    }
    for (std::size_t i = 0; rc == SQLITE_OK && i < existing.size(); ++i)
        rc = exec(db_.get(), ("DROP INDEX " + ident(existing[i])).c_str());
    for (std::size_t i = 0; rc == SQLITE_OK && i < layout_.keys.size(); ++i) {
        rc = exec(db_.get(), sqlite_schema::createIndexSql(layout_, layout_.keys[i]).c_str());
        if (rc == SQLITE_CONSTRAINT_UNIQUE) {
            exec(db_.get(), "ROLLBACK");
            return fail(Status::DuplicateKey, "records share a value of the unique key " +
                                                  std::string(layout_.keys[i].name) + "; the key cannot be built");
        }
    }
    if (rc == SQLITE_OK) rc = exec(db_.get(), "COMMIT");
    if (rc != SQLITE_OK) {
        const Status s = failSqlite(rc);
        exec(db_.get(), "ROLLBACK");
        return s;
    }
    return ok();
}

// ---- statements -----------------------------------------------------------------------------

sqlite3_stmt* SqliteRecordFile::prepared(SqliteStatement& slot, const std::function<std::string()>& sql) {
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

sqlite3_stmt* SqliteRecordFile::statementFor(SqliteStatement& slot, int key, Query query, Direction dir) {
    if (slot) return slot.get();
    const std::span<const int> fields = keyFields(key);
    const std::string table = ident(layout_.fileName);
    const std::string id = ident(sqlite_schema::kRecordId);
    auto column = [&](std::size_t i) { return ident(layout_.fields[static_cast<std::size_t>(fields[i])].name); };
    const char* order = dir == Forward ? "" : " DESC";

    std::string orderBy = " ORDER BY ";
    for (std::size_t i = 0; i < fields.size(); ++i) orderBy += column(i) + order + ", ";
    orderBy += id + order;

    std::string sql;
    if (query == Query::First) {
        sql = "SELECT " + selectColumns_ + " FROM " + table + orderBy + " LIMIT ?1";
    } else if (query == Query::After) {
        std::string columns, params;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            columns += column(i) + ", ";
            params += param(i + 1) + ", ";
        }
        columns += id;
        params += param(fields.size() + 1);
        sql = "SELECT " + selectColumns_ + " FROM " + table + " WHERE (" + columns + ") " +
              (dir == Forward ? ">" : "<") + " (" + params + ")" + orderBy + " LIMIT " +
              param(fields.size() + 2);
    } else {
        std::string where;
        for (std::size_t i = 0; i < fields.size(); ++i)
            where += (i ? " AND " : "") + column(i) + " = " + param(i + 1);
        if (query == Query::Equal) {
            sql = "SELECT " + selectColumns_ + " FROM " + table + " WHERE " + where + " ORDER BY " + id + " LIMIT 1";
        } else {
            sql = "SELECT 1 FROM " + table + " WHERE " + where + " AND " + id + " <> " + param(fields.size() + 1) +
                  " LIMIT 1";
        }
    }
    return prepared(slot, [&] { return sql; });
}

Status SqliteRecordFile::bindKey(sqlite3_stmt* st, int key, const std::byte* record, int& param, std::string& why) {
    for (const int field : keyFields(key)) {
        const Status s = sqlite_codec::bindField(st, param++, layout_.fields[static_cast<std::size_t>(field)], record, why);
        if (s != Status::Ok) return s;
    }
    return Status::Ok;
}

Status SqliteRecordFile::bindRecord(sqlite3_stmt* st, std::string& why) {
    int param = 1;
    for (const FieldDecl& f : layout_.fields) {
        const Status s = sqlite_codec::bindField(st, param++, f, buffers_.record.data(), why);
        if (s != Status::Ok) return s;
    }
    return sqlite_codec::bindMemo(st, param, buffers_.memo);
}

Status SqliteRecordFile::stepWrite(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) return Status::Ok;
    if (rc == SQLITE_CONSTRAINT_UNIQUE) return fail(Status::DuplicateKey, "another record has the same unique key");
    if ((rc & 0xFF) == SQLITE_BUSY) return fail(Status::Busy, "another station kept the file busy");
    return failSqlite(rc);
}

// ---- reading --------------------------------------------------------------------------------

void SqliteRecordFile::discardBatch() {
    batchCount_ = 0;
    batchNext_ = 0;
    batchLimit_ = 0;
}

// Steps `st` (already bound) for up to `limit` rows into the batch.
Status SqliteRecordFile::fetch(sqlite3_stmt* st, std::size_t limit) {
    if (batch_.size() < limit * rowSize_) {
        batch_.resize(limit * rowSize_);
        batchIds_.resize(limit);
        batchMemoSizes_.resize(limit);
    }
    batchCount_ = 0;
    batchNext_ = 0;
    std::string why;
    int rc;
    while (batchCount_ < limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::byte* row = batch_.data() + batchCount_ * rowSize_;
        batchIds_[batchCount_] = sqlite3_column_int64(st, 0);
        int col = 1;
        for (const FieldDecl& f : layout_.fields) {
            if (const Status s = sqlite_codec::readField(st, col++, f, row, why); s != Status::Ok) {
                discardBatch();
                return fail(s, why);
            }
        }
        batchMemoSizes_[batchCount_] = sqlite_codec::readMemoText(st, col, {row + layout_.recordSize, layout_.memo.size});
        ++batchCount_;
    }
    if (batchCount_ < limit && rc != SQLITE_DONE) {
        discardBatch();
        return failSqlite(rc);
    }
    batchTime_ = std::chrono::steady_clock::now();
    return Status::Ok;
}

void SqliteRecordFile::deliver(std::size_t row) {
    const std::byte* image = batch_.data() + row * rowSize_;
    std::memcpy(buffers_.record.data(), image, layout_.recordSize);
    const std::size_t memoSize = batchMemoSizes_[row];
    std::memcpy(buffers_.memo.data(), image + layout_.recordSize, memoSize);
    std::memset(buffers_.memo.data() + memoSize, ' ', layout_.memo.size - memoSize);
    std::memcpy(anchor_.data(), image, layout_.recordSize);
    current_ = anchorId_ = batchIds_[row];
    cursor_ = Cursor::AfterRecord;
    positioned_ = false;
}

Status SqliteRecordFile::readById(std::int64_t id, bool& found) {
    sqlite3_stmt* st = prepared(byId_, [&] {
        return "SELECT " + selectColumns_ + " FROM " + ident(layout_.fileName) + " WHERE " +
               ident(sqlite_schema::kRecordId) + " = ?1";
    });
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    sqlite3_bind_int64(st, 1, id);
    if (const Status s = fetch(st, 1); s != Status::Ok) return s;
    found = batchCount_ == 1;
    if (found) deliver(0);
    discardBatch();
    return Status::Ok;
}

// After a read: the claim armed by hold() takes the record just read, waiting for another
// station to let go, and reads it again so that the buffers show it as it stands now.
Status SqliteRecordFile::claimIfArmed(Status whenGone) {
    if (!armed_) return ok();
    armed_ = false;
    const std::int64_t id = current_;
    const bool claimed = locks_.lockWithin(holdByte(id), LockKind::Write, armSeconds_);
    if (claimed) {
        if (held_ != 0 && held_ != id) locks_.unlock(holdByte(held_));
        held_ = id;
    }
    bool found = false;
    if (const Status s = readById(id, found); s != Status::Ok) return s;
    if (!found) {
        if (claimed) endHold(id);
        current_ = 0;
        return fail(whenGone, "the record was deleted by another station");
    }
    return claimed ? ok() : fail(Status::RecordHeld, "another station holds the record");
}

Status SqliteRecordFile::read(Direction dir) {
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    const bool continuing = batchLimit_ != 0 && batchDir_ == dir && !armed_ &&
                            std::chrono::steady_clock::now() - batchTime_ < kBatchFreshness;
    if (continuing && batchNext_ < batchCount_) {
        deliver(batchNext_++);
        return ok();
    }
    // An exhausted batch shorter than asked for reached the end of the file then; ask again
    // anyway, as another station may have added since.
    const std::size_t limit = armed_ || !continuing ? 1 : std::min(batchLimit_ * kBatchGrowth, kMaxBatch);
    discardBatch();

    sqlite3_stmt* st = nullptr;
    KeyStatements& ks = keyStatements_[keySlot(seqKey_)];
    std::string why;
    int param = 1;
    switch (cursor_) {
        case Cursor::AtRecordId: {
            bool found = false;
            if (const Status s = readById(anchorId_, found); s != Status::Ok) return s;
            if (!found) {
                current_ = 0;
                return fail(Status::NoRecord, "the record of that position no longer exists");
            }
            return claimIfArmed(Status::NoRecord);
        }
        case Cursor::Start:
            st = statementFor(ks.first[dir], seqKey_, Query::First, dir);
            if (!st) return failSqlite(sqlite3_errcode(db_.get()));
            break;
        case Cursor::AtKey:
        case Cursor::AfterRecord: {
            st = statementFor(ks.after[dir], seqKey_, Query::After, dir);
            if (!st) return failSqlite(sqlite3_errcode(db_.get()));
            break;
        }
    }
    StatementRun run{st};
    if (cursor_ != Cursor::Start) {
        if (const Status s = bindKey(st, seqKey_, anchor_.data(), param, why); s != Status::Ok) return fail(s, why);
        // From a key value the sequence starts at its first record (ids are positive) or, going
        // back, at its last.
        const std::int64_t id = cursor_ == Cursor::AfterRecord ? anchorId_
                                : dir == Forward             ? 0
                                                             : std::numeric_limits<std::int64_t>::max();
        sqlite3_bind_int64(st, param++, id);
    }
    sqlite3_bind_int64(st, param, static_cast<sqlite3_int64>(limit));
    if (const Status s = fetch(st, limit); s != Status::Ok) return s;
    if (batchCount_ == 0) return fail(Status::NoRecord, "no further record");
    batchDir_ = dir;
    batchLimit_ = limit;
    deliver(batchNext_++);
    return claimIfArmed(Status::NoRecord);
}

Status SqliteRecordFile::next() { return read(Forward); }
Status SqliteRecordFile::previous() { return read(Backward); }

Status SqliteRecordFile::getByKey(int key) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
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
    discardBatch();
    return claimIfArmed(Status::RecordNotFound);
}

Status SqliteRecordFile::getByRecordNumber(long number) {
    discardBatch();
    if (number == 0) return release();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (number < 0) return fail(Status::InvalidRequest, "no such record number");
    bool found = false;
    if (const Status s = readById(number, found); s != Status::Ok) return s;
    if (!found) return fail(Status::RecordNotFound, "no record has that number");
    return claimIfArmed(Status::RecordNotFound);
}

Status SqliteRecordFile::set(int key) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    seqKey_ = key;
    cursor_ = Cursor::Start;
    positioned_ = true;
    return ok();
}

Status SqliteRecordFile::setAt(int key) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    seqKey_ = key;
    std::memcpy(anchor_.data(), buffers_.record.data(), layout_.recordSize);
    cursor_ = Cursor::AtKey;
    positioned_ = true;
    return ok();
}

std::string SqliteRecordFile::position(int) {
    // Leaves the last status alone: callers test the status of the read before it.
    return current_ == 0 ? std::string{} : std::to_string(current_);
}

Status SqliteRecordFile::reset(int key, const std::string& position) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    if (position.empty()) return set(key);
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(position.data(), position.data() + position.size(), id);
    if (ec != std::errc{} || end != position.data() + position.size() || id <= 0)
        return fail(Status::InvalidRequest, "not a position of this file: " + position);
    seqKey_ = key;
    anchorId_ = id;
    cursor_ = Cursor::AtRecordId;
    positioned_ = true;
    return ok();
}

long SqliteRecordFile::records() {
    discardBatch();
    if (!open_) {
        fail(Status::FileNotOpen, "the file is not open");
        return 0;
    }
    sqlite3_stmt* st = prepared(count_, [&] { return "SELECT count(*) FROM " + ident(layout_.fileName); });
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
    sqlite3_bind_int64(st, param, current_);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return refuse(statusForSqlite(rc), sqlite3_errmsg(db_.get()));
    ok();
    return rc == SQLITE_ROW;
}

// ---- writing --------------------------------------------------------------------------------

// A record another station holds must not be overwritten; unless this station holds it, the
// record's lock is taken for the length of the write.
Status SqliteRecordFile::guardAgainstOtherHolder(std::int64_t id, bool& lockedHere) {
    lockedHere = false;
    if (held_ == id) return Status::Ok;
    if (!locks_.tryLock(holdByte(id), LockKind::Write))
        return fail(Status::RecordHeld, "another station holds the record");
    lockedHere = true;
    return Status::Ok;
}

void SqliteRecordFile::endHold(std::int64_t id) {
    locks_.unlock(holdByte(id));
    if (held_ == id) held_ = 0;
}

Status SqliteRecordFile::add() {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    sqlite3_stmt* st = prepared(insert_, [&] {
        std::string sql = "INSERT INTO " + ident(layout_.fileName) + " (";
        std::string values;
        for (const FieldDecl& f : layout_.fields) {
            sql += ident(f.name) + ", ";
            values += "?, ";
        }
        return sql + ident(layout_.memo.name) + ") VALUES (" + values + "?)";
    });
    if (!st) return failSqlite(sqlite3_errcode(db_.get()));
    StatementRun run{st};
    std::string why;
    if (const Status s = bindRecord(st, why); s != Status::Ok) return fail(s, why);
    if (const Status s = stepWrite(st); s != Status::Ok) return s;
    current_ = anchorId_ = sqlite3_last_insert_rowid(db_.get());
    std::memcpy(anchor_.data(), buffers_.record.data(), layout_.recordSize);
    cursor_ = Cursor::AfterRecord;
    positioned_ = false;
    armed_ = false;
    return ok();
}

Status SqliteRecordFile::put() {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (current_ == 0) return fail(Status::InvalidRequest, "there is no current record to write");
    const std::int64_t id = current_;
    bool lockedHere = false;
    if (const Status s = guardAgainstOtherHolder(id, lockedHere); s != Status::Ok) return s;
    sqlite3_stmt* st = prepared(update_, [&] {
        std::string sql = "UPDATE " + ident(layout_.fileName) + " SET ";
        for (const FieldDecl& f : layout_.fields) sql += ident(f.name) + " = ?, ";
        return sql + ident(layout_.memo.name) + " = ? WHERE " + ident(sqlite_schema::kRecordId) + " = ?";
    });
    Status s = Status::Ok;
    if (!st) {
        s = failSqlite(sqlite3_errcode(db_.get()));
    } else {
        StatementRun run{st};
        std::string why;
        s = bindRecord(st, why);
        if (s != Status::Ok) {
            fail(s, why);
        } else {
            sqlite3_bind_int64(st, static_cast<int>(layout_.fields.size()) + 2, id);
            s = stepWrite(st);
            if (s == Status::Ok && sqlite3_changes(db_.get()) == 0)
                s = fail(Status::RecordNotFound, "the record was deleted by another station");
        }
    }
    if (lockedHere || (s == Status::Ok && held_ == id)) endHold(id);
    if (s != Status::Ok) return s;
    if (cursor_ == Cursor::AfterRecord && anchorId_ == id)
        std::memcpy(anchor_.data(), buffers_.record.data(), layout_.recordSize);
    return ok();
}

Status SqliteRecordFile::remove() {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (current_ == 0) return fail(Status::InvalidRequest, "there is no current record to delete");
    const std::int64_t id = current_;
    bool lockedHere = false;
    if (const Status s = guardAgainstOtherHolder(id, lockedHere); s != Status::Ok) return s;
    sqlite3_stmt* st = prepared(erase_, [&] {
        return "DELETE FROM " + ident(layout_.fileName) + " WHERE " + ident(sqlite_schema::kRecordId) + " = ?1";
    });
    Status s = Status::Ok;
    if (!st) {
        s = failSqlite(sqlite3_errcode(db_.get()));
    } else {
        StatementRun run{st};
        sqlite3_bind_int64(st, 1, id);
        s = stepWrite(st);
        if (s == Status::Ok && sqlite3_changes(db_.get()) == 0)
            s = fail(Status::RecordNotFound, "the record was deleted by another station");
    }
    if (lockedHere || (s == Status::Ok && held_ == id)) endHold(id);
    if (s != Status::Ok) return s;
    current_ = 0;
    return ok();
}

// ---- holds ----------------------------------------------------------------------------------

Status SqliteRecordFile::hold(int seconds) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (positioned_ || current_ == 0) {
        armed_ = true;
        armSeconds_ = seconds;
        return ok();
    }
    if (!locks_.lockWithin(holdByte(current_), LockKind::Write, seconds))
        return fail(Status::ParentHeld, "another station holds the record");
    if (held_ != 0 && held_ != current_) locks_.unlock(holdByte(held_));
    held_ = current_;
    return ok();
}

Status SqliteRecordFile::release() {
    discardBatch();
    if (held_ != 0) endHold(held_);
    armed_ = false;
    return ok();
}

// ---- transactions ---------------------------------------------------------------------------

Status SqliteRecordFile::beginTransaction(int seconds) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (inTransaction_) return fail(Status::InvalidRequest, "a transaction is already running on this file");
    sqlite3_busy_timeout(db_.get(), std::max(seconds, 0) * 1000);
    const int rc = exec(db_.get(), "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(db_.get(), kWriteWaitMs);
    if ((rc & 0xFF) == SQLITE_BUSY) return fail(Status::TransactionBusy, "another station is saving a transaction");
    if (rc != SQLITE_OK) return failSqlite(rc);
    inTransaction_ = true;
    return ok();
}

Status SqliteRecordFile::commit() {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!inTransaction_) return fail(Status::InvalidRequest, "no transaction is running on this file");
    const int rc = exec(db_.get(), "COMMIT");
    inTransaction_ = !sqlite3_get_autocommit(db_.get());
    return rc == SQLITE_OK ? ok() : failSqlite(rc);
}

Status SqliteRecordFile::rollback() {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!inTransaction_) return fail(Status::InvalidRequest, "no transaction is running on this file");
    const int rc = exec(db_.get(), "ROLLBACK");
    inTransaction_ = !sqlite3_get_autocommit(db_.get());
    return rc == SQLITE_OK ? ok() : failSqlite(rc);
}

}  // namespace zeb

#include "runtime/records/sqlite_record_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "runtime/records/group_share.h"
#include "runtime/records/network_drive.h"
#include "runtime/records/regular_files.h"
#include "runtime/records/scratch_files.h"
#include "runtime/records/sqlite_schema.h"

// Opening, creating and repairing a file, and its transactions. Reading is in
// sqlite_record_reads.cpp, writing and holds in sqlite_record_writes.cpp.

namespace zeb {

SqliteRecordFile::SqliteRecordFile(std::filesystem::path directory, const RecordLayout& layout, RecordBuffers buffers,
                                   SqliteSettings settings)
    : SequencedRecordFile(layout, buffers, kMaxRecordId, settings.readAhead, settings.batchFreshness, settings.clock),
      directory_(std::move(directory)),
      settings_(std::move(settings)),
      selectColumns_(sqlite_schema::selectColumns(layout)),
      rowReader_(layout) {
    regular_files::guardSqliteOpens();
}

SqliteRecordFile::~SqliteRecordFile() { closeStorage(); }

// ---- status ---------------------------------------------------------------------------------

Status SqliteRecordFile::failSqlite(int rc) {
    return fail(statusForSqlite(rc), db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc));
}

// ---- opening and closing --------------------------------------------------------------------

Status SqliteRecordFile::dataDirectory(std::filesystem::path& directory) {
    std::error_code ec;
    directory = std::filesystem::canonical(directory_.empty() ? "." : directory_, ec);
    if (ec) return fail(Status::PathNotFound, "the data directory " + directory_.string() + " cannot be found: " + ec.message());
    return Status::Ok;
}

Status SqliteRecordFile::openStorage(OpenMode mode) {
    const std::string file{layout_.fileName};
    if (const Status s = refuseNetworkDrive(directory_, file, settings_.fileSystem); s != Status::Ok) return s;
    std::filesystem::path directory;
    if (dataDirectory(directory) != Status::Ok) return fail(Status::FileNotFound, errorCause());
    std::string why;
    if (const Status s = regular_files::checkDataFiles(directory, {file + ".db", file + ".db-wal", file + ".db-shm"}, why);
        s != Status::Ok)
        return fail(s, why);
    database_ = directory / (file + ".db");
    std::error_code ec;
    if (!std::filesystem::exists(database_, ec)) return fail(Status::FileNotFound, database_.string() + " does not exist");

    removeDeadScratchFilesOnce(directory_);
    if (!locks_.open(directory_ / (file + ".lck")))
        return fail(Status::AccessDenied, "cannot open the lock file " + file + ".lck: " + locks_.failure());
    const bool exclusive = mode == OpenMode::Exclusive;
    if (!locks_.tryLock(0, exclusive ? LockKind::Write : LockKind::Read)) {
        locks_.close();
        return fail(Status::AccessDenied, exclusive ? "the file is in use by another station"
                                                    : "another station has opened the file exclusively");
    }

    if (const Status s = connect(); s != Status::Ok) {
        closeStorage();
        return s;
    }
    keyStatements_.resize(layout_.keys.size() + 1);
    return Status::Ok;
}

Status SqliteRecordFile::connect() {
    const std::string file{layout_.fileName};
    // SQLite takes a file of no bytes for an empty database and would write its header (and
    // delete a -wal file beside it) on the first statement. This program never leaves one (a new
    // file is linked into place whole), so another tool or a crash did: it is not ours to fill.
    std::error_code ec;
    if (std::filesystem::file_size(database_, ec) == 0 && !ec)
        return fail(Status::NotADatabase, file + ".db is empty (0 bytes) and not a data file; it is left as it is");

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(database_.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    db_.reset(raw);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db_.get(), static_cast<int>(settings_.writeWait.count()));
        rc = execute(db_.get(), "PRAGMA journal_mode=WAL");
    }
    if (rc == SQLITE_OK) rc = execute(db_.get(), "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) return Status::Ok;
    const std::string why = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc);
    db_.reset();
    return failOpen(rc, why);
}

Status SqliteRecordFile::failOpen(int rc, const std::string& why) {
    if (const std::string refused = regular_files::takeRefusal(); !refused.empty())
        return fail(Status::AccessDenied, refused + ", not a data file; nothing was written");
    const Status s = statusForSqlite(rc);
    return fail(s, s == Status::NotADatabase ? std::string(layout_.fileName) + ".db is damaged or not a data file: " + why
                                             : why);
}

Status SqliteRecordFile::verifyStorage(std::string& detail) {
    sqlite_schema::Verdict verdict = sqlite_schema::verify(db_.get(), layout_);
    detail = std::move(verdict.detail);
    return verdict.status;
}

void SqliteRecordFile::finalizeStatements() {
    for (KeyStatements& k : keyStatements_) k = KeyStatements{};
    byId_.reset();
    insert_.reset();
    update_.reset();
    erase_.reset();
    count_.reset();
}

void SqliteRecordFile::closeStorage() {
    batchCount_ = 0;
    if (db_ && inTransaction_) execute(db_.get(), "ROLLBACK");
    inTransaction_ = false;
    finalizeStatements();
    keyStatements_.clear();
    db_.reset();
    locks_.close();  // drops the open lock and any hold
}

Status SqliteRecordFile::create() {
    const std::string file{layout_.fileName};
    if (const Status s = refuseNetworkDrive(directory_, file, settings_.fileSystem); s != Status::Ok) return s;
    std::filesystem::path directory;
    if (const Status s = dataDirectory(directory); s != Status::Ok) return s;
    const auto path = directory / (file + ".db");
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return fail(Status::InvalidRequest, file + ".db already exists");

    // Built under a private name and linked into place, so that no station ever opens a
    // half-made file and two stations creating at once end with one file. The private file is
    // made exclusively and never through a link: nothing another user put under its name is
    // written or linked into place.
    static std::atomic<int> serial{0};
    removeDeadScratchFilesOnce(directory);
    const auto scratch = directory / scratchDatabaseName(file, ::getpid(), serial++);
    removeScratchDatabase(scratch);  // left by a process of the same number long gone
    regular_files::ExclusiveFile made;
    if (!made.create(scratch))
        return fail(Status::AccessDenied, "cannot create " + file + ".db: " + std::strerror(errno));
    std::string sql = "PRAGMA journal_mode=WAL; BEGIN; " + sqlite_schema::createTableSql(layout_) + "; ";
    for (const KeyDecl& key : layout_.keys) sql += sqlite_schema::createIndexSql(layout_, key) + "; ";
    sql += "COMMIT;";

    // Before anything is written, so that the -wal and -shm files, which SQLite makes with the
    // database's permissions, are the group's too.
    int rc = SQLITE_OK;
    std::string why;
    if (const int error = shareWithGroup(made.fd(), directory); error != 0) {
        rc = SQLITE_CANTOPEN;
        why = std::string("cannot give the group write permission: ") + std::strerror(error);
    }
    sqlite3* raw = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(scratch.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    SqliteDb db{raw};
    if (rc == SQLITE_OK) rc = execute(db.get(), sql.c_str());
    if (rc != SQLITE_OK && why.empty()) {
        why = regular_files::takeRefusal();
        if (why.empty()) why = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    }
    db.reset();
    if (rc == SQLITE_OK && !made.stillThere()) {
        rc = SQLITE_CANTOPEN;
        why = "another file was put in place of the new one while it was made";
    }
    int linkError = 0;
    if (rc == SQLITE_OK && ::link(scratch.c_str(), path.c_str()) != 0) linkError = errno;
    removeScratchDatabase(scratch);
    if (rc != SQLITE_OK) return fail(statusForSqlite(rc), "cannot create " + file + ".db: " + why);
    if (linkError != 0 && linkError != EEXIST)  // EEXIST: another station created it just now
        return fail(Status::AccessDenied, "cannot create " + file + ".db: " + std::strerror(linkError));
    return ok();
}

Status SqliteRecordFile::rebuildIndexes() {
    if (inTransaction_) return fail(Status::InvalidRequest, "keys cannot be rebuilt inside a transaction");
    int rc = SQLITE_OK;
    const Status s = replaceIndexes(-1, rc);
    if ((rc & 0xFF) == SQLITE_CORRUPT && sqlite_schema::tableReadsWhole(db_.get(), layout_))
        return rebuildPastDamagedIndex();
    return s;
}

Status SqliteRecordFile::replaceIndexes(std::int64_t records, int& rc) {
    rc = execute(db_.get(), "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return failSqlite(rc);
    std::vector<std::string> existing;
    rc = sqlite_schema::indexNames(db_.get(), layout_, existing);
    for (std::size_t i = 0; rc == SQLITE_OK && i < existing.size(); ++i)
        rc = execute(db_.get(), ("DROP INDEX " + sqlite_schema::quoted(existing[i])).c_str());
    for (std::size_t i = 0; rc == SQLITE_OK && i < layout_.keys.size(); ++i) {
        rc = execute(db_.get(), sqlite_schema::createIndexSql(layout_, layout_.keys[i]).c_str());
        if (rc == SQLITE_CONSTRAINT_UNIQUE) {
            execute(db_.get(), "ROLLBACK");
            return fail(Status::DuplicateKey, "records share a value of the unique key " +
                                                  std::string(layout_.keys[i].name) + "; the key cannot be built");
        }
    }
    std::int64_t now = records;
    if (rc == SQLITE_OK && records >= 0) rc = sqlite_schema::countRecords(db_.get(), layout_, now);
    if (rc == SQLITE_OK && now != records) {
        execute(db_.get(), "ROLLBACK");
        return fail(Status::NotADatabase, lostRecords(records, now));
    }
    if (rc == SQLITE_OK) rc = execute(db_.get(), "COMMIT");
    if (rc != SQLITE_OK) {
        const Status s = failSqlite(rc);
        execute(db_.get(), "ROLLBACK");
        return s;
    }
    return ok();
}

// Dropping an index frees its pages and so walks them, and so do REINDEX and VACUUM: a damaged
// page stops them all. The indexes are struck from the schema instead, built anew on a fresh
// connection, and VACUUM then copies the file without the abandoned pages. The records are
// counted before and after each step; a count that differs is refused.
Status SqliteRecordFile::rebuildPastDamagedIndex() {
    std::int64_t before = 0;
    int rc = sqlite_schema::countRecords(db_.get(), layout_, before);
    if (rc == SQLITE_OK) rc = execute(db_.get(), "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = sqlite_schema::forgetIndexes(db_.get(), layout_);
    if (rc == SQLITE_OK) rc = execute(db_.get(), "COMMIT");
    if (rc != SQLITE_OK) {
        const Status s = failSqlite(rc);
        execute(db_.get(), "ROLLBACK");
        return s;
    }
    // The open lock is kept throughout, so the file stays this station's alone.
    finalizeStatements();
    db_.reset();
    if (const Status s = connect(); s != Status::Ok) {
        closeAll();
        return s;
    }
    if (const Status s = replaceIndexes(before, rc); s != Status::Ok) return s;
    std::int64_t after = -1;
    rc = execute(db_.get(), "VACUUM");
    if (rc == SQLITE_OK) rc = sqlite_schema::countRecords(db_.get(), layout_, after);
    if (rc != SQLITE_OK) return failSqlite(rc);
    if (after != before) return fail(Status::NotADatabase, lostRecords(before, after));
    return ok();
}

std::string SqliteRecordFile::lostRecords(std::int64_t before, std::int64_t after) const {
    return std::string(layout_.fileName) + ".db held " + std::to_string(before) + " records and now reads " +
           std::to_string(after) + "; the keys were not rebuilt";
}

// ---- transactions ---------------------------------------------------------------------------

Status SqliteRecordFile::startTransaction(int seconds) {
    if (inTransaction_) return fail(Status::InvalidRequest, "a transaction is already running on this file");
    sqlite3_busy_timeout(db_.get(), std::max(seconds, 0) * 1000);
    const int rc = execute(db_.get(), "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(db_.get(), static_cast<int>(settings_.writeWait.count()));
    if ((rc & 0xFF) == SQLITE_BUSY) return fail(Status::TransactionBusy, "another station is saving a transaction");
    if (rc != SQLITE_OK) return failSqlite(rc);
    inTransaction_ = true;
    return ok();
}

Status SqliteRecordFile::commitTransaction() {
    if (!inTransaction_) return fail(Status::InvalidRequest, "no transaction is running on this file");
    const int rc = execute(db_.get(), "COMMIT");
    inTransaction_ = !sqlite3_get_autocommit(db_.get());
    return rc == SQLITE_OK ? ok() : failSqlite(rc);
}

Status SqliteRecordFile::rollbackTransaction() {
    if (!inTransaction_) return fail(Status::InvalidRequest, "no transaction is running on this file");
    const int rc = execute(db_.get(), "ROLLBACK");
    inTransaction_ = !sqlite3_get_autocommit(db_.get());
    return rc == SQLITE_OK ? ok() : failSqlite(rc);
}

}  // namespace zeb

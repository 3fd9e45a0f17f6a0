#include "runtime/records/postgres_record_file.h"

#include <thread>

#include "runtime/records/postgres_schema.h"
#include "runtime/records/sql_names.h"

// Connecting, opening, creating and repairing a file, its locks and its transactions. Reading
// is in postgres_record_reads.cpp, writing and holds in postgres_record_writes.cpp.

namespace zeb {
namespace {

// Creating tables is one station's work at a time: this lock (its two halves spell "zebd" and
// "mk") is held for the creating transaction.
constexpr const char* kCreateLock = "SELECT pg_advisory_xact_lock(2053468772, 28011)";
constexpr std::chrono::milliseconds kLockPoll{20};
constexpr std::chrono::milliseconds kReconnectPoll{250};

}  // namespace

PostgresRecordFile::PostgresRecordFile(std::string conninfo, const RecordLayout& layout, RecordBuffers buffers,
                                       PostgresSettings settings)
    : SequencedRecordFile(layout, buffers, postgres_schema::kMaxRecordId, settings.readAhead, settings.batchFreshness,
                          settings.clock),
      conninfo_(std::move(conninfo)),
      settings_(std::move(settings)),
      table_(postgres_schema::tableName(settings_.schema, layout)),
      selectColumns_(postgres_schema::selectColumns(layout)) {}

PostgresRecordFile::~PostgresRecordFile() { closeStorage(); }

// ---- status ---------------------------------------------------------------------------------

Status PostgresRecordFile::failResult(const PGresult* result) {
    std::string detail;
    const Status s = conn_.outcome(result, detail);
    if (conn_.lost()) {
        // The server ended the session: its transaction is rolled back and its locks are gone.
        // held_ stays: the reconnect takes that hold again.
        if (inTransaction_) transactionLost_ = true;
        inTransaction_ = false;
        armed_ = false;
        detail += "; the next operation connects again";
    }
    return fail(s, detail);
}

// ---- connection and locks -------------------------------------------------------------------

Status PostgresRecordFile::connectServer() {
    if (conn_.connected()) return Status::Ok;
    if (!conn_.connect(conninfo_, settings_.writeWait))
        return fail(Status::IoError, "cannot connect to the database server " + maskedConninfo(conninfo_) + ": " +
                                         conn_.why());
    return Status::Ok;
}

Status PostgresRecordFile::execOrFail(const std::string& sql) {
    PgResult r = conn_.exec(sql);
    return succeeded(r.get()) ? Status::Ok : failResult(r.get());
}

std::string PostgresRecordFile::lockSql(const char* function, long long n) const {
    return std::string("SELECT ") + function + "(" + std::to_string(lockKey_) + ", " + std::to_string(n) + ")";
}

Status PostgresRecordFile::lockWithin(const std::string& sql, std::chrono::milliseconds wait, bool& got) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        PgResult r = conn_.exec(sql);
        if (!succeeded(r.get()) || PQntuples(r.get()) != 1) return failResult(r.get());
        got = PQgetvalue(r.get(), 0, 0)[0] == 't';
        if (got || std::chrono::steady_clock::now() >= deadline) return Status::Ok;
        std::this_thread::sleep_for(kLockPoll);
    }
}

Status PostgresRecordFile::openStorage(OpenMode mode) {
    if (const Status s = connectServer(); s != Status::Ok) return s;
    std::uint32_t oid = 0;
    const postgres_schema::Verdict found = postgres_schema::tableOid(conn_, settings_.schema, layout_, oid);
    if (found.status != Status::Ok) {
        conn_.close();
        return fail(found.status, found.detail);
    }
    if (oid == 0) {
        conn_.close();
        return fail(Status::FileNotFound, "the table " + settings_.schema + "." + std::string(layout_.fileName) +
                                              " does not exist on the database server");
    }
    lockKey_ = static_cast<std::int32_t>(oid);
    const bool exclusive = mode == OpenMode::Exclusive;
    bool got = false;
    if (const Status s = lockWithin(lockSql(exclusive ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared", kOpenLock),
                                    std::chrono::milliseconds{0}, got);
        s != Status::Ok) {
        conn_.close();
        return s;
    }
    if (!got) {
        conn_.close();
        return fail(Status::AccessDenied, exclusive ? "the file is in use by another station"
                                                    : "another station has opened the file exclusively");
    }
    return Status::Ok;
}

Status PostgresRecordFile::verifyStorage(std::string& detail) {
    postgres_schema::Verdict verdict = postgres_schema::verify(conn_, static_cast<std::uint32_t>(lockKey_), layout_);
    detail = std::move(verdict.detail);
    return verdict.status;
}

Status PostgresRecordFile::reconnectIfLost() {
    if (!open_ || conn_.connected()) return Status::Ok;
    // The rows read ahead and the transaction went with the session; the sequence's place (a
    // record id, a key value) and the current record are the station's own and stay.
    discardBatch();
    if (inTransaction_) transactionLost_ = true;
    inTransaction_ = false;
    armed_ = false;
    if (const Status s = connectAgain(); s != Status::Ok) return s;
    return resumeHold();
}

Status PostgresRecordFile::connectAgain() {
    conn_.close();
    const auto deadline =
        std::chrono::steady_clock::now() + (reconnectGaveUp_ ? std::chrono::milliseconds{0} : settings_.reconnectWait);
    for (;;) {
        const Status s = openStorage(mode_);
        if (s == Status::Ok) break;
        // Only a server that cannot be reached is waited for; a refused open is final.
        if (s != Status::IoError || std::chrono::steady_clock::now() >= deadline) {
            reconnectGaveUp_ = s == Status::IoError;
            return s == Status::IoError ? fail(s, "the connection to the database server was lost, and connecting "
                                                  "again failed: " + errorCause())
                                        : s;
        }
        std::this_thread::sleep_for(kReconnectPoll);
    }
    reconnectGaveUp_ = false;
    return Status::Ok;
}

// The hold the lost session had is taken again, without waiting, and kept only while the
// record is as it was when it was first taken: otherwise another station held or changed it
// meanwhile, and whatever the station read under that hold may be out of date.
Status PostgresRecordFile::resumeHold() {
    if (held_ == 0) return Status::Ok;
    const std::int64_t id = held_;
    bool got = false;
    if (const Status s = lockWithin(lockSql("pg_try_advisory_lock", id), std::chrono::milliseconds{0}, got);
        s != Status::Ok)
        return s;
    std::string version;
    if (got)
        if (const Status s = readVersion(id, version); s != Status::Ok) return s;
    if (got && version == heldVersion_) {
        holdResumed_ = true;
        return Status::Ok;
    }
    if (got) conn_.exec(lockSql("pg_advisory_unlock", id));
    held_ = 0;
    holdResumed_ = false;
    lostHold_ = id;
    return Status::Ok;
}

Status PostgresRecordFile::readVersion(std::int64_t id, std::string& version) {
    params_.clear();
    params_.add(static_cast<long long>(id));
    PgResult r;
    if (const Status s = runStatement("version", [&] {
            // The whole row as text: exact, and no bigger than the record itself.
            return "SELECT t::text FROM " + table_ + " t WHERE t." + postgres_schema::name(sql_names::kRecordId) +
                   " = $1::bigint";
        }, r);
        s != Status::Ok)
        return s;
    version = PQntuples(r.get()) == 1 ? PQgetvalue(r.get(), 0, 0) : "";
    return Status::Ok;
}

Status PostgresRecordFile::noteHeldVersion(std::int64_t id) { return readVersion(id, heldVersion_); }

// A statement that costs the server nothing finds a connection lost while the file was idle.
Status PostgresRecordFile::probeStorage() {
    if (const Status s = reconnectIfLost(); s != Status::Ok) return s;
    if (execOrFail("SELECT 1") == Status::Ok) return Status::Ok;
    if (!conn_.lost()) return lastStatus();
    return reconnectIfLost();
}

void PostgresRecordFile::closeStorage() {
    // Ending the session rolls back an open transaction and frees the open lock and any hold.
    conn_.close();
    page_.reset();
    inTransaction_ = false;
    transactionLost_ = false;
}

Status PostgresRecordFile::create() {
    // A connection of its own, so that an open file's session is not disturbed.
    PostgresRecordFile maker(conninfo_, layout_, buffers_, settings_);
    if (const Status s = maker.connectServer(); s != Status::Ok) return s;
    if (const Status s = maker.execOrFail(std::string("BEGIN; ") + kCreateLock); s != Status::Ok) return s;
    // The schema is made only when missing: a user may have the right to make tables in a schema
    // made for the team without the right to make schemas.
    PgParams p;
    p.add(sql_names::lowerCase(settings_.schema));
    PgResult found = maker.conn_.runOnce("SELECT 1 FROM pg_namespace WHERE nspname = $1", p);
    if (!succeeded(found.get())) return maker.failResult(found.get());
    if (PQntuples(found.get()) == 0)
        if (const Status s = maker.execOrFail("CREATE SCHEMA " + postgres_schema::name(settings_.schema)); s != Status::Ok)
            return s;
    std::uint32_t oid = 0;
    const postgres_schema::Verdict table = postgres_schema::tableOid(maker.conn_, settings_.schema, layout_, oid);
    if (table.status != Status::Ok) return fail(table.status, table.detail);
    if (oid != 0)
        return fail(Status::InvalidRequest,
                    "the table " + settings_.schema + "." + std::string(layout_.fileName) + " already exists");
    std::string sql = postgres_schema::createTableSql(settings_.schema, layout_) + "; ";
    for (const KeyDecl& key : layout_.keys) sql += postgres_schema::createIndexSql(settings_.schema, layout_, key) + "; ";
    sql += "COMMIT";
    if (maker.execOrFail(sql) != Status::Ok) return fail(lastStatus(), "cannot create the table: " + errorCause());
    return ok();
}

// In one transaction, with the table locked against every other session: the table's indexes
// are dropped and one per key is made.
Status PostgresRecordFile::rebuildIndexes() {
    if (inTransaction_) return fail(Status::InvalidRequest, "keys cannot be rebuilt inside a transaction");
    if (const Status s = execOrFail("BEGIN; LOCK TABLE " + table_ + " IN ACCESS EXCLUSIVE MODE"); s != Status::Ok) {
        conn_.exec("ROLLBACK");
        return s;
    }
    std::vector<std::string> existing;
    const postgres_schema::Verdict listed =
        postgres_schema::indexNames(conn_, static_cast<std::uint32_t>(lockKey_), existing);
    Status s = listed.status == Status::Ok ? Status::Ok : fail(listed.status, listed.detail);
    for (std::size_t i = 0; s == Status::Ok && i < existing.size(); ++i)
        s = execOrFail("DROP INDEX " + postgres_schema::name(settings_.schema) + "." + postgres_schema::name(existing[i]));
    for (std::size_t i = 0; s == Status::Ok && i < layout_.keys.size(); ++i) {
        s = execOrFail(postgres_schema::createIndexSql(settings_.schema, layout_, layout_.keys[i]));
        if (s == Status::DuplicateKey)
            s = fail(Status::DuplicateKey, "records share a value of the unique key " + std::string(layout_.keys[i].name) +
                                               "; the key cannot be built");
    }
    if (s == Status::Ok) s = execOrFail("COMMIT");
    if (s != Status::Ok) {
        conn_.exec("ROLLBACK");
        return s;
    }
    return ok();
}

// ---- transactions ---------------------------------------------------------------------------

// A transaction takes the file's commit lock, which writes outside a transaction share: it
// starts once no other station writes, and other stations' writes wait for its end.
Status PostgresRecordFile::startTransaction(int seconds) {
    if (inTransaction_ || transactionLost_)
        return fail(Status::InvalidRequest, "a transaction is already running on this file");
    if (const Status s = execOrFail("BEGIN"); s != Status::Ok) return s;
    bool got = false;
    const Status s = lockWithin(lockSql("pg_try_advisory_xact_lock", kCommitLock),
                                std::chrono::seconds{std::max(seconds, 0)}, got);
    if (s != Status::Ok || !got) {
        conn_.exec("ROLLBACK");
        return s != Status::Ok ? s : fail(Status::TransactionBusy, "another station is saving a transaction");
    }
    inTransaction_ = true;
    return ok();
}

Status PostgresRecordFile::commitTransaction() {
    if (transactionLost_) {
        transactionLost_ = false;
        return fail(Status::IoError, "the connection to the database server was lost; the transaction was not saved");
    }
    if (!inTransaction_) return fail(Status::InvalidRequest, "no transaction is running on this file");
    PgResult r = conn_.exec("COMMIT");
    inTransaction_ = false;
    // A COMMIT the server answers with ROLLBACK (the transaction failed earlier) saved nothing.
    if (succeeded(r.get()) && std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
        return fail(Status::IoError, "the transaction failed on the server and was rolled back");
    if (!succeeded(r.get())) {
        const Status s = failResult(r.get());
        return conn_.lost() ? fail(s, "the connection to the database server was lost during the commit; "
                                      "the transaction may not have been saved")
                            : s;
    }
    return ok();
}

Status PostgresRecordFile::rollbackTransaction() {
    if (transactionLost_) {  // the server rolled it back when the connection went
        transactionLost_ = false;
        return ok();
    }
    if (!inTransaction_) return fail(Status::InvalidRequest, "no transaction is running on this file");
    inTransaction_ = false;
    return execOrFail("ROLLBACK") == Status::Ok ? ok() : lastStatus();
}

}  // namespace zeb

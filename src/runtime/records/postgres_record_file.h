#pragma once
// One station's view of one record file kept as a table on a PostgreSQL server (see
// postgres_driver.h). Each file has a connection of its own, so that its open mode and holds
// (session advisory locks, which the server frees when the connection ends) are its own.
// Sequences read key-ordered pages (keyset paging: the rows after the last one read) that grow
// while the sequence runs on; any other operation drops the page, and no cursor stays open
// between calls.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/keyed_sql.h"
#include "runtime/records/postgres_codec.h"
#include "runtime/records/postgres_connection.h"
#include "runtime/records/postgres_settings.h"
#include "runtime/records/sequenced_record_file.h"

namespace zeb {

class PostgresRecordFile final : public SequencedRecordFile {
public:
    PostgresRecordFile(std::string conninfo, const RecordLayout& layout, RecordBuffers buffers,
                       PostgresSettings settings = {});
    ~PostgresRecordFile() override;
    PostgresRecordFile(const PostgresRecordFile&) = delete;
    PostgresRecordFile& operator=(const PostgresRecordFile&) = delete;

    Status create() override;
    bool heldByEarlierSession() const override { return heldByEarlierSession_; }

private:
    using Query = keyed_sql::Query;

    // The advisory locks of a file are named by (the table's lock key, n): n = 0 for opening
    // the file, n = -1 for its commit lock, n = a record id for a hold on the record.
    static constexpr int kOpenLock = 0;
    static constexpr int kCommitLock = -1;

    // The failure of a statement; a lost connection also drops the transaction and holds it took.
    Status failResult(const PGresult* result);

    // Connecting, finding the table and taking the open lock; the table is verified by open().
    Status connectServer();
    // Makes the connection good again after it was lost: the open lock and the hold are taken
    // anew before anything else, and where the sequence stood stays as it was.
    Status reconnectIfLost();
    Status connectAgain();
    Status resumeHold();
    // The server's version of record `id` ("" when it is gone), kept when a hold is taken so
    // that a hold had back after a lost connection is known to guard the record as it was read.
    Status readVersion(std::int64_t id, std::string& version);
    Status noteHeldVersion(std::int64_t id);
    Status execOrFail(const std::string& sql);
    // Polls `sql` (a SELECT of one boolean) until it answers true or `wait` ends.
    Status lockWithin(const std::string& sql, std::chrono::milliseconds wait, bool& got);
    std::string lockSql(const char* function, long long n) const;

    // Prepared statements, named per use.
    Status runStatement(const std::string& name, const std::function<std::string()>& sql, PgResult& result);
    // `within`: the number of leading key fields a bounded sequence keeps to.
    std::string readSql(int key, Query query, bool forward, std::size_t limit, std::size_t within = 0) const;
    void bindValues(std::span<const field_values::StoredValue> values);
    // With `asStored`, kept texts whose fields are unchanged are bound as stored.
    Status bindRecord(bool asStored, std::string& why);

    // The rows of `r` become the page: the record id in column `firstColumn`, then the fields and
    // the memo. They are decoded as they are delivered.
    void takePage(PgResult r, int firstColumn, std::size_t& rows);
    // put and remove: one statement that takes the file's commit lock (shared), refuses a record
    // another station holds and, when it is written, ends this station's hold on it.
    Status writeCurrent(std::int64_t id, const std::string& name, const std::function<std::string()>& sql,
                        bool withRecord);
    std::string duplicateKeySql(const std::function<std::size_t(int)>& param) const;
    Status bindKeyFields(const KeyDecl& key, std::string& why);
    std::string whyNotWrittenSql(bool withRecord) const;

    // The hooks of SequencedRecordFile.
    Status openStorage(OpenMode mode) override;
    Status verifyStorage(std::string& detail) override;
    void closeStorage() override;
    Status rebuildIndexes() override;
    Status fetchRows(const RowsWanted& wanted, std::size_t& rows) override;
    Status fetchRecordId(std::int64_t id, std::size_t& rows) override;
    Status deliverRow(std::size_t row, std::int64_t& id) override;
    void storedKeyOfRow(std::size_t row, StoredKey& out) override;
    void dropRows() override;
    Status tryClaim(std::int64_t id, int seconds, bool& claimed, bool& readAfresh) override;
    Status takeHold(std::int64_t id, int seconds) override;
    // Whether the session that keeps the lock on record `id` is an earlier one of this station.
    bool holderIsEarlierSession(std::int64_t id);
    void endHold(std::int64_t id) override;
    Status countRecords(long& count) override;
    Status findOther(int key, std::span<const field_values::StoredValue> values, std::int64_t id, bool& found) override;
    Status insertRecord(std::int64_t& id) override;
    Status rewriteRecord(std::int64_t id) override;
    Status deleteRecord(std::int64_t id) override;
    Status startTransaction(int seconds) override;
    Status commitTransaction() override;
    Status rollbackTransaction() override;
    Status beforeUse() override { return reconnectIfLost(); }
    Status probeStorage() override;

    std::string conninfo_;
    PostgresSettings settings_;
    std::string table_;
    std::string selectColumns_;

    PgConnection conn_;
    PgParams params_;
    std::int32_t lockKey_ = 0;  // the table's object id, as the locks name it
    bool inTransaction_ = false;
    // The connection went while a transaction ran: the server rolled it back, and until the
    // program ends that transaction no write may go through as if it were part of it.
    bool transactionLost_ = false;
    std::string heldVersion_;       // of held_, as it was when the hold was taken
    bool heldByEarlierSession_ = false;  // the last hold refused was kept by such a session
    bool reconnectGaveUp_ = false;  // the last reconnect's wait ran out

    // The page read: the server's rows, decoded into the buffers as they are delivered.
    PgResult page_;
    int pageFirstColumn_ = 0;
};

}  // namespace zeb

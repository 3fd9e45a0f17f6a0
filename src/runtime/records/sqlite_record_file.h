#pragma once
// One station's view of one record file kept as an SQLite database (see sqlite_driver.h).
// Sequences read ahead in growing batches while they run on uninterrupted; any other operation
// drops the batch, so the read after it comes fresh from the file, and no statement is left
// open between calls.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/keyed_sql.h"
#include "runtime/records/lock_file.h"
#include "runtime/records/sequenced_record_file.h"
#include "runtime/records/sqlite_codec.h"
#include "runtime/records/sqlite_handle.h"
#include "runtime/records/sqlite_settings.h"

namespace zeb {

class SqliteRecordFile final : public SequencedRecordFile {
public:
    SqliteRecordFile(std::filesystem::path directory, const RecordLayout& layout, RecordBuffers buffers,
                     SqliteSettings settings = {});
    ~SqliteRecordFile() override;
    SqliteRecordFile(const SqliteRecordFile&) = delete;
    SqliteRecordFile& operator=(const SqliteRecordFile&) = delete;

    Status open(OpenMode mode) override;
    Status create() override;
    Status close() override;
    Status buildKeys() override;

    Status add() override;
    Status put() override;
    Status remove() override;

    Status getByKey(int key) override;
    Status getByRecordNumber(long number) override;
    Status next() override;
    Status previous() override;
    long records() override;

    bool duplicate(int key) override;

    Status beginTransaction(int seconds) override;
    Status commit() override;
    Status rollback() override;

private:
    enum Direction : int { Forward = 0, Backward = 1 };
    using Query = keyed_sql::Query;

    // The prepared statements of one key (the last entry stands for record-id order).
    struct KeyStatements {
        SqliteStatement first[2];
        SqliteStatement after[2];
        SqliteStatement from[2];
        SqliteStatement equal;      // the first record whose key equals the bound values
        SqliteStatement duplicate;  // another record with the bound key values
    };

    // The record ids this program gives out and holds: 1..2^62 (another tool may store any
    // other, 0, negative, up to 2^63-1: see SequencedRecordFile).
    static constexpr std::int64_t kMaxRecordId = std::int64_t{1} << 62;

    // Byte 0 of the lock file stands for opening the file; a hold on record `id` (a sound id)
    // is a lock on byte 1 + id.
    static constexpr std::int64_t lockByteOfHold(std::int64_t id) { return 1 + id; }

    std::int64_t highestId();  // of the records in the file (0 when there are none)
    Status idsUsedUp();        // an add refused: the next id lies past kMaxRecordId
    Status failSqlite(int rc);
    std::size_t keySlot(int key) const { return key < 0 ? layout_.keys.size() : static_cast<std::size_t>(key); }

    Status openStorage(OpenMode mode);
    // Opens the SQLite connection on `path` (a file of no bytes is refused untouched).
    Status connect(const std::filesystem::path& path);
    void finalizeStatements();
    void closeStorage();
    Status rebuildIndexes();
    // In one transaction: drops the table's indexes and creates one per key. With `records` >= 0
    // the table must still count that many records before the commit. `rc` is the SQLite result
    // code of a failed statement.
    Status replaceIndexes(std::int64_t records, int& rc);
    Status rebuildPastDamagedIndex();
    std::string lostRecords(std::int64_t before, std::int64_t after) const;

    // The statement in `slot`, prepared from sql() the first time.
    sqlite3_stmt* prepared(SqliteStatement& slot, const std::function<std::string()>& sql);
    sqlite3_stmt* statementFor(SqliteStatement& slot, int key, Query query, Direction dir);
    Status bindKey(sqlite3_stmt* st, int key, const std::byte* record, int& param, std::string& why);
    // With `asStored`, kept texts whose fields are unchanged are bound as stored.
    Status bindRecord(sqlite3_stmt* st, bool asStored, std::string& why);
    Status stepWrite(sqlite3_stmt* st);

    Status read(Direction dir);
    Status fetch(sqlite3_stmt* st, std::size_t limit);
    Status readById(std::int64_t id, bool& found);
    void deliver(std::size_t row);
    Status claimIfArmed(Status whenGone);
    void discardBatch() override;
    Status guardAgainstOtherHolder(std::int64_t id, bool& lockedHere);
    Status writeCurrent(std::string_view what, SqliteStatement& slot, const std::function<std::string()>& sql,
                        const std::function<Status(sqlite3_stmt*, std::int64_t)>& bindAndStep);
    Status takeHold(std::int64_t id, int seconds) override;
    void endHold(std::int64_t id) override;

    std::filesystem::path directory_;
    SqliteSettings settings_;
    std::string selectColumns_;
    sqlite_codec::RowReader rowReader_;

    SqliteDb db_;
    LockFile locks_;
    OpenMode mode_ = OpenMode::Shared;
    bool inTransaction_ = false;

    std::vector<KeyStatements> keyStatements_;
    SqliteStatement byId_, insert_, update_, erase_, count_;


    // Rows read ahead for a sequence that runs on: their records, and their memo texts one
    // after the other, unpadded until delivered.
    struct MemoText {
        std::size_t at = 0;
        std::size_t size = 0;
    };
    std::vector<std::byte> batch_;
    std::vector<std::int64_t> batchIds_;
    std::vector<MemoText> batchMemos_;
    std::vector<std::byte> batchMemoBytes_;
    std::size_t batchCount_ = 0;
    std::size_t batchNext_ = 0;
    Direction batchDir_ = Forward;
    std::size_t batchLimit_ = 0;  // size of the batch read last; 0 when the run was interrupted
    std::chrono::steady_clock::time_point batchTime_;

    // The texts kept (see SequencedRecordFile::KeptText) for the rows of the batch, in row order.
    static constexpr int kMemo = kMemoField;
    struct RowText {
        std::size_t row = 0;
        KeptText text;
    };
    std::vector<RowText> batchKept_;
    void keepText(std::size_t row, int field, sqlite3_stmt* st, int col, const std::byte* read, std::size_t size);
    void keepFieldTexts(sqlite3_stmt* st, std::byte* row);  // of the row being fetched
    void keepRowTexts(std::size_t row);                     // the row delivered: its texts become kept_
};

}  // namespace zeb

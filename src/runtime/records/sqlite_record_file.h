#pragma once
// One station's view of one record file kept as an SQLite database (see sqlite_driver.h).
// Sequences read ahead in growing batches while they run on uninterrupted; any other operation
// drops the batch, so the read after it comes fresh from the file, and no statement is left
// open between calls.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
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

    Status create() override;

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
        // After and From within the leading fields of a bounded sequence (their number).
        std::size_t withinFields = 0;
        SqliteStatement afterWithin[2];
        SqliteStatement fromWithin[2];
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

    // The data directory with the links in its own path resolved (they are the user's): the
    // data files themselves are opened only as regular files of it, never through a link.
    Status dataDirectory(std::filesystem::path& directory);
    // Opens the SQLite connection on database_ (a file of no bytes is refused untouched).
    Status connect();
    // The failure of an open or its first statements: a file the open refused as no regular
    // file is named, with what it is.
    Status failOpen(int rc, const std::string& why);
    void finalizeStatements();
    // In one transaction: drops the table's indexes and creates one per key. With `records` >= 0
    // the table must still count that many records before the commit. `rc` is the SQLite result
    // code of a failed statement.
    Status replaceIndexes(std::int64_t records, int& rc);
    Status rebuildPastDamagedIndex();
    std::string lostRecords(std::int64_t before, std::int64_t after) const;

    // The statement in `slot`, prepared from sql() the first time.
    sqlite3_stmt* prepared(SqliteStatement& slot, const std::function<std::string()>& sql);
    sqlite3_stmt* statementFor(SqliteStatement& slot, int key, Query query, Direction dir, std::size_t within = 0);
    Status bindValues(sqlite3_stmt* st, std::span<const field_values::StoredValue> values, int& param);
    // With `asStored`, kept texts whose fields are unchanged are bound as stored.
    Status bindRecord(sqlite3_stmt* st, bool asStored, std::string& why);
    Status stepWrite(sqlite3_stmt* st);

    Status fetch(sqlite3_stmt* st, std::size_t limit);
    // The stored values of `fields` (the sequence key's) in the row being fetched.
    void keepKeyValues(sqlite3_stmt* st, std::span<const int> fields);
    Status guardAgainstOtherHolder(std::int64_t id, bool& lockedHere);
    Status writeCurrent(std::int64_t id, SqliteStatement& slot, const std::function<std::string()>& sql,
                        const std::function<Status(sqlite3_stmt*)>& bindAndStep);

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
    void endHold(std::int64_t id) override;
    Status countRecords(long& count) override;
    Status findOther(int key, std::span<const field_values::StoredValue> values, std::int64_t id, bool& found) override;
    Status insertRecord(std::int64_t& id) override;
    Status rewriteRecord(std::int64_t id) override;
    Status deleteRecord(std::int64_t id) override;
    Status startTransaction(int seconds) override;
    Status commitTransaction() override;
    Status rollbackTransaction() override;

    std::filesystem::path directory_;
    std::filesystem::path database_;  // <FILE>.db in the data directory, once opened
    SqliteSettings settings_;
    std::string selectColumns_;
    sqlite_codec::RowReader rowReader_;

    SqliteDb db_;
    LockFile locks_;
    bool inTransaction_ = false;

    std::vector<KeyStatements> keyStatements_;
    SqliteStatement byId_, insert_, update_, erase_, count_;

    // Rows read: their records, and their memo texts one after the other, unpadded until
    // delivered.
    struct MemoText {
        std::size_t at = 0;
        std::size_t size = 0;
    };
    std::vector<std::byte> batch_;
    std::vector<std::int64_t> batchIds_;
    std::vector<MemoText> batchMemos_;
    std::vector<std::byte> batchMemoBytes_;
    std::size_t batchCount_ = 0;

    // The stored values of the sequence key's fields of each row: what a sequence continues
    // from. Nearly every row's key reads exactly (texts stored as text that the buffers hold as
    // they are, numbers stored as numbers the field holds exactly), and its stored values are
    // those of its image in the batch (kKeyOfImage); the values of any other row are copied,
    // its cells starting at batchKeyAt_[row] in batchKeys_, their texts and blobs one after the
    // other in batchKeyBytes_.
    struct KeyCell {
        field_values::StoredValue::Kind kind;
        std::int64_t integer;
        double real;
        std::size_t at, size;
    };
    static constexpr std::size_t kKeyOfImage = static_cast<std::size_t>(-1);
    std::vector<std::size_t> batchKeyAt_;
    std::vector<KeyCell> batchKeys_;
    std::vector<std::byte> batchKeyBytes_;
    // Whether the key fields' stored types let their values be read back from the row's image
    // (a text as text, a number as a number); see keyOfImageExact for the rest.
    bool keyTypesReadBack(sqlite3_stmt* st, std::span<const int> fields) const;
    // With keyTypesReadBack, after the row was read into `image` (`exact` as RowReader left it).
    bool keyOfImageExact(std::span<const int> fields, const std::byte* image, bool exact) const;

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

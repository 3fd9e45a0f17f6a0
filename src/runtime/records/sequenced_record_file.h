#pragma once
// The public face of the record files of every driver. It checks the file's state once for
// every operation, keeps where the key-ordered sequence stands and how it reads ahead, and the
// holds and kept texts of the current record; a driver supplies only what touches its database,
// through the small hooks below (fetch rows in key order, read a record by id, try a claim, ...).
//
// A sequence continues from the record read last as the database stores it: the stored values
// of its key fields and its record id, never the buffers' code-page-437 look-alikes, which may
// sort before the stored text (and so read the record again) or after it (and skip records).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/field_values.h"
#include "runtime/records/keyed_sql.h"
#include "runtime/records/read_ahead.h"
#include "runtime/records/record_file.h"

namespace zeb {

class SequencedRecordFile : public RecordFile {
public:
    const RecordLayout& layout() const final { return layout_; }
    RecordBuffers buffers() const final { return buffers_; }
    std::string name() const final { return std::string(layout_.fileName); }
    std::optional<std::string_view> storedText(int field) const final;
    bool keepsStoredTexts() const final { return !kept_.empty(); }

    Status open(OpenMode mode) final;
    Status close() final;
    Status buildKeys() final;

    Status add() final;
    Status addCopyOf(const RecordFile& source) final;
    Status addKeeping(std::span<const StoredText> texts) final;
    Status put() final;
    Status remove() final;

    Status getByKey(int key) final;
    Status getByRecordNumber(long number) final;
    Status set(int key) final;
    Status setAt(int key) final;
    Status setWithin(int key, int leadingFields) final;
    Status next() final;
    Status previous() final;
    std::string position(int key = -1) final;
    Status reset(int key, const std::string& position) final;
    long records() final;

    Status hold(int seconds) final;
    Status release() final;
    Status confirmHold(bool& resumed) final;
    bool duplicate(int key) final;

    Status beginTransaction(int seconds) final;
    Status commit() final;
    Status rollback() final;

protected:
    using StoredKey = std::vector<field_values::StoredValue>;

    // The record ids the file gives out and holds are 1..maxRecordId. Another tool may store
    // any other; such a record is read like any other, but it cannot be held or written, and
    // its id stands apart as kUnsoundId in current_ (storedId_ keeps it).
    SequencedRecordFile(const RecordLayout& layout, RecordBuffers buffers, std::int64_t maxRecordId,
                        ReadAhead readAhead, std::chrono::milliseconds freshness,
                        std::function<std::chrono::steady_clock::time_point()> clock);

    static constexpr std::int64_t kUnsoundId = -1;

    // The rows a key-ordered read asks for: `query` (First, After, From or Equal) on `key` in
    // one direction, from the stored `values` of the key's fields (After, From, Equal) and,
    // on a key that is not unique, the record id `id` (After, From); `limit` rows at most; and
    // (After, From) only rows whose first `within` key fields equal those of `values`.
    struct RowsWanted {
        keyed_sql::Query query = keyed_sql::Query::First;
        int key = -1;
        bool forward = true;
        std::span<const field_values::StoredValue> values;
        std::int64_t id = 0;
        std::size_t limit = 1;
        std::size_t within = 0;
    };

    // ---- the hooks of a driver ------------------------------------------------------------
    // Each is called with the file open and usable (beforeUse has run), and leaves its failure
    // as the last status. The rows a fetch reads replace the rows read before.

    // Opens the database in `mode` and takes the file's open lock; on failure nothing stays open.
    virtual Status openStorage(OpenMode mode) = 0;
    // Compares the stored table and indexes with the layout (as the schema's verify does).
    virtual Status verifyStorage(std::string& detail) = 0;
    // Closes the database and drops the open lock, the holds and any transaction.
    virtual void closeStorage() = 0;
    virtual Status rebuildIndexes() = 0;

    virtual Status fetchRows(const RowsWanted& wanted, std::size_t& rows) = 0;
    virtual Status fetchRecordId(std::int64_t id, std::size_t& rows) = 0;
    // Row `row` into the buffers, its kept texts into kept_; its record id as stored.
    virtual Status deliverRow(std::size_t row, std::int64_t& id) = 0;
    // The stored values of the sequence key's fields (sequenceFields()) in row `row`.
    virtual void storedKeyOfRow(std::size_t row, StoredKey& out) = 0;
    // Drops the rows read.
    virtual void dropRows() = 0;
    // Tries to take this station's hold on record `id` (sound), waiting up to `seconds` for
    // another station to let go. A driver that reads the record afresh in the same step
    // leaves it as row 0 and says so in `readAfresh`.
    virtual Status tryClaim(std::int64_t id, int seconds, bool& claimed, bool& readAfresh) = 0;
    // As tryClaim, for a hold taken on the record already read: ParentHeld when another
    // station keeps it.
    virtual Status takeHold(std::int64_t id, int seconds) = 0;
    // Ends this station's hold on record `id`.
    virtual void endHold(std::int64_t id) = 0;
    virtual Status countRecords(long& count) = 0;
    // Whether a record other than `id` has the stored key `values` of `key`.
    virtual Status findOther(int key, std::span<const field_values::StoredValue> values, std::int64_t id,
                             bool& found) = 0;
    // The writes: a new record from the buffers (kept texts as stored only when addingCopy_),
    // its id in `id`; and a put (kept texts as stored) or delete of the current record `id`
    // (sound), guarded against another station's hold.
    virtual Status insertRecord(std::int64_t& id) = 0;
    virtual Status rewriteRecord(std::int64_t id) = 0;
    virtual Status deleteRecord(std::int64_t id) = 0;
    virtual Status startTransaction(int seconds) = 0;
    virtual Status commitTransaction() = 0;
    virtual Status rollbackTransaction() = 0;
    // Makes the file usable before an operation (a driver whose connection can be lost
    // reconnects here).
    virtual Status beforeUse() { return Status::Ok; }
    // Makes sure the storage is still there, so that a connection lost while the file was idle
    // is found and made good (a driver without a connection has nothing to check).
    virtual Status probeStorage() { return Status::Ok; }

    Status ok();
    Status fail(Status status, std::string_view detail);
    bool uniqueKey(int key) const;
    std::span<const int> keyFields(int key) const;  // none for key -1 (record-id order)
    std::span<const int> sequenceFields() const { return keyFields(seqKey_); }
    bool soundId(std::int64_t id) const { return id >= 1 && id <= maxRecordId_; }
    Status refuseUnsound();
    // Why a hold was refused: another station, or this station's own earlier session.
    std::string_view holderText() const {
        return heldByEarlierSession() ? "an earlier connection of this station still holds the record, until the server ends it"
                                      : "another station holds the record";
    }
    // Makes `id` the record held: an earlier hold ends, and a hold lost before is forgotten.
    void keepHold(std::int64_t id);
    // HoldLost when `id` is the record whose hold went with a lost connection.
    Status refuseLostHold(std::int64_t id);
    // Drops the rows read ahead; an anchor among them keeps its stored key first.
    void discardBatch();
    // Forgets the sequence, the current record and the holds (the database dropped them).
    void forgetState();
    // Closes the storage and forgets every state of the file; leaves the last status alone.
    void closeAll();

    const RecordLayout& layout_;
    RecordBuffers buffers_;
    bool open_ = false;
    OpenMode mode_ = OpenMode::Shared;

    std::int64_t current_ = 0;  // record id of the current record, 0 when none
    std::int64_t held_ = 0;     // the record this station holds
    bool armed_ = false;        // a claim armed for the next read
    // The hold on held_ was had back after the connection was lost.
    bool holdResumed_ = false;
    // A record whose hold went with the connection and could not be had back as it was: it is
    // not written until the station holds or releases again.
    std::int64_t lostHold_ = 0;

    // The texts of the current record that the buffers cannot hold exactly (StoredText): a put
    // writes them back as stored while their fields still hold them as read. Only such texts
    // are kept, so a record that reads exactly costs nothing here.
    using KeptText = StoredText;
    std::vector<KeptText> kept_;  // for the current record
    // The stored text to write for `field`, or nullptr when it reads exactly or was edited.
    const KeptText* keptFor(int field) const;
    // An add binds kept texts as stored only for addKeeping (addingCopy_): otherwise the texts
    // kept belong to the record read last, not to the new one.
    bool addingCopy_ = false;

private:
    enum class Cursor { Start, AtKey, AfterRecord, AtRecordId };
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    bool validKey(int key) const { return key >= -1 && key < static_cast<int>(layout_.keys.size()); }
    // The last status when the file cannot be used now; Ok when it can. `reconnect`: a driver
    // may connect again first (not while a commit or rollback must see that it lost one).
    Status usable(bool reconnect = true);
    // Starts a sequence on `key` at `cursor`, dropping the rows read ahead.
    Status startSequence(int key, Cursor cursor);
    void becomeCurrent(std::int64_t id);
    Status read(bool forward);
    Status deliver(std::size_t row);
    // Row 0, the only row read, into the buffers; its stored key becomes the anchor.
    Status deliverOnly();
    Status readById(std::int64_t id, bool& found);
    Status claimIfArmed(Status whenGone);
    // The stored form of the buffers' values of `key`'s fields; with `asWritten` a field that
    // holds a kept text unchanged has that text (a write stores it so).
    Status keyOfBuffers(int key, bool asWritten, StoredKey& out);
    // After a write of the record the sequence stands after: it continues from what was written.
    void anchorAtWritten();
    std::span<const std::byte> keptBytes(int field) const;
    // After a put: the edited texts are stored as typed now; the others stay kept.
    void forgetEditedTexts();

    const std::int64_t maxRecordId_;
    const ReadAhead readAhead_;
    const std::chrono::milliseconds freshness_;
    const std::function<std::chrono::steady_clock::time_point()> clock_;

    std::int64_t storedId_ = 0;  // the id as stored, when current_ is kUnsoundId
    bool positioned_ = false;    // set/setAt/reset since the last read
    int armSeconds_ = 0;

    // The sequence: its key, where it stands, and the record or key value it continues from:
    // the stored key anchorKey_ and anchorId_, or row anchorRow_ of the rows read ahead while
    // the sequence runs through them.
    int seqKey_ = -1;
    Cursor cursor_ = Cursor::Start;
    StoredKey anchorKey_;
    std::int64_t anchorId_ = 0;
    std::size_t anchorRow_ = kNoRow;
    // The stored values the sequence's leading key fields must equal (setWithin); none when
    // the sequence runs through the whole file. A read within them continues from them and
    // the rest of the anchor's key (boundedAnchor_).
    StoredKey within_;
    StoredKey boundedAnchor_;

    // The rows read ahead for a run of the sequence in one direction.
    std::size_t batchCount_ = 0;
    std::size_t batchNext_ = 0;
    bool batchForward_ = true;
    std::size_t batchLimit_ = 0;  // size of the batch read last; 0 when the run was interrupted
    std::chrono::steady_clock::time_point batchTime_;
};

}  // namespace zeb

#pragma once
// What the record files of every driver share: the layout and buffers a file is bound to, the
// statuses it leaves, the record ids it can hold, and where its key-ordered sequence stands.
// set, setAt, reset and position only move or tell that position; each driver's reads follow
// it (after a record, at a key value, at a record id) and its holds use held_ and armed_.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/record_file.h"

namespace zeb {

class SequencedRecordFile : public RecordFile {
public:
    const RecordLayout& layout() const final { return layout_; }
    RecordBuffers buffers() const final { return buffers_; }
    std::string name() const final { return std::string(layout_.fileName); }
    std::optional<std::string_view> storedText(int field) const final;
    Status addCopyOf(const RecordFile& source) final;
    Status hold(int seconds) final;
    Status release() final;
    Status confirmHold(bool& resumed) final;

    Status set(int key) final;
    Status setAt(int key) final;
    std::string position(int key = -1) final;
    Status reset(int key, const std::string& position) final;

protected:
    // The record ids the file gives out and holds are 1..maxRecordId. Another tool may store
    // any other; such a record is read like any other, but it cannot be held or written, and
    // its id stands apart as kUnsoundId in current_ (storedId_ keeps it).
    SequencedRecordFile(const RecordLayout& layout, RecordBuffers buffers, std::int64_t maxRecordId);

    enum class Cursor { Start, AtKey, AfterRecord, AtRecordId };
    static constexpr std::int64_t kUnsoundId = -1;
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

    // Drops the rows read ahead; an anchor among them is copied to anchor_ first.
    virtual void discardBatch() = 0;
    // Takes this station's hold on record `id` (sound), waiting up to `seconds` for another
    // station to let go: ParentHeld when it does not.
    virtual Status takeHold(std::int64_t id, int seconds) = 0;
    // Ends this station's hold on record `id`.
    virtual void endHold(std::int64_t id) = 0;
    // Makes the file usable before an operation (a driver whose connection can be lost
    // reconnects here).
    virtual Status beforeUse() { return Status::Ok; }
    // Makes sure the storage is still there, so that a connection lost while the file was idle
    // is found and made good (a driver without a connection has nothing to check).
    virtual Status probeStorage() { return Status::Ok; }

    Status ok();
    Status fail(Status status, std::string_view detail);
    bool validKey(int key) const { return key >= -1 && key < static_cast<int>(layout_.keys.size()); }
    bool uniqueKey(int key) const;
    std::span<const int> keyFields(int key) const;  // none for key -1 (record-id order)
    bool soundId(std::int64_t id) const { return id >= 1 && id <= maxRecordId_; }
    void becomeCurrent(std::int64_t id);
    Status refuseUnsound();
    void setAnchor(const std::byte* record);

    const RecordLayout& layout_;
    RecordBuffers buffers_;
    const std::int64_t maxRecordId_;
    bool open_ = false;

    // The sequence: its key, where it stands, and the record it continues from. The record
    // bytes of the key position are anchor_, or row anchorRow_ of the rows read ahead while a
    // sequence runs through them.
    int seqKey_ = -1;
    Cursor cursor_ = Cursor::Start;
    std::vector<std::byte> anchor_;
    std::size_t anchorRow_ = kNoRow;
    std::int64_t anchorId_ = 0;
    std::int64_t current_ = 0;   // record id of the current record, 0 when none
    std::int64_t storedId_ = 0;  // the id as stored, when current_ is kUnsoundId
    bool positioned_ = false;    // set/setAt/reset since the last read

    // Text another tool stored that the buffers cannot hold exactly (characters outside code
    // page 437, more than fits, trailing blanks), kept with the bytes it was read as: a put
    // writes it back as stored while its field still holds those bytes. Only such texts are
    // kept, so a record that reads exactly costs nothing here.
    struct KeptText {
        int field = kMemoField;
        std::string stored;  // as stored
        std::string read;    // the buffer bytes it was read as
    };
    std::vector<KeptText> kept_;  // for the current record
    std::span<const std::byte> keptBytes(int field) const;
    // The stored text to write for `field`, or nullptr when it reads exactly or was edited.
    const KeptText* keptFor(int field) const;
    // After a put: the edited texts are stored as typed now; the others stay kept.
    void forgetEditedTexts();
    // An add binds kept texts as stored only for a copy (addCopyOf): otherwise the texts kept
    // belong to the record read last, not to the new one.
    bool addingCopy_ = false;

    // Holds: the record this station holds, and a claim armed for the next read.
    std::int64_t held_ = 0;
    bool armed_ = false;
    int armSeconds_ = 0;
    // The hold on held_ was had back after the connection was lost.
    bool holdResumed_ = false;
    // A record whose hold went with the connection and could not be had back as it was: it is
    // not written until the station holds or releases again.
    std::int64_t lostHold_ = 0;
    // Makes `id` the record held: an earlier hold ends, and a hold lost before is forgotten.
    void keepHold(std::int64_t id);
    Status refuseLostHold(std::int64_t id);
};

}  // namespace zeb

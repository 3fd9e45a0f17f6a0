#pragma once
// The record-file services: the only way the program touches its data files. A RecordFile is
// one station's view of one keyed file, bound to that file's record and memo buffers. Every
// operation sets the last status (runtime/core/status.h) and returns it.
//
// Sequences: set/setAt/reset position a key-ordered cursor; next/previous read along it;
// setWithin is setAt for the records that share the buffer's first key fields (a parent's
// children), so that a driver reads no record past them. Keys are numbered in the order of
// RecordLayout::keys; ties are broken by the record id, so equal keys keep a stable order.
// key = -1 means record-id order.
//
// Holds: hold(seconds) right after a read claims the record just read (ParentHeld when another
// station keeps it past the wait); hold(seconds) right after set/setAt/reset arms the claim for
// the next read, which reports RecordHeld when another station keeps the record (the record is
// still read into the buffers, but not held). One hold per file and station; put/remove of the
// held record, release() and getByRecordNumber(0) end it.
//
// A driver whose connection can be lost (a server) takes its hold again when it connects
// anew, before anything else, and only while the record is as it was when the hold was taken.
// When it cannot, the hold is lost: put and remove of that record report HoldLost until the
// station holds or releases again, and confirmHold tells a form that guards more than the record.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/status.h"
#include "runtime/records/layout.h"

namespace zeb {

// Where a record file's fields are named by index, this one stands for the memo.
inline constexpr int kMemoField = -1;

// A text another tool stored that the buffers cannot hold exactly (characters outside code
// page 437, more than fits, trailing blanks), with the bytes its field (kMemoField: the memo)
// was read as: a write stores it as stored while the field still holds those bytes.
struct StoredText {
    int field = kMemoField;
    std::string stored;  // as stored, in UTF-8
    std::string read;    // the buffer bytes it was read as
};

enum class OpenMode : int {
    Shared = 0x42,     // read/write, others may read and write
    Exclusive = 0x12,  // read/write, others denied
};

class RecordFile {
public:
    virtual ~RecordFile() = default;

    virtual const RecordLayout& layout() const = 0;
    virtual RecordBuffers buffers() const = 0;

    virtual Status open(OpenMode mode) = 0;
    virtual Status create() = 0;   // a new empty file (replaces nothing: an existing file stays)
    virtual Status close() = 0;
    virtual std::string name() const = 0;  // leaves the last status untouched
    virtual Status buildKeys() = 0;        // needs the file opened exclusively

    virtual Status add() = 0;     // a new record from the buffers; it becomes the current record
    // add() for a copy of `source`'s current record (same layout) in this file's buffers: a text
    // `source` keeps as another tool stored it (storedText) is written as stored wherever the
    // buffers hold what `source` read of it, so that a copy loses none of them.
    virtual Status addCopyOf(const RecordFile& source) = 0;
    // add() for a record whose texts `texts` were read elsewhere (a copy kept in memory): each
    // text whose field in the buffers still holds what was read of it is written as stored.
    virtual Status addKeeping(std::span<const StoredText> texts) = 0;
    virtual Status put() = 0;     // rewrite the current record from the buffers
    virtual Status remove() = 0;  // delete the current record

    virtual Status getByKey(int key) = 0;  // the record whose key equals the buffer's key fields
    virtual Status getByRecordNumber(long number) = 0;  // 0: reads nothing, ends this station's hold
    virtual Status set(int key) = 0;       // before the first record in key order
    virtual Status setAt(int key) = 0;     // before the first record not below the buffer's key
    // As setAt, in a sequence of only the records whose first `leadingFields` key fields equal
    // the buffer's: next and previous say NoRecord past them, as at the end of the file. set,
    // setAt and reset start unbounded sequences again. InvalidRequest for a count outside
    // 0 (setAt) .. the key's fields.
    virtual Status setWithin(int key, int leadingFields) = 0;
    virtual Status next() = 0;
    virtual Status previous() = 0;
    virtual std::string position(int key = -1) = 0;  // opaque; "" when there is no current record
    virtual Status reset(int key, const std::string& position) = 0;  // next() reads that record
    virtual long records() = 0;

    virtual Status hold(int seconds) = 0;
    virtual Status release() = 0;
    // Whether the last hold refused was kept by an earlier session of this very station that
    // the server has not ended yet (its network went and came back; the server ends such a
    // session within its keepalive time), rather than by another station. Always false for a
    // driver whose holds end with the station's process.
    virtual bool heldByEarlierSession() const { return false; }
    // Whether the hold this station took is still in force, asked of the storage itself so that
    // a connection lost unnoticed is found (and the hold taken again) now. Ok when it is; then
    // `resumed` tells whether it was had back after its connection was lost: what the record
    // guards (its children in another file) may have changed meanwhile. HoldLost when this
    // station holds no record (any more); another status when the storage cannot be reached.
    virtual Status confirmHold(bool& resumed) = 0;
    virtual bool duplicate(int key) = 0;  // another record already has the buffer's key value

    // The text of STRING field `field` (kMemoField: the memo) as another tool stored it, in
    // UTF-8, when the buffers could not hold it exactly (characters outside code page 437, more
    // than fits) and the field still holds what was read of it; nullopt otherwise, and always
    // for a driver that keeps no such texts. Valid until the next operation on the file.
    virtual std::optional<std::string_view> storedText(int /*field*/) const { return std::nullopt; }
    // Whether storedText may give any text for the current record: false for nearly every
    // record, which then needs no look at its fields one by one.
    virtual bool keepsStoredTexts() const { return false; }

    // A transaction covers this one file: its writes become visible all at once or not at all.
    virtual Status beginTransaction(int seconds) = 0;
    virtual Status commit() = 0;
    virtual Status rollback() = 0;
};

// Field `index` of a file's record buffer, and its memo buffer as a STRING field.
inline FieldRef fieldOf(RecordFile& file, int index) {
    return fieldRef(file.layout(), file.buffers().record, index);
}
inline FieldRef memoOf(RecordFile& file) {
    const RecordBuffers b = file.buffers();
    return {b.memo.data(), FieldType::String, b.memo.size()};
}

// The texts of `file`'s current record that it keeps as stored (storedText), with the bytes
// its buffers hold them as.
inline std::vector<StoredText> storedTextsOf(const RecordFile& file) {
    std::vector<StoredText> texts;
    if (!file.keepsStoredTexts()) return texts;
    const RecordBuffers b = file.buffers();
    for (int field = kMemoField; field < static_cast<int>(file.layout().fields.size()); ++field) {
        const std::optional<std::string_view> stored = file.storedText(field);
        if (!stored) continue;
        const std::span<const std::byte> bytes =
            field == kMemoField ? b.memo : b.record.subspan(file.layout().fields[static_cast<std::size_t>(field)].offset,
                                                             file.layout().fields[static_cast<std::size_t>(field)].size);
        texts.push_back({field, std::string(*stored), std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
    }
    return texts;
}

// Clears a file's record buffer and memo buffer (strings to blanks, numbers and dates to 0).
inline void clearBuffers(RecordFile& file) {
    const RecordBuffers b = file.buffers();
    clearRecord(file.layout(), b.record);
    clearMemo(b.memo);
}

// A storage driver makes RecordFiles for layouts. The SQLite driver keeps each file as one
// database in its directory; a server driver can stand beside it behind the same interface.
class RecordDriver {
public:
    virtual ~RecordDriver() = default;
    virtual std::unique_ptr<RecordFile> bind(const RecordLayout& layout, RecordBuffers buffers) = 0;
};

}  // namespace zeb

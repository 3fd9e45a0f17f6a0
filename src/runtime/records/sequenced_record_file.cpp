#include "runtime/records/sequenced_record_file.h"

#include <algorithm>

#include "runtime/records/field_values.h"

#include <cstring>

#include "runtime/records/record_position.h"

namespace zeb {

SequencedRecordFile::SequencedRecordFile(const RecordLayout& layout, RecordBuffers buffers, std::int64_t maxRecordId)
    : layout_(layout), buffers_(buffers), maxRecordId_(maxRecordId), anchor_(layout.recordSize) {}

Status SequencedRecordFile::ok() { return setStatus(Status::Ok); }

Status SequencedRecordFile::fail(Status status, std::string_view detail) {
    return setStatus(status, layout_.fileName, detail);
}

bool SequencedRecordFile::uniqueKey(int key) const {
    return key >= 0 && layout_.keys[static_cast<std::size_t>(key)].unique;
}

std::span<const int> SequencedRecordFile::keyFields(int key) const {
    if (key < 0) return {};
    return layout_.keys[static_cast<std::size_t>(key)].fields;
}

void SequencedRecordFile::becomeCurrent(std::int64_t id) {
    current_ = soundId(id) ? id : kUnsoundId;
    storedId_ = id;
}

Status SequencedRecordFile::refuseUnsound() {
    return fail(Status::InvalidRequest, "the record id " + std::to_string(storedId_) + " is outside 1.." +
                                            std::to_string(maxRecordId_) + ": it cannot be held or written");
}

void SequencedRecordFile::setAnchor(const std::byte* record) {
    std::memcpy(anchor_.data(), record, layout_.recordSize);
    anchorRow_ = kNoRow;
}

Status SequencedRecordFile::set(int key) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    seqKey_ = key;
    cursor_ = Cursor::Start;
    positioned_ = true;
    return ok();
}

Status SequencedRecordFile::setAt(int key) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    seqKey_ = key;
    setAnchor(buffers_.record.data());
    cursor_ = Cursor::AtKey;
    positioned_ = true;
    return ok();
}

std::string SequencedRecordFile::position(int) {
    // Leaves the last status alone: callers test the status of the read before it.
    if (current_ == kUnsoundId) return positionText(storedId_);
    return current_ == 0 ? std::string{} : positionText(current_);
}

Status SequencedRecordFile::reset(int key, const std::string& position) {
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (!validKey(key)) return fail(Status::InvalidRequest, "no such key");
    if (position.empty()) return set(key);
    std::int64_t id = 0;
    if (!parsePosition(position, id)) return fail(Status::InvalidRequest, "not a position of this file: " + position);
    seqKey_ = key;
    anchorId_ = id;
    cursor_ = Cursor::AtRecordId;
    positioned_ = true;
    return ok();
}

std::span<const std::byte> SequencedRecordFile::keptBytes(int field) const {
    if (field == kMemoField) return buffers_.memo;
    const FieldDecl& f = layout_.fields[static_cast<std::size_t>(field)];
    return buffers_.record.subspan(f.offset, f.size);
}

const SequencedRecordFile::KeptText* SequencedRecordFile::keptFor(int field) const {
    for (const KeptText& k : kept_)
        if (k.field == field) return field_values::holdsText(keptBytes(field), k.read) ? &k : nullptr;
    return nullptr;
}

std::optional<std::string_view> SequencedRecordFile::storedText(int field) const {
    if (const KeptText* kept = keptFor(field)) return kept->stored;
    return std::nullopt;
}

Status SequencedRecordFile::hold(int seconds) {
    discardBatch();
    if (const Status s = beforeUse(); s != Status::Ok) return s;
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (positioned_ || current_ == 0) {
        armed_ = true;
        armSeconds_ = seconds;
        return ok();
    }
    if (current_ == kUnsoundId) return refuseUnsound();
    if (held_ == current_) return ok();
    if (const Status s = takeHold(current_, seconds); s != Status::Ok) return s;
    keepHold(current_);
    return ok();
}

void SequencedRecordFile::keepHold(std::int64_t id) {
    if (held_ != 0 && held_ != id) endHold(held_);
    held_ = id;
    holdResumed_ = false;
    lostHold_ = 0;
}

Status SequencedRecordFile::release() {
    discardBatch();
    if (held_ != 0) endHold(held_);
    armed_ = false;
    holdResumed_ = false;
    lostHold_ = 0;
    return ok();
}

Status SequencedRecordFile::confirmHold(bool& resumed) {
    resumed = false;
    discardBatch();
    if (!open_) return fail(Status::FileNotOpen, "the file is not open");
    if (const Status s = probeStorage(); s != Status::Ok) return s;
    if (held_ == 0)
        return fail(Status::HoldLost, lostHold_ != 0 ? "the connection to the server was lost, and another station "
                                                       "took or changed the record meanwhile"
                                                     : "this station holds no record");
    resumed = holdResumed_;
    return ok();
}

Status SequencedRecordFile::refuseLostHold(std::int64_t id) {
    if (id == 0 || id != lostHold_) return Status::Ok;
    return fail(Status::HoldLost, "the connection to the server was lost while the record was held, and another "
                                  "station took or changed it meanwhile; read it again");
}

Status SequencedRecordFile::addCopyOf(const RecordFile& source) {
    kept_.clear();
    const RecordBuffers from = source.buffers();
    for (int field = kMemoField; field < static_cast<int>(layout_.fields.size()); ++field) {
        const std::optional<std::string_view> stored = source.storedText(field);
        if (!stored) continue;
        const std::span<const std::byte> bytes = keptBytes(field);
        const std::span<const std::byte> read =
            field == kMemoField ? from.memo
                                : std::span<const std::byte>(from.record).subspan(layout_.fields[static_cast<std::size_t>(field)].offset, bytes.size());
        if (read.size() != bytes.size() || !std::equal(bytes.begin(), bytes.end(), read.begin())) continue;
        kept_.push_back({field, std::string(*stored), std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
    }
    // Texts held as the source read them are kept for the new record too: it holds them so.
    addingCopy_ = true;
    const Status s = add();
    addingCopy_ = false;
    return s;
}

void SequencedRecordFile::forgetEditedTexts() {
    std::erase_if(kept_, [&](const KeptText& k) { return !field_values::holdsText(keptBytes(k.field), k.read); });
}

}  // namespace zeb

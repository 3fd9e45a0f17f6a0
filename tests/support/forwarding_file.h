/*
 * Wraps a record file and hands each call, with its arguments and its result, straight to the
 * wrapped one. It keeps no record, position or status itself, so the current record and any hold
 * or transaction are the wrapped file's. A derived class overrides the calls it wants to count,
 * fail or delay and calls the base version to let them through.
 */
#pragma once
// A record file that passes every call on to another one. Tests derive from it to watch or
// disturb some of the calls and leave the rest alone.
#include "runtime/records/record_file.h"

namespace zeb::test {

// Only calls made through this object reach an override: when the wrapped file calls its own
// methods inside an operation, they don't come back here.
class ForwardingFile : public RecordFile {
public:
    explicit ForwardingFile(RecordFile& file) : file_(file) {}

    const RecordLayout& layout() const override { return file_.layout(); }
    // These are the wrapped file's buffers, so a record read through either object appears in the
    // same place.
    RecordBuffers buffers() const override { return file_.buffers(); }
    Status open(OpenMode mode) override { return file_.open(mode); }
    Status create() override { return file_.create(); }
    Status close() override { return file_.close(); }
    std::string name() const override { return file_.name(); }
    Status buildKeys() override { return file_.buildKeys(); }
    Status add() override { return file_.add(); }
    Status addCopyOf(const RecordFile& source) override { return file_.addCopyOf(source); }
    Status addKeeping(std::span<const StoredText> texts) override { return file_.addKeeping(texts); }
    Status put() override { return file_.put(); }
    Status remove() override { return file_.remove(); }
    Status getByKey(int key) override { return file_.getByKey(key); }
    Status getByRecordNumber(long number) override { return file_.getByRecordNumber(number); }
    Status set(int key) override { return file_.set(key); }
    Status setAt(int key) override { return file_.setAt(key); }
    Status setWithin(int key, int leadingFields) override { return file_.setWithin(key, leadingFields); }
    Status next() override { return file_.next(); }
    Status previous() override { return file_.previous(); }
    std::string position(int key) override { return file_.position(key); }
    Status reset(int key, const std::string& position) override { return file_.reset(key, position); }
    long records() override { return file_.records(); }
    Status hold(int seconds) override { return file_.hold(seconds); }
    Status release() override { return file_.release(); }
    Status confirmHold(bool& resumed) override { return file_.confirmHold(resumed); }
    bool duplicate(int key) override { return file_.duplicate(key); }
    std::optional<std::string_view> storedText(int field) const override { return file_.storedText(field); }
    Status beginTransaction(int seconds) override { return file_.beginTransaction(seconds); }
    Status commit() override { return file_.commit(); }
    Status rollback() override { return file_.rollback(); }

private:
    // Not owned: the wrapped file must outlive this object.
    RecordFile& file_;
};

}  // namespace zeb::test

#pragma once
// A record file that hands one record back again and again: once a sequence has read the
// record the test chooses, every further read in that direction reads it anew, as a file with a
// damaged index (or a faulty driver) would. A loop that trusts the file to end never ends here.
#include <functional>
#include <string>

#include "support/forwarding_file.h"

namespace zeb::test {

class RepeatingFile : public ForwardingFile {
public:
    // `chosen` tells, with a record in the buffers, whether it is the one to hand back.
    RepeatingFile(RecordFile& file, std::function<bool()> chosen)
        : ForwardingFile(file), file_(file), chosen_(std::move(chosen)) {}

    Status set(int key) override { return restart(key, file_.set(key)); }
    Status setAt(int key) override { return restart(key, file_.setAt(key)); }
    Status setWithin(int key, int leadingFields) override { return restart(key, file_.setWithin(key, leadingFields)); }
    Status reset(int key, const std::string& position) override { return restart(key, file_.reset(key, position)); }
    Status next() override { return read(true); }
    Status previous() override { return read(false); }

    int handedBack = 0;  // reads that handed the record back

private:
    Status restart(int key, Status s) {
        key_ = key;
        repeating_.clear();
        return s;
    }
    Status read(bool forward) {
        if (!repeating_.empty() && forward == forward_) {
            ++handedBack;
            if (const Status s = file_.reset(key_, repeating_); s != Status::Ok) return s;
            return file_.next();
        }
        const Status s = forward ? file_.next() : file_.previous();
        if (s == Status::Ok && repeating_.empty() && chosen_()) {
            repeating_ = file_.position(key_);
            forward_ = forward;
        }
        return s;
    }

    RecordFile& file_;
    std::function<bool()> chosen_;
    int key_ = -1;
    std::string repeating_;
    bool forward_ = true;
};

}  // namespace zeb::test

#pragma once
// The records a pass over a file has met. A loop that reads a file in key order until the end
// must not trust the file to end it: a damaged index, or a file another tool wrote, can hand a
// record back a second time, and a pass that meets it again stops instead of running for ever.
#include <string>
#include <unordered_set>

#include "runtime/core/status.h"
#include "runtime/records/record_file.h"

namespace zeb {

class RecordsMet {
public:
    // Ok, remembering the file's current record, when the pass has not met it before;
    // KeysInvalid naming the file and the record when it has (the last status says so).
    Status meet(RecordFile& file);
    // A record the pass has met already, by its position.
    void remember(const std::string& position) { met_.insert(position); }

private:
    std::unordered_set<std::string> met_;
};

}  // namespace zeb

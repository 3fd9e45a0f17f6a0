#include "runtime/records/records_met.h"

namespace zeb {

Status RecordsMet::meet(RecordFile& file) {
    std::string position = file.position();
    if (met_.insert(position).second) return Status::Ok;
    return setStatus(Status::KeysInvalid, file.name(),
                     "record " + position + " came a second time in key order; reading stopped");
}

}  // namespace zeb

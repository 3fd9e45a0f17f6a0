#include "model/project_numbering.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/files.h"
#include "model/saved_record.h"

using zeb::Status;

namespace {

// The highest project number in `file`, whose key `key` starts with the project number (0 for
// an empty file). The buffers are left as the read left them.
Status highestProjectNumberIn(zeb::RecordFile& file, int key, double& highest) {
    const zeb::FieldRef number = zeb::fieldOf(file, file.layout().keys[key].fields[0]);
    clearBuffers(file);
    zeb::clearField(number, true);
    file.setAt(key);
    const Status s = file.previous();
    highest = s == Status::Ok ? zeb::loadReal(number.data) : 0.0;
    return s == Status::NoRecord ? Status::Ok : s;
}

// The same for a file whose buffers belong to other procedures: what a picker or form left in
// them is still there afterwards.
Status highestProjectNumberKeepingBuffers(zeb::RecordFile& file, int key, double& highest) {
    SavedRecord kept(file);
    kept.copyFrom(file.buffers());
    const Status s = highestProjectNumberIn(file, key, highest);
    kept.copyTo(file.buffers());
    return s;
}

}  // namespace

Status NextFreeProjectNumber(double& number, std::string_view& failedFile) {
    double highest = 0;
    if (const Status s = highestProjectNumberIn(ProjectFile(), PRO_PROJECT_KEY, highest); s != Status::Ok) {
        failedFile = "PROJECT";
        return s;
    }
    const std::pair<zeb::RecordFile*, int> dictionary[] = {
        {&StructureFile(), STR_STRUCTURE_KEY},
        {&ElementsFile(), ELE_ELEMENT_KEY},
        {&KeysIndxFile(), KIN_KEY_IDX_KEY},
    };
    for (const auto& [file, key] : dictionary) {
        double used = 0;
        if (const Status s = highestProjectNumberKeepingBuffers(*file, key, used); s != Status::Ok) {
            failedFile = file->layout().fileName;
            return s;
        }
        highest = std::max(highest, used);
    }
    number = std::round(highest + 1);
    return Status::Ok;
}

#include "projects/next_project_number.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/files.h"
#include "model/saved_record.h"
#include "shell/message_dialogs.h"
#include "shell/open_file_guard.h"

using zeb::Status;

namespace {

// The highest project number in `file`, whose key `key` starts with the project number: 0 for
// an empty file, nullopt when it could not be read (the message has been shown). The buffers
// are left as the read left them.
std::optional<double> highestProjectNumberIn(zeb::RecordFile& file, int key) {
    OpenFileGuard(file);
    const zeb::FieldRef number = zeb::fieldOf(file, file.layout().keys[key].fields[0]);
    clearBuffers(file);
    zeb::clearField(number, true);
    file.setAt(key);
    const Status s = file.previous();
    if (s == Status::NoRecord) return 0.0;
    if (s != Status::Ok) {
        MessageLine1 = "Unable to READ keyed record";
        MessageLine2 = "Cannot continue update....";
        MessageLine3 = "Error: " + std::to_string(zeb::code(s)) + " " + zeb::errorText();
        ShowMessage();
        return std::nullopt;
    }
    return zeb::loadReal(number.data);
}

// The same for a file whose buffers belong to other procedures: what a picker or form left in
// them is still there afterwards.
std::optional<double> highestProjectNumberKeepingBuffers(zeb::RecordFile& file, int key) {
    SavedRecord kept(file);
    kept.copyFrom(file.buffers());
    const std::optional<double> highest = highestProjectNumberIn(file, key);
    kept.copyTo(file.buffers());
    return highest;
}

}  // namespace

std::optional<double> NextProjectNumber() {
    const std::optional<double> projects = highestProjectNumberIn(ProjectFile(), PRO_PROJECT_KEY);
    if (!projects) return std::nullopt;
    double highest = *projects;
    const std::pair<zeb::RecordFile*, int> dictionary[] = {
        {&StructureFile(), STR_STRUCTURE_KEY},
        {&ElementsFile(), ELE_ELEMENT_KEY},
        {&KeysIndxFile(), KIN_KEY_IDX_KEY},
    };
    for (const auto& [file, key] : dictionary) {
        const std::optional<double> used = highestProjectNumberKeepingBuffers(*file, key);
        if (!used) return std::nullopt;
        highest = std::max(highest, *used);
    }
    return std::round(highest + 1);
}

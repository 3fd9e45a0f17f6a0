#include "projects/next_project_number.h"

#include <cmath>
#include <string>

#include "dictionary/files.h"
#include "shell/message_dialogs.h"

using zeb::Status;

std::optional<double> NextProjectNumber() {
    zeb::RecordFile& file = ProjectFile();
    clearBuffers(file);
    zeb::clearField(zeb::fieldRef(ProjectLayout, file.buffers().record, ProjectField::PROJECT_NO), true);
    file.setAt(PRO_PROJECT_KEY);
    const Status s = file.previous();
    if (s == Status::NoRecord) return 1.0;
    if (s != Status::Ok) {
        MessageLine1 = "Unable to READ keyed record";
        MessageLine2 = "Cannot continue update....";
        MessageLine3 = "Error: " + std::to_string(zeb::code(s)) + " " + zeb::errorText();
        ShowMessage();
        return std::nullopt;
    }
    return std::round(PRO.PROJECT_NO + 1);
}

/*
 * Gets a free project number once the four files are open, and turns a failed read into a message
 * and an empty result.
 */
#include "projects/next_project_number.h"

#include <string>

#include "model/files.h"
#include "model/project_numbering.h"
#include "shell/message_dialogs.h"
#include "shell/open_file_guard.h"

std::optional<double> NextProjectNumber() {
    for (zeb::RecordFile* file : {&ProjectFile(), &StructureFile(), &ElementsFile(), &KeysIndxFile()}) OpenFileGuard(*file);
    double number = 0;
    std::string_view failedFile;
    const zeb::Status s = NextFreeProjectNumber(number, failedFile);
    // The starting 0 never reaches the caller as a number: a status other than Ok ends in nullopt.
    if (s == zeb::Status::Ok) return number;
    MessageLine1 = "Unable to READ keyed record";
    MessageLine2 = "Cannot continue update....";
    MessageLine3 = "Error: " + std::to_string(zeb::code(s)) + " " + zeb::errorText();
    ShowMessage();
    return std::nullopt;
}

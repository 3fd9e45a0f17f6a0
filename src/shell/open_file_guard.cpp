#include "shell/open_file_guard.h"

#include <string>

#include "runtime/records/keys_repair.h"
#include "runtime/system/system.h"
#include "shell/message_dialogs.h"

using zeb::OpenMode;
using zeb::Status;

namespace {

// The last resort: tell the user why the file could not be opened and stop. A failed open is
// a failure, so the run ends with a non-zero status.
void confirmOpenOrEnd(zeb::RecordFile& file) {
    if (ReportFileError(file.name() + " File could not be opened")) zeb::endProgram(kExitOpenFailed);
}

// "Code: " with the last status and its text, as line 2 of a message box.
std::string codeLine() { return "Code: " + std::to_string(zeb::code(zeb::lastStatus())) + " " + zeb::errorText(); }

// Shows `line2`, the code and cause of the last status, between the two lines; the box wraps a
// cause longer than its line, so that it is read whole.
void showWithCause(const std::string& line1, const std::string& line2, const std::string& line3) {
    MessageLine1 = line1;
    MessageLine2 = line2;
    MessageLine3 = line3;
    ShowMessage();
}

[[noreturn]] void endForInvalidLayout(zeb::RecordFile& file) {
    showWithCause("Error accessing: " + file.name(), codeLine(), "Press OK to return to DOS");
    zeb::endProgram(kExitLayoutInvalid);
}

// The rebuild needs the file to itself; while another station has it open it cannot be done.
// Any other failure (a damaged file, records that break a unique key) is told as it is.
void repairKeys(zeb::RecordFile& file) {
    MessageLine1 = file.name() + " Key file is invalid";
    MessageLine3 = "Press OK to rebuild keyfile";
    ShowMessage();
    file.close();  // whatever the shared attempt left behind; the rebuild needs its own open
    file.open(OpenMode::Exclusive);
    if (const Status s = file.buildKeys(); s != Status::Ok) {
        const bool otherStations = s == Status::AccessDenied || s == Status::Busy;
        showWithCause(file.name() + " The file cannot be repaired",
                      otherStations ? std::string("while other stations are using it") : codeLine(),
                      "Press OK to return to DOS");
        zeb::endProgram(kExitKeysUnrepairable);
    }
    file.close();
    file.open(OpenMode::Shared);
    confirmOpenOrEnd(file);
}

}  // namespace

void OpenFileGuard(zeb::RecordFile& file) {
    zeb::setKeysRepair(repairKeys);
    switch (file.open(OpenMode::Shared)) {
        case Status::Ok:
        case Status::AlreadyOpen:
            return;
        case Status::FileNotFound:
            if (file.create() == Status::Ok) file.open(OpenMode::Shared);
            confirmOpenOrEnd(file);
            return;
        case Status::LayoutInvalid:
            endForInvalidLayout(file);
        case Status::KeysInvalid:
            repairKeys(file);
            return;
        default:
            confirmOpenOrEnd(file);
            return;
    }
}

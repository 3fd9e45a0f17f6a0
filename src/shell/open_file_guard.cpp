#include "shell/open_file_guard.h"

#include <string>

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

[[noreturn]] void endForInvalidLayout(zeb::RecordFile& file) {
    MessageLine1 = "Error accessing: " + file.name();
    MessageLine2 = "Code: " + std::to_string(zeb::code(zeb::lastStatus())) + " " + zeb::errorText();
    MessageLine3 = "Press OK to return to DOS";
    ShowMessage();
    zeb::endProgram(kExitLayoutInvalid);
}

// The rebuild needs the file to itself; while another station has it open it cannot be done.
void repairKeys(zeb::RecordFile& file) {
    MessageLine1 = file.name() + " Key file is invalid";
    MessageLine3 = "Press OK to rebuild keyfile";
    ShowMessage();
    file.close();  // whatever the shared attempt left behind; the rebuild needs its own open
    file.open(OpenMode::Exclusive);
    if (file.buildKeys() != Status::Ok) {
        MessageLine1 = file.name() + " The file cannot be repaired";
        MessageLine2 = "while other stations are using it";
        MessageLine3 = "Press OK to return to DOS";
        ShowMessage();
        zeb::endProgram(kExitKeysUnrepairable);
    }
    file.close();
    file.open(OpenMode::Shared);
    confirmOpenOrEnd(file);
}

}  // namespace

void OpenFileGuard(zeb::RecordFile& file) {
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

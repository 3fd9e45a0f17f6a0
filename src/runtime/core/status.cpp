#include "runtime/core/status.h"

namespace zeb {

// Constant-initialised (the strings start empty), so it is ready before any static constructor
// that might set a status. Clang 14 (used for the fuzz targets) cannot constant-initialise the
// strings of libstdc++; its programs set no status before main.
#if defined(__clang__) && __clang_major__ < 15
status_detail::LastOutcome status_detail::last;
#else
constinit status_detail::LastOutcome status_detail::last;
#endif

namespace {
const status_detail::LastOutcome& last() { return status_detail::last; }
}  // namespace

Status lastStatus() { return last().status; }

std::string errorFile() { return last().status == Status::Ok ? std::string{} : last().file; }

std::string errorText() {
    std::string text{statusText(last().status)};
    if (!last().detail.empty()) text += " (" + last().detail + ")";
    return text;
}

std::string errorCause() { return last().detail; }

std::string_view statusText(Status s) {
    switch (s) {
        case Status::Ok: return "No error";
        case Status::FileNotFound: return "File not found";
        case Status::PathNotFound: return "Path not found";
        case Status::AccessDenied: return "Access denied";
        case Status::NoMemory: return "Not enough memory";
        case Status::ParentHeld: return "Record is held by another station";
        case Status::NoRecord: return "No further record";
        case Status::RecordNotFound: return "Record not found";
        case Status::FileNotOpen: return "File not open";
        case Status::DuplicateKey: return "Creates duplicate key";
        case Status::RecordHeld: return "Record is already held";
        case Status::KeysInvalid: return "Key file must be rebuilt";
        case Status::LayoutInvalid: return "Invalid record declaration";
        case Status::TransactionBusy: return "Unable to log transaction";
        case Status::AlreadyOpen: return "File already open";
        case Status::NotADatabase: return "File is damaged or not a data file";
        case Status::IoError: return "Input/output error";
        case Status::Busy: return "File is busy";
        case Status::InvalidRequest: return "Invalid request";
        case Status::NetworkDrive: return "Data directory is on a network drive";
        case Status::HoldLost: return "Hold lost with the connection to the server";
    }
    return "Unknown error";
}

// Assigning into the existing strings reuses their room.
Status status_detail::storeWithText(Status s, std::string_view file, std::string_view detail) {
    last.status = s;
    last.file.assign(file);
    last.detail.assign(detail);
    return s;
}

}  // namespace zeb

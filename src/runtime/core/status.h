#pragma once
// Status codes of the runtime services. Every record-file, list and text-file operation
// leaves one; callers read it next (lastStatus) and turn it into words with errorText().
#include <string>
#include <string_view>

namespace zeb {

enum class Status : int {
    Ok = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NoMemory = 8,
    ParentHeld = 32,        // a hold on the current record: another station holds it
    NoRecord = 33,          // no further record in the sequence
    RecordNotFound = 35,    // a keyed read found no record with that key
    FileNotOpen = 37,
    DuplicateKey = 40,
    RecordHeld = 43,        // the read after a hold: another station holds the record
    KeysInvalid = 46,       // a key index is missing or damaged; BuildKeys repairs it
    LayoutInvalid = 47,     // the stored table does not match the declared record
    TransactionBusy = 48,   // a transaction could not start within the wait
    AlreadyOpen = 52,
    NotADatabase = 90,      // the file is damaged or is not a data file at all
    IoError = 91,
    Busy = 92,              // another station kept the file busy for too long
    InvalidRequest = 93,    // an operation that makes no sense in the current state
    NetworkDrive = 94,      // the data directory is on a network file system (runtime/records/network_drive.h)
    HoldLost = 95,          // a hold went with the connection to the server and could not be had back as it was
};

constexpr int code(Status s) { return static_cast<int>(s); }

// The status of the last operation, with the file it concerned (blank when none).
Status lastStatus();
std::string errorText();   // the text of lastStatus()
std::string errorCause();  // the cause within errorText() ("" when there is none)
std::string errorFile();   // the file of the last failed operation, or ""
std::string_view statusText(Status s);

// The outcome of the last operation. Only this header's setStatus and status.cpp touch it.
namespace status_detail {
struct LastOutcome {
    Status status = Status::Ok;
    std::string file;
    std::string detail;
};
extern LastOutcome last;
Status storeWithText(Status s, std::string_view file, std::string_view detail);
}  // namespace status_detail

// Operations record their outcome here; returns s so that `return setStatus(...)` reads well.
// It runs for every line read and every record fetched, so the usual case (no file or detail
// now or before) only stores the status, inline; texts are stored out of line.
inline Status setStatus(Status s, std::string_view file = {}, std::string_view detail = {}) {
    status_detail::LastOutcome& last = status_detail::last;
    if (file.empty() && detail.empty() && last.file.empty() && last.detail.empty()) {
        last.status = s;
        return s;
    }
    return status_detail::storeWithText(s, file, detail);
}

}  // namespace zeb

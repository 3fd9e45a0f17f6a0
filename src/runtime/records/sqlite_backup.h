#pragma once
// A consistent copy of SQLite record files, taken while other stations keep working: every
// source is pinned to one snapshot first, then each is copied through SQLite's online backup
// into a scratch file of the target directory that is renamed into place only when whole.
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/status.h"

namespace zeb {

struct BackupOutcome {
    Status status = Status::Ok;
    std::string detail;                 // what failed, for the user
    std::vector<std::string> copied;    // the database files copied, in order
    std::vector<std::string> missing;   // the ones the source directory does not have
};

// Copies `<name>.db` for each of `names` from `from` into `to` (made when missing); a name the
// source lacks is listed as missing. A target that already has one of the files is refused
// (AccessDenied) and left untouched; a failure part way removes the copies made.
BackupOutcome backupDatabases(const std::filesystem::path& from, const std::vector<std::string>& names,
                              const std::filesystem::path& to);

}  // namespace zeb

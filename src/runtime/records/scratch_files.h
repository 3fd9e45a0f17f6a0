#pragma once
// The private names a station builds a new database under before linking it into place:
// `<FILE>.db.new-<pid>-<serial>`, with SQLite's `-wal`, `-shm` and `-journal` beside it. A
// station killed while it builds leaves them behind; the next station removes them once the
// process that made them is gone.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace zeb {

// The scratch name for building `<file>.db` in this process.
std::string scratchDatabaseName(std::string_view file, pid_t pid, int serial);

// Removes a scratch database with SQLite's files beside it.
void removeScratchDatabase(const std::filesystem::path& scratch);

// Removes the scratch files in `directory` whose process no longer runs (this process's own
// are left alone). The number of files removed.
int removeDeadScratchFiles(const std::filesystem::path& directory);

// The same, done once per directory in this process: the first station to use a directory
// cleans up after the stations killed before it.
void removeDeadScratchFilesOnce(const std::filesystem::path& directory);

}  // namespace zeb

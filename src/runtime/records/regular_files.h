#pragma once
// The data files are regular files of their directory. In a directory that a whole group may
// write, a member can plant a FIFO, a device or a symbolic link under the name of a data file:
// opened, a FIFO blocks the station for ever, and a link makes it read and write the link's
// target. Every file SQLite opens in this process is therefore opened without following a link
// and without waiting, and refused unless it is a regular file (directories, which SQLite opens
// to make a new file durable, and the kernel's random source aside).
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "runtime/core/status.h"

namespace zeb::regular_files {

// Installs the check in SQLite's file layer; done once, before the first database is opened.
void guardSqliteOpens();

// What a file of that mode is, for a message: "a FIFO", "a symbolic link", "a directory", ...
std::string kindOf(mode_t mode);

// Ok when each of `names` in `directory` is absent or a regular file; otherwise
// AccessDenied with a message naming the file and what it is, and nothing is opened.
Status checkDataFiles(const std::filesystem::path& directory, std::initializer_list<std::string> names,
                      std::string& detail);

// The file SQLite last tried to open in this thread that the check refused, with what it is
// ("PROJECT.db-wal is a FIFO"); "" when none was. Reading it forgets it.
std::string takeRefusal();

// A file made for this process alone: created exclusively, never through a link, with the
// descriptor kept so that the file can be told from anything put under its name since.
class ExclusiveFile {
public:
    ExclusiveFile() = default;
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    // Creates `path` (mode 0666 before the umask); false with errno when it exists or fails.
    bool create(const std::filesystem::path& path);
    int fd() const { return fd_; }
    // Whether `path_` is still the file this made (no other file or link was put there).
    bool stillThere() const;

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace zeb::regular_files

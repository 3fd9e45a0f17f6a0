/*
 * Puts a check in front of the open call of SQLite's file layer and offers the same caution for
 * files the program opens itself. guardSqliteOpens saves the layer's own open in sqliteOpen before
 * it installs guardedOpen, which calls it. A refusal reaches SQLite as a mere errno, so its reason
 * is left in a variable of the thread, where takeRefusal fetches it.
 */
#include "runtime/records/regular_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace zeb::regular_files {
namespace {

using OpenCall = int (*)(const char*, int, int);
OpenCall sqliteOpen = nullptr;  // the file layer's own open

thread_local std::string refusal;

std::string baseName(const char* path) { return std::filesystem::path(path).filename().string(); }

// Opens as the file layer asked, but without following a link or waiting (for a FIFO's other
// end, a device), and keeps only regular files and directories.
int guardedOpen(const char* path, int flags, int mode) {
    // The checks below look at the open descriptor rather than the name, so a file swapped in
    // under the name after the open cannot change their answer.
    int fd = sqliteOpen(path, flags | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0 && errno == ELOOP) {
        // A link to a directory (the data directory's own path may hold one) is a directory.
        struct stat target {};
        // stat follows the link to its target. Opening again with O_DIRECTORY makes the call fail
        // if the target has meanwhile become something other than a directory.
        if (::stat(path, &target) == 0 && S_ISDIR(target.st_mode) && (flags & O_ACCMODE) == O_RDONLY)
            fd = sqliteOpen(path, flags | O_DIRECTORY | O_NONBLOCK, mode);
        if (fd < 0) {
            refusal = baseName(path) + " is a symbolic link";
            errno = ELOOP;
            return -1;
        }
    }
    if (fd < 0) return fd;
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    const bool random = std::strcmp(path, "/dev/urandom") == 0;
    if (!stated || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || (random && S_ISCHR(st.st_mode)))) {
        // Closing the descriptor may change errno, so the error is saved first and put back for
        // SQLite to read.
        const int error = stated ? EACCES : errno;
        if (stated) refusal = baseName(path) + " is " + kindOf(st.st_mode);
        ::close(fd);
        errno = error;
        return -1;
    }
    // O_NONBLOCK was added for the open alone; it is taken off again unless the caller had asked
    // for it.
    if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

void guardSqliteOpens() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        // The system calls of SQLite's file layer are shared by all its unix file systems.
        sqlite3_vfs* layer = sqlite3_vfs_find("unix");
        if (!layer || !layer->xGetSystemCall || !layer->xSetSystemCall) return;
        sqliteOpen = reinterpret_cast<OpenCall>(layer->xGetSystemCall(layer, "open"));
        if (sqliteOpen) layer->xSetSystemCall(layer, "open", reinterpret_cast<sqlite3_syscall_ptr>(guardedOpen));
    });
}

std::string kindOf(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

Status checkDataFiles(const std::filesystem::path& directory, std::initializer_list<std::string> names,
                      std::string& detail) {
    for (const std::string& name : names) {
        struct stat st {};
        // lstat looks at a link itself, so even a link to a regular file is refused. A name it
        // cannot look up is passed over.
        if (::lstat((directory / name).c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
        detail = name + " is " + kindOf(st.st_mode) + ", not a data file; nothing was opened or written";
        return Status::AccessDenied;
    }
    return Status::Ok;
}

std::string takeRefusal() { return std::exchange(refusal, {}); }

ExclusiveFile::~ExclusiveFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ExclusiveFile::create(const std::filesystem::path& path) {
    path_ = path;
    do fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    return fd_ >= 0;
}

// Device and inode together identify a file. The descriptor kept open stops the inode number from
// being given to another file, so equal numbers mean the same file.
bool ExclusiveFile::stillThere() const {
    struct stat mine {}, named {};
    return fd_ >= 0 && ::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
           mine.st_ino == named.st_ino;
}

}  // namespace zeb::regular_files

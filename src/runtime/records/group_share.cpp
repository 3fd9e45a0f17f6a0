/*
 * Adds group read and write to a file's mode when its directory is group-writable, and otherwise
 * reports success without touching it. The path form opens and checks the file, then hands its
 * descriptor to the other form, so both follow one rule.
 */
#include "runtime/records/group_share.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "runtime/system/unique_fd.h"

namespace zeb {

bool groupWritable(const std::filesystem::path& directory) {
    struct stat st {};
    // A bare file name has an empty parent path, which stands for the current directory.
    const std::filesystem::path dir = directory.empty() ? "." : directory;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWGRP) != 0;
}

int shareWithGroup(int fd, const std::filesystem::path& directory) {
    if (!groupWritable(directory)) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    // The mask drops the file type bits: 0644 becomes 0664, while a file already at 0664 needs no
    // fchmod.
    const mode_t wanted = (st.st_mode & 07777) | S_IRGRP | S_IWGRP;
    if (wanted == (st.st_mode & 07777)) return 0;
    return ::fchmod(fd, wanted) == 0 ? 0 : errno;
}

int shareWithGroup(const std::filesystem::path& file) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the
    // regular-file test then rejects it.
    UniqueFd fd{::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (!fd) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    return shareWithGroup(fd.get(), file.parent_path());
}

}  // namespace zeb

#include "runtime/records/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/records/group_share.h"

namespace zeb {
namespace {
bool setLock(int fd, std::int64_t byte, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    lock.l_len = 1;
    lock.l_pid = 0;  // required for OFD locks
    int rc;
    do rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}
}  // namespace

LockFile::~LockFile() { close(); }

bool LockFile::open(const std::filesystem::path& path) {
    close();
    failure_.clear();
    // The directory may be writable by others: a link planted under the name is never
    // followed, and a missing file is made only where no name is, so nothing is ever created
    // or opened elsewhere.
    bool created = false;
    for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
        do fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ >= 0 || errno != ENOENT) break;
        do fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        while (fd_ < 0 && errno == EINTR);
        created = fd_ >= 0;
        if (!created && errno != EEXIST) break;  // EEXIST: another station made it just now
    }
    if (fd_ < 0) {
        const int error = errno;
        failure_ = error == ELOOP    ? "it is a symbolic link"
                   : error == EISDIR ? "it is not a regular file"
                                     : std::strerror(error);
        errno = error;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure_ = "it is not a regular file";
        close();
        errno = EINVAL;
        return false;
    }
    if (created) shareWithGroup(fd_, path.parent_path());
    return true;
}

void LockFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LockFile::tryLock(std::int64_t byte, LockKind kind) {
    return fd_ >= 0 && setLock(fd_, byte, kind == LockKind::Read ? F_RDLCK : F_WRLCK);
}

bool LockFile::lockWithin(std::int64_t byte, LockKind kind, int seconds) {
    // A blocking OFD lock cannot time out, so the wait polls.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds > 0 ? seconds : 0);
    for (;;) {
        if (tryLock(byte, kind)) return true;
        if (fd_ < 0 || (errno != EAGAIN && errno != EACCES) || Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void LockFile::unlock(std::int64_t byte) {
    if (fd_ >= 0) setLock(fd_, byte, F_UNLCK);
}

}  // namespace zeb

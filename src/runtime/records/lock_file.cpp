#include "runtime/records/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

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
    do fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    return fd_ >= 0;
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

#pragma once
// Byte-range locks on a small lock file beside a data file, owned by one open file description
// (Linux OFD locks). Each LockFile object opens its own description, so two objects conflict
// like two stations even inside one process, and the kernel drops every lock when the process
// dies.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zeb {

enum class LockKind { Read, Write };

class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens (creating when needed) the lock file; false with errno set on failure.
    bool open(const std::filesystem::path& path);
    void close();  // drops every lock of this object

    // One attempt; false when another description holds a conflicting lock (or on error).
    bool tryLock(std::int64_t byte, LockKind kind);
    // Attempts until the lock is granted or `seconds` have passed (0: one attempt).
    bool lockWithin(std::int64_t byte, LockKind kind, int seconds);
    void unlock(std::int64_t byte);

private:
    int fd_ = -1;
};

}  // namespace zeb

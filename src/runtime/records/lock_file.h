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

    // Opens the lock file, creating it when no file of the name exists (writable for the group
    // in a group-writable directory). A symbolic link or anything but a regular file under the
    // name is refused. false on failure, with failure() telling why in words.
    bool open(const std::filesystem::path& path);
    const std::string& failure() const { return failure_; }
    void close();  // drops every lock of this object

    // One attempt; false when another description holds a conflicting lock (or on error).
    bool tryLock(std::int64_t byte, LockKind kind);
    // Attempts until the lock is granted or `seconds` have passed (0: one attempt).
    bool lockWithin(std::int64_t byte, LockKind kind, int seconds);
    void unlock(std::int64_t byte);

private:
    int fd_ = -1;
    std::string failure_;
};

}  // namespace zeb

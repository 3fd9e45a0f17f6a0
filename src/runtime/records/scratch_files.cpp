#include "runtime/records/scratch_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

namespace zeb {
namespace {

constexpr std::string_view kMarker = ".db.new-";

std::optional<long> digitsAt(std::string_view& rest) {
    long value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc{} || end == rest.data()) return std::nullopt;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    return value;
}

// The process that made a scratch file of this name, or nullopt for any other name.
std::optional<pid_t> scratchOwner(std::string_view name) {
    const auto at = name.find(kMarker);
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    std::string_view rest = name.substr(at + kMarker.size());
    const auto pid = digitsAt(rest);
    if (!pid || *pid <= 0 || rest.empty() || rest.front() != '-') return std::nullopt;
    rest.remove_prefix(1);
    if (!digitsAt(rest)) return std::nullopt;
    if (!rest.empty() && rest != "-wal" && rest != "-shm" && rest != "-journal") return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// Only a process that surely no longer exists counts as gone (EPERM: it runs as another user).
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string scratchDatabaseName(std::string_view file, pid_t pid, int serial) {
    return std::string(file) + std::string(kMarker) + std::to_string(pid) + "-" + std::to_string(serial);
}

void removeScratchDatabase(const std::filesystem::path& scratch) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(scratch.string() + suffix, ec);
}

int removeDeadScratchFiles(const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::directory_iterator it(directory.empty() ? "." : directory, ec);
    int removed = 0;
    const pid_t self = ::getpid();
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto owner = scratchOwner(it->path().filename().native());
        if (!owner || *owner == self || !processGone(*owner)) continue;
        // A link under such a name is removed itself, never what it points to.
        std::error_code removeError;
        const auto status = it->symlink_status(removeError);
        if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))
            removed += std::filesystem::remove(it->path(), removeError) ? 1 : 0;
    }
    return removed;
}

void removeDeadScratchFilesOnce(const std::filesystem::path& directory) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> done;
    static pid_t doneBy = 0;
    std::error_code ec;
    auto key = std::filesystem::weakly_canonical(directory.empty() ? "." : directory, ec);
    if (ec) key = directory;
    {
        const std::lock_guard lock(mutex);
        if (doneBy != ::getpid()) {  // a forked process is a station of its own
            done.clear();
            doneBy = ::getpid();
        }
        if (!done.insert(key).second) return;
    }
    removeDeadScratchFiles(directory);
}

}  // namespace zeb

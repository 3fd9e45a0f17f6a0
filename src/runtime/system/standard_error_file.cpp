/*
 * Swaps file descriptor 2 for a log file or /dev/null, and later swaps the saved original back.
 * Diverting opens the target, keeps a duplicate of the old descriptor and records the file's size;
 * restoring uses that state to undo the swap and decide whether to print a notice. A non-negative
 * gSavedFd marks the diverted state, so repeated calls to either do nothing.
 */
#include "runtime/system/standard_error_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace zeb {
namespace {

constexpr off_t kFreshStart = 1 << 20;  // a file past this size is begun afresh

// The terminal's standard error while it is sent away, -1 otherwise; read by the signal-safe
// restore, so it and what it prints are ready before anything is sent away.
volatile std::sig_atomic_t gSavedFd = -1;
int gFileFd = -1;
off_t gSizeAtStart = 0;
std::string gTold;

void writeAll(int fd, std::string_view text) {
    // A write may take only part of the text, so the rest is tried again; on an error the
    // remainder is dropped.
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Makes the directories of `path` that are missing, private to the user.
void makeParents(const std::string& path) {
    // The search starts at 1 to skip the root slash. Results are ignored because existing
    // directories fail too; a real failure shows when the file is opened.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

int openFile(const std::string& path) {
    if (path.empty()) return -1;
    makeParents(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // never a FIFO or a device
        ::close(fd);
        return -1;
    }
    if (st.st_size > kFreshStart && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    return fd;
}

off_t sizeOf(int fd) {
    struct stat st {};
    // A failed fstat gives 0, which never counts as growth in restoreStandardError.
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

}  // namespace

std::string standardErrorFilePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/zebdict/stderr.txt";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/zebdict/stderr.txt";
    return {};
}

void divertStandardError() {
    if (gSavedFd >= 0) return;
    std::fflush(stderr);
    const std::string path = standardErrorFilePath();
    int file = openFile(path);
    const bool found = file >= 0;
    if (!found) file = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (file < 0) return;
    // The copy gets number 3 or higher, clear of the standard streams, and is closed in programs
    // started by exec.
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0) {
        ::close(file);
        return;
    }
    if (found) {
        const std::time_t now = std::time(nullptr);
        char when[32] = {};
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
        writeAll(file, "--- zebdict, process " + std::to_string(::getpid()) + ", screen up at " + when + "\n");
        gTold = "zebdict: what was written on standard error while the screen was up is in " + path + "\n";
    } else {
        gTold.clear();
    }
    // Measured after the heading line is written, so the heading alone does not trigger the
    // notice.
    gSizeAtStart = found ? sizeOf(file) : 0;
    gFileFd = file;
    if (::dup2(file, STDERR_FILENO) < 0) {
        ::close(saved);
        ::close(file);
        gFileFd = -1;
        return;
    }
    gSavedFd = saved;
}

void restoreStandardError() {
    const int saved = gSavedFd;
    if (saved < 0) return;
    // Cleared first, so a call that interrupts this one returns at once.
    gSavedFd = -1;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    if (!gTold.empty() && sizeOf(gFileFd) > gSizeAtStart) writeAll(STDERR_FILENO, gTold);
    ::close(gFileFd);
    gFileFd = -1;
}

}  // namespace zeb

/*
 * Runs a print command as a child shell and feeds it the report through a pipe, while its error
 * output collects in a memory file. Opening prepares the pipe, the file and the child's signals,
 * then hands the write end, the file and the process id to the channel. Closing ends the command's
 * input first and then waits for the exit status, which decides success. A failed command is
 * reported with the first line of its error output.
 */
#include "runtime/reports/command_channel.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "runtime/system/unique_fd.h"

extern char** environ;

namespace zeb {
namespace {

// Writes to a command that has ended must fail with EPIPE, not kill the program with SIGPIPE;
// the signal is held back while writing and one raised by the write is taken away again.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending before the write belongs to someone else and must survive the
        // destructor.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        sigprocmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{};
            // The zero timeout takes the pending signal without waiting. This has to come before
            // the old mask returns, or the signal would be delivered at that moment.
            sigtimedwait(&pipe_, nullptr, &none);
        }
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
};

class CommandChannel : public OutputChannel {
public:
    CommandChannel(std::string name, pid_t pid, UniqueFd input, UniqueFd errors)
        : OutputChannel(std::move(name), true, false), pid_(pid), input_(std::move(input)), errors_(std::move(errors)) {}
    ~CommandChannel() override { abandon(); }

    void abandon() override {
        // The input is closed before the wait: a command that reads to the end of its input would
        // otherwise never finish, and neither would this call.
        input_.reset();
        wait();
    }

protected:
    Status writeOut(std::string_view bytes) override {
        const SigpipeHeld held;
        while (!bytes.empty()) {
            const ssize_t n = ::write(input_.get(), bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Saved first, since closing and waiting may overwrite errno.
                const int error = errno;
                input_.reset();
                const int exitStatus = wait();
                if (error == EPIPE) return commandFailed(exitStatus, "the print command stopped reading");
                return fail(Status::IoError, std::strerror(error));
            }
            // A pipe may accept only part of the bytes; the loop goes on with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return Status::Ok;
    }

    Status closeOut() override {
        input_.reset();
        const int exitStatus = wait();
        if (WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0) return Status::Ok;
        return commandFailed(exitStatus, {});
    }

private:
    // The command's wait status; -1 once it has been collected.
    int wait() {
        // A second call returns the remembered status. The destructor can thus follow closeOut
        // without waiting for a process id that the system may have given to another process.
        if (pid_ <= 0) return waitStatus_;
        while (::waitpid(pid_, &waitStatus_, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return waitStatus_;
    }

    Status commandFailed(int exitStatus, std::string_view why) {
        std::string detail{why};
        if (detail.empty()) {
            detail = WIFEXITED(exitStatus) ? "the print command failed with exit status " + std::to_string(WEXITSTATUS(exitStatus))
                     : WIFSIGNALED(exitStatus) ? "the print command was ended by signal " + std::to_string(WTERMSIG(exitStatus))
                                               : std::string{"the print command failed"};
        }
        const std::string said = firstErrorLine();
        if (!said.empty()) detail += ": " + said;
        return fail(Status::IoError, std::move(detail));
    }

    std::string firstErrorLine() const {
        char text[256];
        // The command's descriptor shares its file offset with this one, so the read names offset
        // 0 instead of moving it. At most 255 bytes are looked at.
        const ssize_t n = ::pread(errors_.get(), text, sizeof text - 1, 0);
        if (n <= 0) return {};
        std::string line{text, static_cast<std::size_t>(n)};
        line = line.substr(0, line.find('\n'));
        return line;
    }

    pid_t pid_;
    int waitStatus_ = 0;
    UniqueFd input_;
    UniqueFd errors_;
};

}  // namespace

std::unique_ptr<OutputChannel> openCommandChannel(std::string_view port, std::string_view command) {
    const std::string name = std::string{port} + " (|" + std::string{command} + ")";
    int pipeFds[2];
    // Close-on-exec keeps the write end out of the child. If the command held a copy itself, its
    // input would never end.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        setStatus(Status::IoError, name, std::strerror(errno));
        return nullptr;
    }
    UniqueFd readEnd{pipeFds[0]};
    UniqueFd writeEnd{pipeFds[1]};
    UniqueFd errors{::memfd_create("zebdict-print-errors", MFD_CLOEXEC)};
    if (!errors) {
        setStatus(Status::IoError, name, std::strerror(errno));
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 do not carry close-on-exec, so exactly the standard streams
    // reach the shell.
    posix_spawn_file_actions_adddup2(&actions, readEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors.get(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored and blocked signals pass through exec. Resetting both lets a pipeline inside the
    // command end by SIGPIPE as usual, whatever this program has set for itself.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    std::string commandText{command};
    char* argv[] = {shell, dashC, commandText.data(), nullptr};
    pid_t pid = -1;
    // The error is the return value, not errno. An unknown program in the command is not noticed
    // here: the shell starts, ends with status 127, and closeOut reports it.
    const int error = posix_spawn(&pid, shell, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        setStatus(Status::IoError, name, std::string{"the print command cannot be started: "} + std::strerror(error));
        return nullptr;
    }
    // The read end stays behind and closes on return. With no reader left in this process, writing
    // to an ended command fails with EPIPE.
    return std::make_unique<CommandChannel>(name, pid, std::move(writeEnd), std::move(errors));
}

}  // namespace zeb

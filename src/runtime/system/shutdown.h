#pragma once
// Stopping the program from outside: SIGHUP (its terminal went away), SIGTERM (a shutdown)
// and SIGINT. The signal handler only notes the signal and wakes the input wait through a
// pipe; the program stops from its input loop (shutDown), where the open forms' pending work
// is undone as their Cancel would undo it (a reserved record removed, holds released) before
// the exit hooks give the terminal back.
#include <functional>

namespace zeb {

// Installs the handlers (once). Until then the signals keep their default action.
void installShutdownSignals();
// The read end of the wake-up pipe, readable once a signal came; -1 before installing.
int shutdownWakeFd();
// The signal that asks the program to stop, 0 while none came.
int shutdownSignal();
// True while shutDown runs: whatever still waits for the user gets Escape at once.
bool shuttingDown();

// Undoing work a form has begun, registered for as long as the form may be left half done.
class PendingWork {
public:
    explicit PendingWork(std::function<void()> undo);
    ~PendingWork();
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;

private:
    std::size_t id_;
};

// Undoes the pending work, newest first, then ends the program with 128 + the signal's
// number (endProgram, so the exit hooks run).
[[noreturn]] void shutDown();

}  // namespace zeb

/*
 * Ends the program in an orderly way after a signal. The handler touches only gSignal and the
 * pipe; the undo list is used outside it, without a lock, by PendingWork objects, which add and
 * remove their entries, and by shutDown, which empties it before endProgram.
 */
#include "runtime/system/shutdown.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <utility>
#include <vector>

#include "runtime/system/system.h"

namespace zeb {
namespace {

volatile std::sig_atomic_t gSignal = 0;
int gWake[2] = {-1, -1};
bool gShuttingDown = false;

struct Undo {
    std::size_t id;
    std::function<void()> undo;
};

std::vector<Undo>& pending() {
    static std::vector<Undo> work;
    return work;
}

void onShutdownSignal(int sig) {
    // The first signal wins: SIGTERM after SIGINT leaves the exit status at 130.
    if (gSignal == 0) gSignal = sig;
    const int saved = errno;
    const char byte = 1;
    // The pipe is non-blocking, so a full one makes this fail instead of hanging the handler; the
    // unread bytes still wake the reader.
    [[maybe_unused]] const auto n = ::write(gWake[1], &byte, 1);
    errno = saved;
}

}  // namespace

void installShutdownSignals() {
    if (gWake[0] >= 0) return;
    if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = onShutdownSignal;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

int shutdownWakeFd() { return gWake[0]; }
int shutdownSignal() { return gSignal; }
bool shuttingDown() { return gShuttingDown; }

PendingWork::PendingWork(std::function<void()> undo) {
    static std::size_t next = 0;
    id_ = ++next;
    pending().push_back({id_, std::move(undo)});
}

PendingWork::~PendingWork() {
    auto& work = pending();
    for (auto it = work.begin(); it != work.end(); ++it)
        if (it->id == id_) {
            work.erase(it);
            break;
        }
}

void shutDown() {
    gShuttingDown = true;
    auto& work = pending();
    while (!work.empty()) {
        auto undo = std::move(work.back().undo);
        // Removed before it runs, so a PendingWork destroyed by its own undo finds no entry to
        // erase.
        work.pop_back();
        undo();
    }
    const int sig = gSignal;
    endProgram(128 + (sig != 0 ? sig : SIGHUP));
}

}  // namespace zeb

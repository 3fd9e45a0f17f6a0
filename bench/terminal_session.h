#pragma once
// A program run in a fresh process on an 80 x 25 pseudo-terminal (TERM=xterm-256color), driven
// as a user drives it: keys typed, and what it draws read until a text shows. Stopping it gives
// its peak memory.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::bench {

class TerminalSession {
public:
    // Starts `program` with `args`; ok() tells whether it started.
    TerminalSession(const std::string& program, const std::vector<std::string>& args) {
        winsize size{25, 80, 0, 0};
        child_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::unsetenv("ZEBTMP");  // a report shown on the screen is written in the current directory
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~TerminalSession() { stop(); }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool ok() const { return child_ > 0; }

    bool type(std::string_view keys) {
        return ok() && ::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

    // Reads what the program draws until `marker` shows (false when the program ended first or
    // drew nothing for a minute). The text seen so far is forgotten, so that the next wait looks
    // only at what is drawn after this one; a tail is kept so that a marker split between two
    // reads is still found.
    bool waitFor(std::string_view marker) {
        char chunk[65536];
        for (;;) {
            if (const auto at = seen_.find(marker); at != std::string::npos) {
                seen_.erase(0, at + marker.size());
                return true;
            }
            pollfd p{master_, POLLIN, 0};
            if (!ok() || ::poll(&p, 1, 60000) <= 0) return false;
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) return false;
            seen_.append(chunk, static_cast<std::size_t>(n));
            if (seen_.size() > 4096) seen_.erase(0, seen_.size() - 4096);
        }
    }

    // Ends the program (it is not asked to finish what it does) and returns its peak memory in
    // bytes; 0 once stopped.
    double stop() {
        if (!ok()) return 0;
        ::kill(child_, SIGTERM);
        // Drains the terminal so that the program can give it back and end.
        char chunk[4096];
        for (pollfd p{master_, POLLIN, 0}; ::poll(&p, 1, 5000) > 0 && ::read(master_, chunk, sizeof chunk) > 0;) {
        }
        ::kill(child_, SIGKILL);  // in case it did not end
        int status = 0;
        rusage usage{};
        ::wait4(child_, &status, 0, &usage);
        ::close(master_);
        child_ = -1;
        return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
    }

private:
    pid_t child_ = -1;
    int master_ = -1;
    std::string seen_;
};

}  // namespace zeb::bench

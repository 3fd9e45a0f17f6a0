#include "support/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zeb::test {
namespace {

// Inside single quotes the shell takes everything literally except the quote itself, which has to
// close the string, stand escaped and open it again: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> chunk{};
    std::size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), n);
    pclose(pipe);
    return output;
}

// The exit status of process `pid` when it is a zombie (0..255, or 128 + the signal that ended
// it), from the exit code that the last field of /proc/<pid>/stat keeps for it; nullopt otherwise.
std::optional<int> zombieExitStatus(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: the fields after it are counted from ')'.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(name_end + 1));
    std::vector<std::string> rest{std::istream_iterator<std::string>(fields), {}};
    if (rest.size() < 2 || rest.front() != "Z") return std::nullopt;
    const int wait_status = std::stoi(rest.back());
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return std::nullopt;
}

}  // namespace

bool TmuxSession::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, const std::string& directory, int cols, int rows,
                         const std::string& term) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter the sessions within
    // one: process 4242 starts with zebtest-4242-0.
    name_ = "zebtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // Two shells read this line. The outer quote() carries the last argument whole through the
    // first one; the pane's shell then parses it, so `command` may hold arguments and operators.
    const std::string start = tmux() + "new-session -d -s " + name_ + " -x " + std::to_string(cols) + " -y " +
                              std::to_string(rows) + " -c " + quote(directory) +
                              " " + quote("TERM=" + quote(term) + "; export TERM; " + command);  // tmux would set its own TERM
    if (std::system(start.c_str()) != 0) throw std::runtime_error("tmux could not start: " + start);
    // Without this the pane would vanish with the command, and waitForExit could not read its
    // status.
    std::system((tmux() + "set-option -t " + name_ + " remain-on-exit on >/dev/null").c_str());
}

TmuxSession::~TmuxSession() { std::system((tmux() + "kill-server 2>/dev/null").c_str()); }

// Every session runs on a server of its own, so that tests starting sessions at the same time
// never race to start or stop one shared server (and never touch the user's).
std::string TmuxSession::tmux() const { return "tmux -L " + name_ + " "; }

void TmuxSession::sendKeys(const std::string& keys, bool literal) {
    std::system((tmux() + "send-keys -t " + name_ + (literal ? " -l " : " ") + quote(keys)).c_str());
}

void TmuxSession::resize(int cols, int rows) {
    std::system((tmux() + "resize-window -t " + name_ + " -x " + std::to_string(cols) + " -y " + std::to_string(rows)).c_str());
}

std::string TmuxSession::screen() const { return run(tmux() + "capture-pane -p -t " + name_); }

std::string TmuxSession::styledScreen() const { return run(tmux() + "capture-pane -e -p -t " + name_); }

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The screen is read at least once, even with a timeout of 0. Lines are joined by newlines, so
    // a text wrapped over two of them is not found.
    do {
        if (screen().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string TmuxSession::query(const std::string& format) const {
    std::string value = run(tmux() + "display-message -p -t " + name_ + " " + quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

int TmuxSession::programPid() const {
    const std::string shell = query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const std::string state = query("#{pane_dead} #{pane_dead_status} #{pane_pid}");
        std::istringstream fields(state);
        int dead = 0;
        fields >> dead;
        if (dead == 1) {
            int status = 0;
            if (fields >> status) return status;
            // tmux 3.3 now and then misses the exit of the pane's process: the pane is dead,
            // the process a zombie that tmux never collects, and the status stays empty. The
            // kernel still holds the zombie's wait status.
            if (const std::optional<int> zombie = zombieExitStatus(state.substr(state.rfind(' ') + 1))) return zombie;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

}  // namespace zeb::test

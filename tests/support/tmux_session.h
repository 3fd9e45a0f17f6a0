#pragma once
// Drives a real program in a real terminal: a detached tmux session of a given size, keys sent
// with send-keys, the screen read with capture-pane. Waits poll the screen for a text instead
// of sleeping blindly.
#include <chrono>
#include <optional>
#include <string>

namespace zeb::test {

class TmuxSession {
public:
    // Starts `command` (run by /bin/sh in `directory`) in a new session of cols x rows, with
    // TERM set to `term`.
    TmuxSession(const std::string& command, const std::string& directory, int cols = 80, int rows = 25,
                const std::string& term = "xterm-256color");
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names ("Enter", "Escape", "Down", "F2", "M-x") or literal text with literal = true.
    void sendKeys(const std::string& keys, bool literal = false);
    std::string screen() const;  // the visible pane as UTF-8 lines
    std::string styledScreen() const;  // the same with the escape sequences of its attributes
    // True when the text appears on the screen within the timeout.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The exit status of the command once it has ended (tmux keeps the pane), or nullopt.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Makes the terminal cols x rows, as a user dragging its window's edge.
    void resize(int cols, int rows);

    // A tmux format evaluated for the pane, e.g. "#{alternate_on}".
    std::string query(const std::string& format) const;
    // The process the pane's shell runs (the program under test), 0 when there is none; for a
    // signal sent to the program itself.
    int programPid() const;

    static bool available();  // tmux is installed

private:
    std::string tmux() const;  // the command on this session's own server, with a blank after it

    std::string name_;
};

}  // namespace zeb::test

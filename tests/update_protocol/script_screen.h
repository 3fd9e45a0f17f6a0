#pragma once
// A headless screen for form tests: a script of keys and of actions that run when the program
// next waits for input (to look at the screen, or to let another station act at that point),
// and a record of every frame the program presented, so that a test can ask whether a message
// was shown at all. Like the plain headless backend it never blocks: a script that runs out
// while the program waits throws ScriptExhausted.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/screen/headless_backend.h"
#include "runtime/screen/screen.h"

namespace zeb::test {

class ScriptScreen : public HeadlessBackend {
public:
    ScriptScreen& press(KeyCode code) { steps_.emplace_back(code); return *this; }
    ScriptScreen& type(std::string_view bytes) {
        for (char b : bytes) press(static_cast<unsigned char>(b));
        return *this;
    }
    // Backspaces enough to empty an entry, then the text.
    ScriptScreen& retype(std::string_view bytes, int width = 40) {
        for (int i = 0; i < width; ++i) press(key::Backspace);
        return type(bytes);
    }
    ScriptScreen& then(std::function<void()> action) { steps_.emplace_back(std::move(action)); return *this; }

    // True when some frame presented so far showed the text (code page 437 bytes) on one row.
    bool showed(std::string_view text) const {
        for (const std::string& frame : frames_)
            if (frame.find(text) != std::string::npos) return true;
        return false;
    }
    void forgetFrames() { frames_.clear(); }
    bool scriptDone() const { return steps_.empty(); }

    void present(const Frame& frame) override {
        HeadlessBackend::present(frame);
        std::string text;
        for (int r = 1; r <= lines(); ++r) text += rowBytes(r) + '\n';
        if (frames_.empty() || frames_.back() != text) frames_.push_back(std::move(text));
    }

    std::optional<KeyEvent> poll(int timeoutMs) override {
        while (!steps_.empty()) {
            if (auto* code = std::get_if<KeyCode>(&steps_.front())) {
                const KeyEvent event{*code, 0, 0};
                steps_.pop_front();
                return event;
            }
            if (timeoutMs >= 0) return std::nullopt;  // actions wait for a real wait for input
            auto action = std::get<std::function<void()>>(std::move(steps_.front()));
            steps_.pop_front();
            action();
        }
        if (timeoutMs < 0) throw ScriptExhausted();
        return std::nullopt;
    }

private:
    std::deque<std::variant<KeyCode, std::function<void()>>> steps_;
    std::vector<std::string> frames_;
};

// Installs a fresh script screen on the program's screen and returns it; the screen owns it.
inline ScriptScreen& useScriptScreen() {
    auto backend = std::make_unique<ScriptScreen>();
    ScriptScreen& ref = *backend;
    Screen& s = screen();
    s.setBackend(std::move(backend));
    s.setLines(25);
    s.fill(1, 1, s.lines(), kScreenCols, Cell{});
    s.hideCursor();
    s.setLastKey(key::None);
    return ref;
}

}  // namespace zeb::test

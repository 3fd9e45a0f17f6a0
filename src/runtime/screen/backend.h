#pragma once
// What draws the screen model and delivers input: a real terminal or the scripted headless
// stand-in of the tests. The model knows nothing about either.
#include <chrono>
#include <optional>
#include <span>

#include "runtime/core/cell.h"
#include "runtime/screen/keys.h"

namespace zeb {

// The whole screen model as the backend sees it: `lines` rows of 80 cells, row-major.
struct Frame {
    std::span<const Cell> cells;
    int lines = 25;
    int cols = 80;
    int cursorRow = 0;  // 1-based; 0 hides the cursor
    int cursorCol = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Shows the frame; called whenever the program waits for input or asks for a refresh.
    virtual void present(const Frame& frame) = 0;

    // The next input event. timeoutMs < 0 waits as long as it takes; 0 only looks whether one
    // is waiting; otherwise waits up to that long (the whole time, unless an event comes)
    // and answers nullopt when it ran out.
    virtual std::optional<KeyEvent> poll(int timeoutMs) = 0;

    // Tells the user that what they typed was refused (a terminal rings its bell).
    virtual void alert() {}

    // A clock in milliseconds, for what depends on how long the user paused between keys (the
    // list locator); only differences between two readings mean anything.
    virtual long long nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The size of the device the model is shown on (a terminal may be larger or smaller than
    // the model; the model is always 80 columns wide).
    virtual int deviceLines() const = 0;
    virtual int deviceCols() const = 0;

    // True when a look for input now (poll(0)) would surely find none and change nothing, so
    // that the screen may leave it out: a program busy with a file looks between every two of
    // its lines, and the look would cost more than the line.
    bool surelyQuiet() const { return quiet_; }

protected:
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    bool quiet_ = false;
};

}  // namespace zeb

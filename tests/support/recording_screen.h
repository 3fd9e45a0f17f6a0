#pragma once
// A headless screen that remembers what was shown: the screen as it stood each time the program
// waited for input (so that a test can read a message box after it has closed again), and every
// frame presented (so that a test can ask whether a message was shown at all).
#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/headless_backend.h"

namespace zeb::test {

class RecordingBackend : public HeadlessBackend {
public:
    // The screen at one wait for input. Rows and columns count from 1; asking outside the screen
    // gives blanks rather than undefined behaviour, so a wrong position fails the assertion.
    struct Wait {
        std::vector<std::string> rows;         // code page 437 bytes, rows[0] is row 1
        std::vector<std::vector<Cell>> cells;  // the same rows cell by cell

        const std::string& row(int n) const;
        Cell cell(int row, int col) const;
        std::string bytesAt(int row, int col, int width) const;
        // The first row holding `text` (0 when none), and the column it starts at in a row.
        int rowOf(std::string_view text) const;
        int colOf(int row, std::string_view text) const;
    };

    using HeadlessBackend::HeadlessBackend;

    // Every wait without a time limit, oldest first.
    const std::vector<Wait>& waits() const { return waits_; }
    const Wait& lastWait() const;  // an empty screen before the first wait
    // Every screen at a wait, rows joined by '\n'.
    std::string allScreens() const;

    // True when some frame presented since the start (or forgetFrames) showed the text (code
    // page 437 bytes) on one row.
    bool showed(std::string_view text) const;
    void forgetFrames() { frames_.clear(); }

    void present(const Frame& frame) override;
    std::optional<KeyEvent> poll(int timeoutMs) override;

private:
    std::vector<Wait> waits_;
    std::vector<std::string> frames_;  // consecutive equal frames kept once
};

// Installs a fresh recording backend on the program's screen (25 lines, cleared) and returns
// it; the screen owns it.
RecordingBackend& useRecordingScreen(int deviceLines = 25, int deviceCols = 80);

}  // namespace zeb::test

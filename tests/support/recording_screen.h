#pragma once
// A headless screen that also keeps what was on the screen each time the program waited for
// input, so that a test can read a message box after it has closed again.
#include <string>
#include <vector>

#include "runtime/screen/headless_backend.h"

namespace zeb::test {

class RecordingBackend : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;

    std::optional<KeyEvent> poll(int timeoutMs) override;

    // The screen's rows (code page 437 bytes, rows[0] is row 1) at every wait for input,
    // oldest first.
    using Rows = std::vector<std::string>;
    const std::vector<Rows>& screensAtWaits() const { return screens_; }
    // Part of a row, and a cell's colour attribute, as they were at the latest wait.
    std::string bytesAtLastWait(int row, int col, int width) const;
    int attrAtLastWait(int row, int col) const;
    // Every screen at a wait, rows joined by '\n': for "was this text ever shown".
    std::string allScreens() const;

private:
    std::vector<Rows> screens_;
    std::vector<Cell> lastCells_;  // the whole screen at the latest wait
};

// Installs a fresh recording backend on the program's screen; the screen owns it.
RecordingBackend& useRecordingScreen(int deviceLines = 25, int deviceCols = 80);

}  // namespace zeb::test

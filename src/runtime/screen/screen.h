#pragma once
// The screen model: 80 columns by 25 or 50 lines of cells, the cursor, and the keyboard and
// mouse services. The program has one screen (`screen()`); it draws through whichever backend
// was installed last (the terminal in the program, the headless one in tests).
//
// Rows and columns are 1-based throughout, as on the screens the procedures describe.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/cell.h"
#include "runtime/screen/backend.h"
#include "runtime/screen/keys.h"

namespace zeb {

inline constexpr int kScreenCols = 80;

class Screen {
public:
    Screen();

    // Replaces the backend; the model is kept and presented on the new one at the next refresh.
    void setBackend(std::unique_ptr<Backend> backend);
    Backend& backend() { return *backend_; }

    // ---- size
    int lines() const { return lines_; }
    int cols() const { return kScreenCols; }
    // True when the device can show 50 lines.
    bool canUse50() const;
    // 25 always works; 50 only when canUse50(). Content of the rows kept is kept; new rows are
    // blank. False (nothing changed) for any other request.
    bool setLines(int lines);

    // ---- cells
    bool inside(int row, int col) const {
        return row >= 1 && row <= lines_ && col >= 1 && col <= kScreenCols;
    }
    Cell cell(int row, int col) const;           // a blank cell outside the screen
    void put(int row, int col, Cell cell);       // ignored outside the screen
    void text(int row, int col, std::string_view bytes, std::uint8_t attr);  // clipped at the edge
    void fill(int row, int col, int height, int width, Cell cell);
    // A rectangle's cells, row-major, for saving what a window covers (cells outside the
    // screen read as blank); restore writes them back.
    std::vector<Cell> save(int row, int col, int height, int width) const;
    void restore(int row, int col, int height, int width, const std::vector<Cell>& cells);

    // ---- cursor (row 0 hides it)
    void placeCursor(int row, int col);
    void hideCursor() { placeCursor(0, 0); }
    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }

    // Shows the model on the backend now.
    void refresh();
    // Tells the user that what they typed was refused.
    void alert() { backend_->alert(); }
    // Refuses what was typed with the bell and a one-line reason on the bottom row, shown over
    // the screen until the next key is taken (the cells beneath are kept as they are).
    void refuse(std::string_view reason);
    const std::string& refusal() const { return refusal_; }

    // ---- keys
    KeyCode lastKey() const { return lastKey_; }
    void setLastKey(KeyCode code) { lastKey_ = code; }   // as if that key had been pressed
    // Queued ahead of anything typed; keys pressed this way come in the order pressed.
    void pressKey(KeyCode code);
    void pressEvent(KeyEvent event);
    // Inline, since a program busy with a file asks between every two of its lines.
    bool keyWaiting() {
        if (!pressed_.empty() || !typed_.empty()) return true;
        return !backend_->surelyQuiet() && lookForKey();
    }
    // Waits for the next event (refreshing first) and makes its code the last key.
    KeyEvent nextEvent();
    // When the last key came from the user, on the backend's clock (Backend::nowMs); a key
    // the program pressed counts as coming when it was taken.
    long long lastKeyAtMs() const { return lastKeyAtMs_; }
    KeyCode takeKey() { return nextEvent().code; }

    // Waits `hundredths` hundredths of a second; a key pressed meanwhile ends the wait early
    // and is consumed, not passed on. Returns true when a key ended it.
    bool pause(int hundredths);

private:
    bool lookForKey();

    std::unique_ptr<Backend> backend_;
    int lines_ = 25;
    std::vector<Cell> cells_;
    int cursorRow_ = 0;
    int cursorCol_ = 0;
    KeyCode lastKey_ = key::None;
    std::string refusal_;
    std::deque<KeyEvent> pressed_;  // by the program
    struct TypedKey {
        KeyEvent event;
        long long atMs;
    };
    std::deque<TypedKey> typed_;    // by the user, taken from the backend by keyWaiting
    long long lastKeyAtMs_ = 0;
};

// The program's screen. Until a backend is installed it draws on a headless backend with an
// empty script.
Screen& screen();

}  // namespace zeb

#pragma once
// The backend of the tests: input comes from a script, output stays readable cell by cell.
//
// Script entries are consumed in order. A key entry is delivered to the next wait or look for
// input; an idle entry stands for the user doing nothing for a while: it lets one timed wait
// (a pause) run out, or makes one look for a waiting key find none. An action entry runs when
// the program next waits for input without a time limit (to look at the screen at that point,
// or to let another station act); until then every look or timed wait finds no key. A quiet
// entry stands for the user doing nothing for so many milliseconds: the clock moves on by that
// much before the next entry, a timed wait shorter than it running out on the way.
//
// When the program waits for input with nothing left in the script, the backend throws
// `ScriptExhausted`, so a test whose script is too short fails loudly instead of hanging; the
// test programs fail a test that ends with entries left over, whose script is too long.
// Timed waits never sleep: they advance a simulated clock (elapsedMs).
//
// A sent entry is what a terminal sends in one write, arriving in one read (ASCII bytes, escape
// sequences included): it becomes keys as the terminal's bytes do, so that a script can tell
// Alt+C (Escape and "c" in one read) from Escape and then "c".
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/backend.h"
#include "runtime/screen/key_parser.h"

namespace zeb {

class ScriptExhausted : public std::runtime_error {
public:
    ScriptExhausted() : std::runtime_error("headless screen: the key script ran out while the program waited for input") {}
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int deviceLines = 25, int deviceCols = 80);

    // ---- script
    HeadlessBackend& press(KeyCode code);
    HeadlessBackend& type(std::string_view bytes);  // each byte as its key
    HeadlessBackend& sends(std::string_view bytes);  // one read of a terminal's bytes
    HeadlessBackend& click(int row, int col);
    HeadlessBackend& doubleClick(int row, int col);
    HeadlessBackend& idle();
    HeadlessBackend& quietFor(int ms);
    HeadlessBackend& retype(std::string_view bytes, int width = 40);  // empties an entry first
    HeadlessBackend& then(std::function<void()> action);
    bool scriptEmpty() const { return script_.empty() && parsed_.empty(); }
    std::size_t scriptLeft() const { return script_.size() + parsed_.size(); }
    // Drops the entries the program has not used (their actions never run) and says how many.
    std::size_t discardScript();

    void setDeviceSize(int lines, int cols) { deviceLines_ = lines; deviceCols_ = cols; }
    long elapsedMs() const { return elapsedMs_; }
    int presentCount() const { return presents_; }
    int alertCount() const { return alerts_; }

    // ---- what was presented last
    int lines() const { return lines_; }
    Cell cell(int row, int col) const;
    std::string rowBytes(int row) const;                       // 80 code page 437 bytes
    std::string rowText(int row) const;                        // the same as UTF-8 glyphs
    std::string bytesAt(int row, int col, int width) const;    // part of a row
    std::vector<std::string> region(int row, int col, int height, int width) const;
    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }

    // ---- Backend
    void present(const Frame& frame) override;
    std::optional<KeyEvent> poll(int timeoutMs) override;
    void alert() override { ++alerts_; }
    long long nowMs() const override { return elapsedMs_; }
    int deviceLines() const override { return deviceLines_; }
    int deviceCols() const override { return deviceCols_; }

private:
    struct Entry {
        enum class Kind { Key, Idle, Quiet, Sent, Action } kind = Kind::Key;
        KeyEvent event;
        std::function<void()> action;
        long quietMs = 0;
        std::string bytes;
    };
    // The keys of a sent entry (and of those after it that finish a sequence it began).
    void readSent(const std::string& bytes);
    void scriptChanged();

    std::deque<Entry> script_;
    KeyParser parser_;
    std::deque<KeyEvent> parsed_;  // keys of sent bytes not yet delivered
    int deviceLines_;
    int deviceCols_;
    long elapsedMs_ = 0;
    int presents_ = 0;
    int alerts_ = 0;
    int lines_ = 25;
    std::vector<Cell> cells_;
    int cursorRow_ = 0;
    int cursorCol_ = 0;
};

// Installs a fresh headless backend on the program's screen (25 lines, cleared) and returns
// it; the screen owns it.
HeadlessBackend& useHeadlessScreen(int deviceLines = 25, int deviceCols = 80);

}  // namespace zeb

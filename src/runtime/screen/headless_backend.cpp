/*
 * Plays a script of user input to whoever calls poll, and keeps the last presented frame so that
 * its cells can be read back. The script methods append entries that poll takes from the front.
 * Raw terminal bytes go through the key parser into a second queue, which poll empties before it
 * looks at the script again. Time is a counter that poll moves on.
 */
#include "runtime/screen/headless_backend.h"

#include <utility>

#include "runtime/core/cp437.h"
#include "runtime/screen/screen.h"

namespace zeb {

HeadlessBackend::HeadlessBackend(int deviceLines, int deviceCols)
    : deviceLines_(deviceLines), deviceCols_(deviceCols), cells_(25 * kScreenCols) {
    scriptChanged();
}

// A look finds nothing and changes nothing while the script is empty or waits for a wait.
void HeadlessBackend::scriptChanged() {
    setQuiet(parsed_.empty() && (script_.empty() || script_.front().kind == Entry::Kind::Action));
}

HeadlessBackend& HeadlessBackend::press(KeyCode code) {
    script_.push_back({Entry::Kind::Key, KeyEvent{code, 0, 0}, {}});
    scriptChanged();
    return *this;
}

HeadlessBackend& HeadlessBackend::type(std::string_view bytes) {
    // Without the cast, a byte above 0x7F would become a negative key code where char is signed.
    for (char b : bytes) press(static_cast<unsigned char>(b));
    return *this;
}

HeadlessBackend& HeadlessBackend::sends(std::string_view bytes) {
    script_.push_back({Entry::Kind::Sent, {}, {}, 0, std::string(bytes)});
    scriptChanged();
    return *this;
}

HeadlessBackend& HeadlessBackend::click(int row, int col) {
    script_.push_back({Entry::Kind::Key, KeyEvent{key::MouseClick, row, col}, {}});
    scriptChanged();
    return *this;
}

HeadlessBackend& HeadlessBackend::doubleClick(int row, int col) {
    script_.push_back({Entry::Kind::Key, KeyEvent{key::MouseDoubleClick, row, col}, {}});
    scriptChanged();
    return *this;
}

HeadlessBackend& HeadlessBackend::idle() {
    script_.push_back({Entry::Kind::Idle, {}, {}});
    scriptChanged();
    return *this;
}

HeadlessBackend& HeadlessBackend::quietFor(int ms) {
    script_.push_back({Entry::Kind::Quiet, {}, {}, ms});
    scriptChanged();
    return *this;
}

HeadlessBackend& HeadlessBackend::retype(std::string_view bytes, int width) {
    // One entry per Backspace, so retype("abc", 40) adds 43. Presses beyond the start of an entry
    // field's text change nothing there, but width must cover what stands before the cursor.
    for (int i = 0; i < width; ++i) press(key::Backspace);
    return type(bytes);
}

HeadlessBackend& HeadlessBackend::then(std::function<void()> action) {
    script_.push_back({Entry::Kind::Action, {}, std::move(action)});
    scriptChanged();
    return *this;
}

std::size_t HeadlessBackend::discardScript() {
    const std::size_t left = scriptLeft();
    script_.clear();
    parsed_.clear();
    scriptChanged();
    return left;
}

Cell HeadlessBackend::cell(int row, int col) const {
    // Rows and columns count from 1: with 80 columns, row 2, column 3 is index 82. Outside the
    // frame the answer is a default cell, so bytesAt may run past an edge.
    if (row < 1 || row > lines_ || col < 1 || col > kScreenCols) return {};
    return cells_[static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1)];
}

std::string HeadlessBackend::bytesAt(int row, int col, int width) const {
    std::string out;
    for (int c = col; c < col + width; ++c) out += static_cast<char>(cell(row, c).ch);
    return out;
}

std::string HeadlessBackend::rowBytes(int row) const { return bytesAt(row, 1, kScreenCols); }

std::string HeadlessBackend::rowText(int row) const {
    std::string out;
    for (int c = 1; c <= kScreenCols; ++c) cp437::appendUtf8(out, cp437::glyph(cell(row, c).ch));
    return out;
}

std::vector<std::string> HeadlessBackend::region(int row, int col, int height, int width) const {
    std::vector<std::string> out;
    for (int r = row; r < row + height; ++r) out.push_back(bytesAt(r, col, width));
    return out;
}

void HeadlessBackend::present(const Frame& frame) {
    ++presents_;
    // cell() checks rows against lines_ before it indexes cells_, so the two must change together.
    lines_ = frame.lines;
    cells_.assign(frame.cells.begin(), frame.cells.end());
    cursorRow_ = frame.cursorRow;
    cursorCol_ = frame.cursorCol;
}

void HeadlessBackend::readSent(const std::string& bytes) {
    std::vector<KeyEvent> keys;
    for (const char b : bytes) parser_.feed(static_cast<unsigned char>(b), keys);
    // Sent as "\x1b[" and then "A", the two reads join into Up. "\x1b" and then "[A" do not,
    // because the lone Escape becomes a key here and nothing is left pending.
    parser_.endOfRead(keys);
    // The rest of a longer sequence comes in the reads that follow; whatever does not finish it
    // is dropped with it, as when the escape delay runs out.
    while (parser_.pending() && !script_.empty() && script_.front().kind == Entry::Kind::Sent) {
        const std::string more = std::move(script_.front().bytes);
        script_.pop_front();
        for (const char b : more) parser_.feed(static_cast<unsigned char>(b), keys);
        parser_.endOfRead(keys);
    }
    // Leaves no half sequence for a later sent entry to run into.
    parser_.expire(keys);
    parsed_.insert(parsed_.end(), keys.begin(), keys.end());
    scriptChanged();
}

// A negative timeout waits without limit, zero is a look. Entries that yield no key let the loop
// go on to the next one within the same call.
std::optional<KeyEvent> HeadlessBackend::poll(int timeoutMs) {
    for (;;) {
        if (!parsed_.empty()) {
            const KeyEvent event = parsed_.front();
            parsed_.pop_front();
            return event;
        }
        if (script_.empty()) break;
        if (script_.front().kind == Entry::Kind::Action && timeoutMs >= 0) break;  // not a real wait yet
        // With quietFor(250), two calls of poll(100) find nothing and leave 150, then 50. The
        // third uses up the 50 and goes on to the next entry. A look takes nothing off the quiet
        // time.
        if (Entry& quiet = script_.front(); quiet.kind == Entry::Kind::Quiet && timeoutMs >= 0 && quiet.quietMs > timeoutMs) {
            quiet.quietMs -= timeoutMs;  // this wait runs out within the quiet time
            elapsedMs_ += timeoutMs;
            return std::nullopt;
        }
        // Moved out of the queue because an action may also discard the script, which would
        // destroy the function while it runs.
        Entry entry = std::move(script_.front());
        script_.pop_front();  // before the action runs, which may add to the script
        scriptChanged();
        switch (entry.kind) {
        case Entry::Kind::Key:
            return entry.event;
        case Entry::Kind::Action:
            entry.action();
            break;
        case Entry::Kind::Quiet:
            elapsedMs_ += entry.quietMs;
            break;
        case Entry::Kind::Sent:
            readSent(entry.bytes);
            break;
        case Entry::Kind::Idle:
            if (timeoutMs >= 0) {  // the user lets this wait run out (or has nothing typed yet)
                elapsedMs_ += timeoutMs;
                return std::nullopt;
            }
            break;
        }
    }
    // An action left at the front stops only timed calls, so an unlimited wait gets here just when
    // both queues are empty.
    if (timeoutMs < 0) throw ScriptExhausted();
    elapsedMs_ += timeoutMs;
    return std::nullopt;
}

HeadlessBackend& useHeadlessScreen(int deviceLines, int deviceCols) {
    auto backend = std::make_unique<HeadlessBackend>(deviceLines, deviceCols);
    // Taken before the move below, which leaves the pointer empty.
    HeadlessBackend& ref = *backend;
    Screen& s = screen();
    s.setBackend(std::move(backend));
    // The screen outlasts its backends, so what earlier use left on it is reset. The line count
    // comes first, as the fill goes by it.
    s.setLines(25);
    s.fill(1, 1, s.lines(), kScreenCols, Cell{});
    s.hideCursor();
    s.setLastKey(key::None);
    return ref;
}

}  // namespace zeb

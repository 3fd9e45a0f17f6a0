/*
 * Keeps one row-major array of cells that the drawing calls change in place and that reaches the
 * backend only on a refresh. Input is taken in a fixed order: events the program queued, then
 * events keyWaiting() already took from the backend, then the backend itself, the one case where
 * nextEvent() refreshes and blocks. A refusal is laid over a copy of the cells at each refresh
 * until nextEvent() clears it.
 */
#include "runtime/screen/screen.h"

#include <algorithm>

#include "runtime/screen/headless_backend.h"

namespace zeb {

Screen::Screen() : backend_(std::make_unique<HeadlessBackend>()), cells_(25 * kScreenCols) {}

void Screen::setBackend(std::unique_ptr<Backend> backend) {
    // Both queues are emptied with the change; the typed events carry times read from the old
    // backend's clock.
    backend_ = std::move(backend);
    pressed_.clear();
    typed_.clear();
}

bool Screen::canUse50() const { return backend_->deviceLines() >= 50; }

bool Screen::setLines(int lines) {
    if (lines != 25 && !(lines == 50 && canUse50())) return false;
    // Rows lie one after another at a fixed width, so resizing adds or cuts whole rows at the
    // bottom: going from 25 to 50 lines grows 2000 cells to 4000.
    cells_.resize(static_cast<std::size_t>(lines) * kScreenCols);  // new rows are blank cells
    lines_ = lines;
    if (cursorRow_ > lines_) hideCursor();
    return true;
}

Cell Screen::cell(int row, int col) const {
    if (!inside(row, col)) return {};
    return cells_[static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1)];
}

void Screen::put(int row, int col, Cell cell) {
    if (inside(row, col)) cells_[static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1)] = cell;
}

void Screen::text(int row, int col, std::string_view bytes, std::uint8_t attr) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        put(row, col + static_cast<int>(i), Cell{static_cast<unsigned char>(bytes[i]), attr});
}

void Screen::fill(int row, int col, int height, int width, Cell cell) {
    for (int r = row; r < row + height; ++r)
        for (int c = col; c < col + width; ++c) put(r, c, cell);
}

std::vector<Cell> Screen::save(int row, int col, int height, int width) const {
    std::vector<Cell> out;
    out.reserve(static_cast<std::size_t>(std::max(0, height * width)));
    for (int r = row; r < row + height; ++r)
        for (int c = col; c < col + width; ++c) out.push_back(cell(r, c));
    return out;
}

void Screen::restore(int row, int col, int height, int width, const std::vector<Cell>& cells) {
    // Advances for cells off the screen too, because save() stored blanks for them; both calls
    // need the same rectangle to stay in step.
    std::size_t i = 0;
    for (int r = row; r < row + height; ++r)
        for (int c = col; c < col + width && i < cells.size(); ++c) put(r, c, cells[i++]);
}

void Screen::placeCursor(int row, int col) {
    if (inside(row, col)) {
        cursorRow_ = row;
        cursorCol_ = col;
    } else {
        cursorRow_ = cursorCol_ = 0;
    }
}

void Screen::refresh() {
    if (refusal_.empty()) {
        backend_->present(Frame{cells_, lines_, kScreenCols, cursorRow_, cursorCol_});
        return;
    }
    constexpr std::uint8_t kRefusalAttr = 0x4F;  // white on red
    std::vector<Cell> shown = cells_;
    std::string line = " " + refusal_;
    line.resize(kScreenCols, ' ');
    const auto bottom = static_cast<std::size_t>(lines_ - 1) * kScreenCols;
    for (std::size_t c = 0; c < line.size(); ++c)
        shown[bottom + c] = Cell{static_cast<unsigned char>(line[c]), kRefusalAttr};
    backend_->present(Frame{shown, lines_, kScreenCols, cursorRow_, cursorCol_});
}

void Screen::refuse(std::string_view reason) {
    alert();
    // Two less than the width: with the leading blank refresh() adds, the longest reason ends in
    // column 79.
    refusal_.assign(reason.substr(0, kScreenCols - 2));
    refresh();
}

void Screen::pressKey(KeyCode code) { pressEvent(KeyEvent{code, 0, 0}); }

void Screen::pressEvent(KeyEvent event) { pressed_.push_back(event); }

bool Screen::lookForKey() {
    if (auto event = backend_->poll(0)) {
        // Stamped when read, so a key taken much later still reports its earlier time, which the
        // list locator compares with its pause.
        typed_.push_back({*event, backend_->nowMs()});
        return true;
    }
    return false;
}

KeyEvent Screen::nextEvent() {
    KeyEvent event;
    if (!pressed_.empty()) {
        event = pressed_.front();
        pressed_.pop_front();
        lastKeyAtMs_ = backend_->nowMs();
    } else if (!typed_.empty()) {
        event = typed_.front().event;
        lastKeyAtMs_ = typed_.front().atMs;
        typed_.pop_front();
    } else {
        refresh();
        std::optional<KeyEvent> got;
        // The backend may answer with nothing even when told to wait without limit, so it is asked
        // again until an event comes.
        while (!(got = backend_->poll(-1))) {
        }
        event = *got;
        lastKeyAtMs_ = backend_->nowMs();
    }
    refusal_.clear();  // a refusal is shown until the next key
    lastKey_ = event.code;
    return event;
}

bool Screen::pause(int hundredths) {
    if (!typed_.empty()) {  // typed before the pause began: it ends the pause at once
        typed_.pop_front();
        return true;
    }
    refresh();
    // The backend waits the whole time unless an event comes; a terminal does not end the
    // wait for events it keeps to itself, such as a resize.
    return backend_->poll(std::max(0, hundredths) * 10).has_value();
}

Screen& screen() {
    static Screen theScreen;
    return theScreen;
}

}  // namespace zeb

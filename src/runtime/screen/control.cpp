/*
 * Maps positions within a window to screen positions and keeps drawing inside the window's area.
 * text() and repeat() go through put() cell by cell, so a string crossing an edge loses just the
 * cells outside.
 */
#include "runtime/screen/control.h"

namespace zeb {

void Canvas::put(int row, int col, Cell cell) {
    if (row < 1 || row > height_ || col < 1 || col > width_) return;
    // Both systems count from 1: with top_ 5, row 1 is screen row 5.
    screen_.put(top_ + row - 1, left_ + col - 1, cell);
}

void Canvas::text(int row, int col, std::string_view bytes, std::uint8_t attr) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        put(row, col + static_cast<int>(i), Cell{static_cast<unsigned char>(bytes[i]), attr});
}

void Canvas::repeat(int row, int col, unsigned char ch, int count, std::uint8_t attr) {
    for (int i = 0; i < count; ++i) put(row, col + i, Cell{ch, attr});
}

void Canvas::placeCursor(int row, int col) {
    if (row < 1 || row > height_ || col < 1 || col > width_) {
        // Hidden, since the cursor would otherwise stay at its previous place.
        screen_.hideCursor();
        return;
    }
    screen_.placeCursor(top_ + row - 1, left_ + col - 1);
}

KeyOutcome Control::click(const KeyEvent&, int, int) { return KeyOutcome::Used; }

}  // namespace zeb

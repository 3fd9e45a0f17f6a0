#pragma once
// A headless backend that also keeps the screen as it was presented each time the program
// waited for input, so that a test can look at a modal window while it waited.
#include <string>
#include <vector>

#include "runtime/screen/headless_backend.h"
#include "runtime/screen/screen.h"

namespace zeb::test {

class RecordingBackend : public HeadlessBackend {
public:
    struct Wait {
        std::vector<std::string> rows;  // 1-based through row(n)
        std::vector<std::vector<Cell>> cells;
        const std::string& row(int n) const { return rows[static_cast<std::size_t>(n - 1)]; }
        Cell cell(int row, int col) const {
            return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
        }
        // The first row holding `text` (0 when none) and the column it starts at.
        int rowOf(const std::string& text) const {
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
            return 0;
        }
        int colOf(int row, const std::string& text) const {
            const auto at = this->row(row).find(text);
            return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
        }
    };
    std::vector<Wait> waits;

    std::optional<KeyEvent> poll(int timeoutMs) override {
        if (timeoutMs < 0) {
            Wait w;
            for (int row = 1; row <= lines(); ++row) {
                w.rows.push_back(rowBytes(row));
                std::vector<Cell> line;
                for (int col = 1; col <= 80; ++col) line.push_back(cell(row, col));
                w.cells.push_back(std::move(line));
            }
            waits.push_back(std::move(w));
        }
        return HeadlessBackend::poll(timeoutMs);
    }
};

// Installs a recording backend on the program's screen (25 lines, cleared) and returns it.
inline RecordingBackend& useRecordingScreen() {
    auto backend = std::make_unique<RecordingBackend>();
    RecordingBackend& ref = *backend;
    Screen& s = screen();
    s.setBackend(std::move(backend));
    s.setLines(25);
    s.fill(1, 1, s.lines(), kScreenCols, Cell{});
    s.hideCursor();
    s.setLastKey(key::None);
    return ref;
}

}  // namespace zeb::test

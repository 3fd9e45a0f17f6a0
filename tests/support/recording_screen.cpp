/*
 * Takes snapshots of a headless screen and answers questions about them. present() keeps each
 * changed frame as one text, poll() keeps rows and cells at each wait without a limit, and both
 * leave the real work to the base class. The lookups turn positions counted from 1 into vector
 * indices.
 */
#include "support/recording_screen.h"

#include <memory>

#include "runtime/screen/screen.h"

namespace zeb::test {

const std::string& RecordingBackend::Wait::row(int n) const {
    // Static, because a reference to it is returned.
    static const std::string none;
    return n >= 1 && n <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(n - 1)] : none;
}

Cell RecordingBackend::Wait::cell(int row, int col) const {
    if (row < 1 || row > static_cast<int>(cells.size())) return {};
    const auto& line = cells[static_cast<std::size_t>(row - 1)];
    return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : Cell{};
}

std::string RecordingBackend::Wait::bytesAt(int row, int col, int width) const {
    const std::string& line = this->row(row);
    // substr throws when it starts beyond the end, so such a column is answered first. A width
    // that runs over is only cut: column 79 and width 5 on an 80-byte row give 2 bytes.
    if (col < 1 || col > static_cast<int>(line.size())) return {};
    return line.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

int RecordingBackend::Wait::rowOf(std::string_view text) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
    return 0;
}

int RecordingBackend::Wait::colOf(int row, std::string_view text) const {
    const auto at = this->row(row).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// The reference holds until the next recorded wait, which may move the vector's elements.
const RecordingBackend::Wait& RecordingBackend::lastWait() const {
    static const Wait none;
    return waits_.empty() ? none : waits_.back();
}

std::string RecordingBackend::allScreens() const {
    std::string all;
    for (const Wait& wait : waits_)
        for (const std::string& row : wait.rows) all += row + '\n';
    return all;
}

bool RecordingBackend::showed(std::string_view text) const {
    for (const std::string& frame : frames_)
        if (frame.find(text) != std::string::npos) return true;
    return false;
}

void RecordingBackend::present(const Frame& frame) {
    // The base must take the frame first, since rowBytes() is read back from it below.
    HeadlessBackend::present(frame);
    std::string text;
    for (int row = 1; row <= lines(); ++row) text += rowBytes(row) + '\n';
    // Only the latest frame is compared: A, A, B, A is kept as A, B, A.
    if (frames_.empty() || frames_.back() != text) frames_.push_back(std::move(text));
}

std::optional<KeyEvent> RecordingBackend::poll(int timeoutMs) {
    // A negative timeout is a wait without limit; timed polls leave no snapshot.
    if (timeoutMs < 0) {
        Wait wait;
        for (int row = 1; row <= lines(); ++row) {
            wait.rows.push_back(rowBytes(row));
            std::vector<Cell> line;
            for (int col = 1; col <= kScreenCols; ++col) line.push_back(cell(row, col));
            wait.cells.push_back(std::move(line));
        }
        waits_.push_back(std::move(wait));
    }
    return HeadlessBackend::poll(timeoutMs);
}

RecordingBackend& useRecordingScreen(int deviceLines, int deviceCols) {
    useHeadlessScreen(deviceLines, deviceCols);  // a cleared screen model
    auto backend = std::make_unique<RecordingBackend>(deviceLines, deviceCols);
    // Taken before the move empties the pointer; the object itself stays where it is.
    RecordingBackend& ref = *backend;
    screen().setBackend(std::move(backend));
    return ref;
}

}  // namespace zeb::test

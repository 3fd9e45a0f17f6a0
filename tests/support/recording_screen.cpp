#include "support/recording_screen.h"

#include <memory>

#include "runtime/screen/screen.h"

namespace zeb::test {

std::optional<KeyEvent> RecordingBackend::poll(int timeoutMs) {
    Rows rows;
    lastCells_.clear();
    for (int row = 1; row <= lines(); ++row) {
        rows.push_back(rowBytes(row));
        for (int col = 1; col <= kScreenCols; ++col) lastCells_.push_back(cell(row, col));
    }
    screens_.push_back(std::move(rows));
    return HeadlessBackend::poll(timeoutMs);
}

std::string RecordingBackend::bytesAtLastWait(int row, int col, int width) const {
    if (screens_.empty() || row < 1 || row > static_cast<int>(screens_.back().size())) return {};
    return screens_.back()[row - 1].substr(col - 1, width);
}

int RecordingBackend::attrAtLastWait(int row, int col) const {
    const std::size_t at = static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1);
    return at < lastCells_.size() ? lastCells_[at].attr : -1;
}

std::string RecordingBackend::allScreens() const {
    std::string all;
    for (const auto& rows : screens_)
        for (const auto& row : rows) all += row + "\n";
    return all;
}

RecordingBackend& useRecordingScreen(int deviceLines, int deviceCols) {
    useHeadlessScreen(deviceLines, deviceCols);  // a cleared screen model
    auto backend = std::make_unique<RecordingBackend>(deviceLines, deviceCols);
    RecordingBackend& ref = *backend;
    screen().setBackend(std::move(backend));
    return ref;
}

}  // namespace zeb::test

#pragma once
// What every report test does: answer the destination dialog, let the report run, read what it
// wrote and compare it with a golden file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "reports/progress_window.h"
#include "support/recording_screen.h"

namespace zeb::test {

// The keys that answer the destination dialog: a file name, or the screen.
inline void chooseFile(RecordingBackend& ui, std::string_view name) { ui.press('F').type(name).press(key::Enter); }
inline void chooseScreen(RecordingBackend& ui) { ui.press('S').press(key::alt('o')); }
// A report looks for keys whenever its progress window redraws; on this clock, which moves
// 50 ms at every look, that is after every record, so a script's keys are taken at a known
// record whatever the speed of the machine. Installed for the life of a test fixture.
class ProgressClockTickingEveryRecord {
public:
    ProgressClockTickingEveryRecord() {
        ProgressWindow::useClock([this] { return at_ += std::chrono::milliseconds(50); });
    }
    ~ProgressClockTickingEveryRecord() { ProgressWindow::useClock({}); }
    ProgressClockTickingEveryRecord(const ProgressClockTickingEveryRecord&) = delete;
    ProgressClockTickingEveryRecord& operator=(const ProgressClockTickingEveryRecord&) = delete;

private:
    std::chrono::steady_clock::time_point at_ = std::chrono::steady_clock::now();
};

// Lets a report's looks for Esc after each record find nothing.
inline void letRun(RecordingBackend& ui, int records) {
    for (int i = 0; i < records; ++i) ui.idle();
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
}

// Compares a report with tests/<folder>/golden/<name>; what it printed instead is kept beside
// the temporary files for a look.
inline void expectGolden(const std::string& actual, const std::string& folder, const std::string& name) {
    const std::filesystem::path source{ZEB_SOURCE_DIR};
    const std::string expected = readFile(source / "tests" / folder / "golden" / name);
    if (actual != expected) {
        const std::filesystem::path keep = std::filesystem::temp_directory_path() / ("actual_" + name);
        std::ofstream(keep, std::ios::binary) << actual;
        ADD_FAILURE() << "report differs from " << folder << "/golden/" << name << "; what it printed is in " << keep;
    }
}

}  // namespace zeb::test

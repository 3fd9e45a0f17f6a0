#pragma once
// The viewer behind ViewTextFile, for one file.
//
// The file is read line by line once, keeping only where its lines lie (runtime/textfile/
// line_index.h); the lines in view or being printed are read again from the file, which stays
// open, read-only, until the viewer leaves. The first screenful is shown as soon as it has been
// read, and keys typed meanwhile are handled between lines while the rest loads (Esc ends the
// loading after the line being read; what was read can be viewed and printed).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "reports/text_lines_source.h"
#include "runtime/reports/report.h"
#include "runtime/screen/window.h"
#include "runtime/textfile/line_index.h"
#include "runtime/textfile/text_file.h"

class TextViewer {
public:
    static constexpr std::uint64_t kLargeFileBytes = 153600;  // more than this gives a warning
    static constexpr std::size_t kMaxLineLength = 150;        // characters; a longer line is no text

    // `memoryLimit` caps the memory of the line index, as a station with little memory would.
    explicit TextViewer(std::string fileName, std::size_t memoryLimit = zeb::LineIndex::kUnlimited);
    TextViewer(const TextViewer&) = delete;
    TextViewer& operator=(const TextViewer&) = delete;

    void run();

private:
    enum Control { List = 1, PortChoice, Status, Mode, Print, Exit };

    void openWindow();
    bool load();  // false when the file turned out not to be viewable
    void handleKeysWhileBusy();
    void setStatusLine(std::string_view text);
    void showStatusLine(bool now);
    void switchMode();
    void terminalResized();
    void print();
    void portChosen();
    void showPortChoice(bool on);
    void printToPort();
    // Prints one line of the file; a form feed in it ends the page there.
    bool printLine(zeb::Report& report, std::string_view line);
    void blankPort();

    std::string fileName_;
    zeb::TextFile file_;
    zeb::LineIndex lines_;
    TextLinesSource source_;
    char status_[80];
    char port_[4];
    char entry_[zeb::TextFile::kMaxLineChars];
    std::string_view printing_;  // the line being printed, as the file has it
    std::unique_ptr<zeb::Window> window_;
    std::chrono::steady_clock::time_point statusShown_{};
};

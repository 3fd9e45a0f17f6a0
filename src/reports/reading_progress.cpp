/*
 * Builds the status text from a running count: the first call shows one bullet, the 49th shows 49,
 * and the next starts over.
 */
#include "reports/reading_progress.h"

namespace {
constexpr int kMostMarks = 50;
constexpr char kMark = 7;  // a bullet on the PC screen
}  // namespace

std::string ReadingProgress::nextMark() {
    ++marks_;
    if (marks_ >= kMostMarks) {
        marks_ = 1;
        return std::string{"Reading File:"};
    }
    return " Reading File: " + std::string(static_cast<std::size_t>(marks_), kMark);
}

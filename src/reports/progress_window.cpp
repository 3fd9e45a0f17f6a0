/*
 * Displays a running report's page and line counters in a small window. The object holds
 * references to the caller's counters, which must outlive it, and copies them into two doubles
 * that the window's fields point at. Call open first, show as the report prints, and close at the
 * end.
 */
#include "reports/progress_window.h"

namespace {

constexpr std::uint8_t kFrameTop = 0x70;
constexpr std::uint8_t kFrame = 0x71;
constexpr auto kRedrawInterval = std::chrono::milliseconds(40);

// Points at the double itself, so the value must stay at the same address for as long as the
// window uses the field.
zeb::FieldRef realRef(double& value) {
    return {reinterpret_cast<std::byte*>(&value), zeb::FieldType::Real, sizeof value};
}

ProgressWindow::Clock& redrawClock() {
    static ProgressWindow::Clock c;
    return c;
}

std::chrono::steady_clock::time_point now() {
    return redrawClock() ? redrawClock()() : std::chrono::steady_clock::now();
}

}  // namespace

void ProgressWindow::useClock(Clock c) { redrawClock() = std::move(c); }

ProgressWindow::ProgressWindow(const std::int16_t& pageCounter, const std::uint8_t& lineCounter)
    : pageCounter_(pageCounter), lineCounter_(lineCounter), window_(6, 22) {
    window_.blockFrame(zeb::Window::FrameTop::UpperHalfBlocks, kFrameTop, kFrame);
    window_.text(2, 4, "Generating Report");
    window_.text(4, 5, "Page:");
    window_.displayOnly(4, 10, "@n6", realRef(pageShown_));
    window_.text(5, 5, "Line:");
    window_.displayOnly(5, 13, "@n3", realRef(lineShown_));
}

void ProgressWindow::open() {
    pageShown_ = pageCounter_;
    lineShown_ = lineCounter_;
    window_.open();
    lastRedraw_ = {};  // the first record is shown at once
}

bool ProgressWindow::show() {
    const auto at = now();
    // After a redraw at 0 ms, a call at 39 ms returns false and leaves lastRedraw_ alone; one at
    // 40 ms redraws.
    if (at - lastRedraw_ < kRedrawInterval) return false;
    lastRedraw_ = at;
    pageShown_ = pageCounter_;
    lineShown_ = lineCounter_;
    window_.display();
    return true;
}

void ProgressWindow::close() { window_.close(); }

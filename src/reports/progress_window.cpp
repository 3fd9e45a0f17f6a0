#include "reports/progress_window.h"

namespace {

constexpr std::uint8_t kFrameTop = 0x70;
constexpr std::uint8_t kFrame = 0x71;
constexpr auto kRedrawInterval = std::chrono::milliseconds(40);

zeb::FieldRef realRef(double& value) {
    return {reinterpret_cast<std::byte*>(&value), zeb::FieldType::Real, sizeof value};
}

}  // namespace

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

void ProgressWindow::show() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRedraw_ < kRedrawInterval) return;
    lastRedraw_ = now;
    pageShown_ = pageCounter_;
    lineShown_ = lineCounter_;
    window_.display();
}

void ProgressWindow::close() { window_.close(); }

#pragma once
// The "Generating Report" window: the page and line counters of a running report.
#include <chrono>
#include <cstdint>
#include <functional>

#include "runtime/screen/window.h"

class ProgressWindow {
public:
    ProgressWindow(const std::int16_t& pageCounter, const std::uint8_t& lineCounter);

    void open();
    // Shows the counters as they are now. Redrawing the terminal for every record would cost a
    // fast report more than its printing, so the counters are redrawn at most 25 times a
    // second; what the user sees is never older than that. True when it redrew: the report
    // looks for keys typed meanwhile on the same clock.
    bool show();

    // The clock the redraws follow; an empty function restores the steady clock (for tests).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static void useClock(Clock clock);
    void close();

private:
    const std::int16_t& pageCounter_;
    const std::uint8_t& lineCounter_;
    double pageShown_ = 0;
    double lineShown_ = 0;
    std::chrono::steady_clock::time_point lastRedraw_{};
    zeb::Window window_;
};

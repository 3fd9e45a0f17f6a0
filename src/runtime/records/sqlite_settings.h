#pragma once
// The timing of the SQLite driver: how long a write outside a transaction waits for other
// stations, and how long rows read ahead stay good. The clock is a setting so that tests can
// move time on without waiting.
#include <chrono>
#include <functional>

namespace zeb {

// The monotonic clock at its coarse resolution (a few milliseconds), cheap enough to read for
// every record of a sequence.
std::chrono::steady_clock::time_point coarseNow();

struct SqliteSettings {
    std::chrono::milliseconds writeWait{5000};
    // Rows read ahead are used only this soon after they were read, so that a sequence resumed
    // after a pause shows what other stations have written meanwhile.
    std::chrono::milliseconds batchFreshness{200};
    std::function<std::chrono::steady_clock::time_point()> clock = coarseNow;
};

}  // namespace zeb

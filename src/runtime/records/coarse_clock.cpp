#include "runtime/records/coarse_clock.h"

#include <time.h>

namespace zeb {

std::chrono::steady_clock::time_point coarseNow() {
    // steady_clock is CLOCK_MONOTONIC on Linux; its coarse reading has the same origin.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

}  // namespace zeb

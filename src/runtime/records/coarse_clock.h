#pragma once
// The monotonic clock at its coarse resolution (a few milliseconds), cheap enough to read for
// every record of a sequence.
#include <chrono>

namespace zeb {

std::chrono::steady_clock::time_point coarseNow();

}  // namespace zeb

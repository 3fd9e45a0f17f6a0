#pragma once
// The timing of the SQLite driver: how long a write outside a transaction waits for other
// stations, and how long rows read ahead stay good. The clock is a setting so that tests can
// move time on without waiting, and so is the look at the directory's file system.
#include <chrono>
#include <functional>

#include "runtime/records/coarse_clock.h"
#include "runtime/records/network_drive.h"
#include "runtime/records/read_ahead.h"

namespace zeb {

struct SqliteSettings {
    std::chrono::milliseconds writeWait{5000};
    // Rows read ahead are used only this soon after they were read, so that a sequence resumed
    // after a pause shows what other stations have written meanwhile.
    std::chrono::milliseconds batchFreshness{200};
    // Rows a sequence reads ahead: one to start (a look at one record reads no more), then 16
    // times as many, up to 1024 (0.6 MB of the largest record).
    ReadAhead readAhead{1, 16, 1024};
    std::function<std::chrono::steady_clock::time_point()> clock = coarseNow;
    // Tells the file system of the data directory; tests pretend a network drive through it.
    FileSystemProbe fileSystem = fileSystemTypeOf;
};

}  // namespace zeb

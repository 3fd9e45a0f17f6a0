#pragma once
// The settings of the PostgreSQL driver: the schema that holds the five tables, how long a
// write outside a transaction waits for other stations, and the paging of ordered reads. The
// clock is a setting so that tests can move time on without waiting.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "runtime/records/coarse_clock.h"
#include "runtime/records/read_ahead.h"

namespace zeb {

struct PostgresSettings {
    std::string schema = "zebdict";
    std::chrono::milliseconds writeWait{5000};
    // How long the operation after a lost connection keeps trying to connect again (a restart,
    // a standby being promoted) before it reports the server unreachable. Once that wait has run
    // out, later operations try once each until a connection is had again.
    std::chrono::milliseconds reconnectWait{10000};
    // Rows of a page are used only this soon after they were read, so that a sequence resumed
    // after a pause shows what other stations have written meanwhile.
    std::chrono::milliseconds batchFreshness{200};
    // Rows of a key-ordered page: 16 to start, then 4 times as many while the sequence runs on,
    // up to 256.
    ReadAhead readAhead{16, 4, 256};
    std::function<std::chrono::steady_clock::time_point()> clock = coarseNow;
};

}  // namespace zeb

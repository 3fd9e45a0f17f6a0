#pragma once
// One soak station: a process that runs the project form and the structure work list on its
// own records under random edits (headless screen scripts), and reports each step to the
// coordinator on a pipe, one line each:
//   S <form>     a session starts (an add reserves its project's key as the form comes up)
//   B <form>     the form is up (and holds what it holds)
//   I <state>    what the station's records become when the session ends (sent just before
//                Commit, or before Cancel with the state unchanged)
// After B and I the station waits for the coordinator's 'g' on the control pipe, so that a kill
// decided on a report falls in that session; 's' on the same pipe asks it to stop.
//   A <state>    the commit returned (acknowledged), and the records as they read back
//   C <state>    the session was cancelled, and the records as they read back
//   L <state>    with faults: the connection was lost under the session and the form could only
//                be cancelled, and the records as they read back
//   E <what>     the station met a fault: the script ran out or was left over, or its records
//                cannot be read back
//   D            every round is done
#include <cstdint>
#include <filesystem>
#include <string>

namespace zeb::soak {

struct StationRun {
    std::filesystem::path dir;
    int station = 0;
    int incarnation = 0;  // how many of this station's processes were killed before this one
    long rounds = 0;      // form sessions left
    std::uint64_t seed = 0;
    int reportFd = -1;
    int controlFd = -1;  // the coordinator's 'g' (go on) and 's' (stop after this session)
    // With faults: the connection string of the station's own way to the server (a proxy the
    // coordinator cuts), and the station goes on after a lost connection as a user would.
    std::string server;
};

// Runs the station's sessions; the process's exit status (0 when all went as intended).
int runStation(const StationRun& run);

}  // namespace zeb::soak

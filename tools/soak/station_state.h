#pragma once
// What one soak station owns in the dictionary files, read back past the record-file services:
// its home project's name, the projects it added, and the structures of its home project. The
// station and the coordinator read it the same way, so both agree on what "written" means.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/station.h"

namespace zeb::soak {

struct StationState {
    std::string home;                  // the home project's name
    std::set<std::string> extras;      // the names of the projects the station added
    std::set<std::string> structures;  // the structures of the home project
    friend bool operator==(const StationState&, const StationState&) = default;
};

double homeNumber(int station);
std::string homeName(int station);   // the name the home project is seeded with
std::string extraPrefix(int station);  // every project the station adds is named with it

// Reads station `station`'s records from the files in `dir`. A record that is not wholly as the
// forms write it (a field the soak never types is not empty) is added to `oddities`.
StationState readStationState(const std::filesystem::path& dir, int station, std::vector<std::string>& oddities);

// The projects without a name: keys a killed add reserved.
int blankProjects(const std::filesystem::path& dir);

// One line of text and back, for the station's reports to the coordinator.
std::string encode(const StationState& s);
StationState decode(const std::string& line);
std::string describe(const StationState& s);

}  // namespace zeb::soak

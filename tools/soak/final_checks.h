#pragma once
// The checks of the dictionary files once every station has stopped: each file sound, and no
// hold left behind by a killed station.
#include <filesystem>
#include <string>
#include <vector>

namespace zeb::soak {

struct FileChecks {
    int files = 0;    // files whose integrity was checked
    int records = 0;  // records a fresh station held
    std::vector<std::string> violations;
};

// PRAGMA integrity_check on each of the five files, then a fresh station holds every record of
// each (without waiting) and lets it go.
FileChecks checkFiles(const std::filesystem::path& dir);

}  // namespace zeb::soak

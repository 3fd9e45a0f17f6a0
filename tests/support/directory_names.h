#pragma once
// The names in a directory, sorted: what a test compares to tell that nothing was made in it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zeb::test {

inline std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zeb::test

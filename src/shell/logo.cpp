#include "shell/logo.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "runtime/picture/half_blocks.h"
#include "runtime/picture/pcx.h"

namespace {

constexpr const char* kLogoName = "Logo.pcx";

// Where the picture may be: the current directory first, so that a site can put its own logo
// beside its data, then the program's own data directory.
std::vector<std::filesystem::path> logoCandidates() {
    std::vector<std::filesystem::path> candidates{kLogoName};
    std::error_code error;
    const auto binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(binary.parent_path() / kLogoName);
        candidates.push_back(binary.parent_path().parent_path() / "share" / "zebdict" / kLogoName);
    }
    return candidates;
}

}  // namespace

std::vector<zeb::Cell> logoCells(int rows, int cols) {
    zeb::Image image;
    // The first picture found is the one shown; a damaged one leaves the screen empty.
    for (const auto& path : logoCandidates()) {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            // Decoded straight to the grid it is drawn on, whatever size the file claims.
            zeb::readPcx(path, image, {std::max(cols, 1), std::max(2 * rows, 1)});
            break;
        }
    }
    return zeb::renderHalfBlocks(image, rows, cols);
}

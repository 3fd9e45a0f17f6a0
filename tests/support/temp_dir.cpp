/*
 * Makes a uniquely named directory that goes with its object, and switches the current directory
 * for a scope.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace zeb::test {

void (*TempDir::whenRemoved)(const std::filesystem::path&) = nullptr;

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zebdict-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in this buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    if (whenRemoved) whenRemoved(path_);
    // The error_code form keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace zeb::test

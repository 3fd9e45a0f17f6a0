#pragma once
// Temporary report files for reports shown on the screen: "RPT" + five digits + ".$$$", the
// lowest free number from RPT00001.$$$ on. The name is chosen and the file created in one
// step (exclusive create, never following a symbolic link), so two stations sharing the
// directory never get the same file and a link planted under a candidate name is passed over.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/status.h"
#include "runtime/system/unique_fd.h"

namespace zeb {

struct TempReportFile {
    std::string path;  // as the viewer and the deletion use it
    UniqueFd fd;       // the created file, open for writing
};

// Creates the file in `directory` (the path is the directory, a "/" unless it already ends
// with one, and the name) or, when `directory` is empty, in the current directory under its
// bare name. nullopt with a status and a clear text when the directory is missing
// (PathNotFound), not writable (AccessDenied), or holds no free name (IoError).
std::optional<TempReportFile> createTempReportFile(std::string_view directory);

}  // namespace zeb

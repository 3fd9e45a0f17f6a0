#pragma once
// Where a command's result goes: standard output, or files the user named. A named file is
// never left half written: the text goes to a new file beside it, which is renamed over the
// name only when it is whole, so a reader sees the old file or the new one.
#include <filesystem>
#include <string>
#include <vector>

namespace zeb::commands {

struct OutputFile {
    std::filesystem::path path;
    std::string text;
};

// Writes every file through its own temporary file and renames them into place once all are
// written; on failure nothing is renamed, the temporary files are removed and `error` says why.
bool writeOutputFiles(const std::vector<OutputFile>& files, std::string& error);

// Writes all of `text` to `fd`, going on after a short write or an interrupted one; false (errno
// set) when it could not.
bool writeWhole(int fd, const std::string& text);

// Writes `text` to standard output; false, with the reason, when it could not be written
// whole (a closed pipe, a full disk).
bool writeStandardOutput(const std::string& text, std::string& error);

}  // namespace zeb::commands

#pragma once
// A site is written whole or not at all: every page goes into a new folder beside the one the
// user named, which then takes that folder's place in one step (the old site, if any, is
// removed afterwards). A reader sees the old site or the new one, never a mix, and a failure
// leaves the old one as it was.
#include <filesystem>
#include <string>
#include <vector>

#include "commands/export_output.h"

namespace zeb::commands::site {

// The file that marks a folder as a site of this program, so that writing a site again replaces
// it, while a folder holding anything else is refused.
inline constexpr const char* kSiteMarker = ".zebdict-site";

// Writes `files` (paths relative to `dir`) as the folder `dir`. `dir` may be missing, empty, or
// a site written before; anything else (a file, a link, a folder of other things) is refused.
// false, with the reason in `error`, when the site could not be written.
bool writeSiteDirectory(const std::filesystem::path& dir, const std::vector<OutputFile>& files, std::string& error);

}  // namespace zeb::commands::site

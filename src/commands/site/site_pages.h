#pragma once
// The documentation site as files: an index of the projects, a page per project (its
// structures, the library types it uses, its diagram), a page per structure (its elements in
// column order, keys, relationships in and out, the diagram of its neighbourhood), the library,
// and with --against a page of what the live database does differently. Same content, same
// bytes: nothing depends on the time or the machine.
#include <cstddef>
#include <string>
#include <vector>

#include "commands/export_output.h"
#include "commands/site/site_content.h"

namespace zeb::commands::site {

// A project diagram of more structures than this is drawn in parts (split by neighbourhoods).
inline constexpr std::size_t kMaxDiagramBoxes = 250;

struct SiteOptions {
    bool diagrams = true;
    std::size_t maxDiagramBoxes = kMaxDiagramBoxes;
};

// The site's files, with paths relative to its top folder. false, with the reason, when a
// diagram cannot be drawn.
bool sitePages(const SiteContent& content, const SiteOptions& options, std::vector<OutputFile>& files,
               std::string& error);

}  // namespace zeb::commands::site

#pragma once
// What the site's page writers share: the project being written with its page names and
// relationships worked out once, and the diagram figures.
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "commands/diagram.h"
#include "commands/site/site_content.h"
#include "commands/site/site_pages.h"

namespace zeb::commands::site {

// One project as its pages need it.
struct ProjectPages {
    const SiteProject& project;
    std::string folder;                      // "p7"
    std::vector<std::string> pageNames;      // per structure, in the dictionary's order
    std::unordered_map<std::string, std::string> pageByStructure;
    Diagram diagram;                         // the whole project, boxes linked to their pages
    std::map<std::string, std::vector<const SchemaDifference*>> driftByTable;
    std::vector<const SchemaDifference*> driftElsewhere;  // tables the design does not have

    ProjectPages(const SiteProject& p);
    std::string pageOf(const std::string& structure) const;  // "" for a name that is no structure
};

// A drawing of `diagram` as an inline SVG figure with a caption and a text alternative. false,
// with the reason, when Graphviz cannot draw it.
bool diagramFigure(const Diagram& diagram, const std::string& id, const std::string& caption, std::string& html,
                   std::string& error);

std::string projectTitle(const SiteProject& project);  // "7 Order management"

bool projectPage(const ProjectPages& pages, const SiteOptions& options, const std::vector<model::DictionaryLibraryEntry>& library,
                 std::string& html, std::string& error);
std::string driftPage(const ProjectPages& pages, const std::string& against);
bool structurePage(const ProjectPages& pages, std::size_t structure, const SiteOptions& options, std::string& html,
                   std::string& error);

// The library entries whose type the element carries (data type, format and length as the
// library form copies them), or whose name the element's column uses as its type.
bool usesLibraryEntry(const model::DictionaryElement& element, const std::string& columnTypeName,
                      const model::DictionaryLibraryEntry& entry);

}  // namespace zeb::commands::site

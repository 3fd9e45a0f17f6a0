#pragma once
// The drawing formats of `zebdict export`: the project's entity-relationship diagram as DOT
// text, or laid out by Graphviz as SVG or PNG; with a structure named, only its neighbourhood.
// A project too large for one readable drawing is drawn in parts, one file each.
#include <cstddef>
#include <string>
#include <vector>

#include "commands/export_output.h"
#include "model/project_dictionary.h"
#include "model/schema.h"

namespace zeb::commands {

struct DrawingRequest {
    std::string format;      // "dot", "svg" or "png"
    std::string structure;   // "" for the whole project
    int depth = 1;           // with a structure: how many relationships away to draw
    std::string output;      // the file named by --output ("" for standard output)
    std::size_t maxBoxes = 250;
};

struct Drawing {
    std::vector<OutputFile> files;  // one, or one per part ("FILE-1.svg", ...)
    std::string notice;             // for the user when the diagram was split
};

// false, with the reason in `error` (status 1 for a structure that does not exist, else 2).
bool drawProject(const model::ProjectDictionary& dictionary, const model::Schema& design, const DrawingRequest& request,
                 Drawing& out, std::string& error, int& status);

}  // namespace zeb::commands

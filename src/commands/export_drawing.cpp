/*
 * Turns a project's dictionary and schema design into one or more drawings held in memory. The
 * whole diagram is built first, narrowed to one structure's neighbourhood on request, then split
 * so that each part stays within the box limit. Each part becomes DOT text, which is either the
 * result itself or the input of the graph renderer. Nothing is written to disk here: the caller
 * gets paths and texts.
 */
#include "commands/export_drawing.h"

#include "commands/diagram.h"
#include "commands/diagram_dot.h"
#include "commands/project_dictionary_load.h"
#include "runtime/graph/graph_render.h"

namespace zeb::commands {
namespace {

// "er.svg" as its part 2: "er-2.svg"; without --output no part has a name.
std::filesystem::path partPath(const std::string& output, std::size_t part) {
    const std::filesystem::path path(output);
    return path.parent_path() / (path.stem().string() + "-" + std::to_string(part) + path.extension().string());
}

// DOT text is the common source of the formats, so "dot" returns before any rendering and cannot
// fail here. A format other than "dot" and "svg" is drawn as PNG.
bool drawOne(const Diagram& diagram, const std::string& title, const std::string& format, std::string& out,
             std::string& error) {
    const std::string dot = diagramDot(diagram, title);
    if (format == "dot") {
        out = dot;
        return true;
    }
    return renderGraph(dot, format == "svg" ? GraphFormat::Svg : GraphFormat::Png, out, error);
}

}  // namespace

bool drawProject(const model::ProjectDictionary& dictionary, const model::Schema& design, const DrawingRequest& request,
                 Drawing& out, std::string& error, int& status) {
    // Failure is assumed from the start: an early return leaves 2 unless it sets its own status,
    // and 0 is set only after the last part is drawn.
    status = 2;
    const Diagram whole = projectDiagram(dictionary, design);
    Diagram chosen = whole;
    std::string title = "Project " + formatNumber(dictionary.number) + (dictionary.name.empty() ? "" : " " + dictionary.name);
    if (!request.structure.empty()) {
        const std::size_t centre = findBox(whole, request.structure);
        // An index equal to the number of boxes means that the name was not found.
        if (centre == whole.boxes.size()) {
            error = "project " + formatNumber(dictionary.number) + " has no structure \"" + request.structure + "\"";
            status = 1;
            return false;
        }
        chosen = neighbourhood(whole, centre, request.depth);
        title += ": " + request.structure + " and its neighbours";
    }
    const std::vector<Diagram> parts = splitDiagram(chosen, request.maxBoxes);
    if (parts.size() > 1) {
        // Parts need distinct file names, which are derived from the output name. This is checked
        // before the first part is rendered.
        if (request.output.empty()) {
            error = "the diagram has " + std::to_string(chosen.boxes.size()) + " structures and is drawn in " +
                    std::to_string(parts.size()) + " parts of at most " + std::to_string(request.maxBoxes) +
                    ": name a file with --output, or draw one structure's neighbourhood with --structure";
            return false;
        }
        out.notice = "the diagram has " + std::to_string(chosen.boxes.size()) + " structures: drawn in " +
                     std::to_string(parts.size()) + " parts of at most " + std::to_string(request.maxBoxes) +
                     " related structures each, " + partPath(request.output, 1).string() + " to " +
                     partPath(request.output, parts.size()).string();
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string partTitle =
            parts.size() == 1 ? title : title + " (part " + std::to_string(i + 1) + " of " + std::to_string(parts.size()) + ")";
        // A single drawing keeps the output name as given, even when empty. With three parts and
        // "er.svg", i = 0 gives "er-1.svg" and i = 2 gives "er-3.svg".
        OutputFile file{parts.size() == 1 ? std::filesystem::path(request.output) : partPath(request.output, i + 1), {}};
        if (!drawOne(parts[i], partTitle, request.format, file.text, error)) return false;
        out.files.push_back(std::move(file));
    }
    status = 0;
    return true;
}

}  // namespace zeb::commands

#pragma once
// A diagram in the DOT language of Graphviz: each box a table-shaped label (name, category, then
// one row per element with its marks and type), each relationship an edge with crow's-foot ends.
// Every name is escaped, so names with quotes, angle brackets, ampersands or letters beyond
// ASCII draw as they are and can never change the graph.
#include <string>

#include "commands/diagram.h"

namespace zeb::commands {

// `title` labels the whole drawing (the project, or a part of it).
std::string diagramDot(const Diagram& diagram, const std::string& title);

// The marks of a column as the boxes show them: "PK", "FK", "UK", joined by blanks.
std::string columnMarks(const DiagramColumn& column);

// The words for the crow's-foot end, for text alternatives: "exactly one", "zero or many", ...
const char* cardinalityText(EndCardinality end);

}  // namespace zeb::commands

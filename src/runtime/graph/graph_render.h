#pragma once
// Lays out a graph written in the DOT language and draws it as SVG or PNG, through Graphviz's
// own library (libgvc) in this process: no `dot` program is run. Graphviz keeps its warnings
// and errors to itself here; a graph it cannot read or lay out comes back as a failure with
// Graphviz's words in `error`.
#include <string>
#include <string_view>

namespace zeb {

enum class GraphFormat { Svg, Png };

// false, with the reason in `error`, when the text is not a graph Graphviz reads or it cannot
// be laid out or drawn. `out` receives the drawing's bytes. Layouts run one at a time (Graphviz
// keeps global state); the library's context is made on the first call and kept.
bool renderGraph(std::string_view dot, GraphFormat format, std::string& out, std::string& error);

}  // namespace zeb

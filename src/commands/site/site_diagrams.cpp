/*
 * Turns a diagram into an HTML figure: diagramDot writes it as DOT text, renderGraph has it drawn
 * as SVG, and the drawing is trimmed and appended to the caller's page text. A failed drawing
 * returns false before html is touched, so the page text stays as it was.
 */
#include "commands/diagram_dot.h"
#include "commands/site/site_html.h"
#include "commands/site/site_page_parts.h"
#include "runtime/graph/graph_render.h"

namespace zeb::commands::site {
namespace {

// Graphviz's SVG as a part of a page: without its XML prolog, document type and comments.
std::string inlineSvg(const std::string& svg) {
    std::string out;
    const std::size_t start = svg.find("<svg");
    std::size_t at = start == std::string::npos ? svg.size() : start;
    while (at < svg.size()) {
        const std::size_t comment = svg.find("<!--", at);
        if (comment == std::string::npos) {
            out.append(svg, at, std::string::npos);
            break;
        }
        out.append(svg, at, comment - at);
        // The search for the end starts 4 characters on, behind the dashes of the opening itself.
        // With an opening at 5 and an end at 10, copying resumes at 13. An unclosed comment drops
        // the rest.
        const std::size_t end = svg.find("-->", comment + 4);
        at = end == std::string::npos ? svg.size() : end + 3;
    }
    return out;
}

}  // namespace

bool diagramFigure(const Diagram& diagram, const std::string& id, const std::string& caption, std::string& html,
                   std::string& error) {
    std::string dot = diagramDot(diagram, caption);
    // The graph's id keeps the ids of several drawings on one page apart.
    dot.insert(dot.find('{') + 1, "\n  id=\"" + id + "\";");
    std::string svg;
    if (!renderGraph(dot, GraphFormat::Svg, svg, error)) return false;
    std::size_t boxes = 0;
    // Boxes flagged as elsewhere are not counted: three flags with one set give "2 structures".
    for (const bool elsewhere : diagram.elsewhere) boxes += elsewhere ? 0 : 1;
    const std::string words = std::to_string(boxes) + (boxes == 1 ? " structure" : " structures") + " and " +
                              std::to_string(diagram.edges.size()) +
                              (diagram.edges.size() == 1 ? " relationship" : " relationships");
    html += "<figure class=\"diagram\" id=\"" + htmlText(id) + "\" aria-label=\"" + htmlText(caption + ": " + words) +
            "\">\n" + inlineSvg(svg) + "<figcaption>" + htmlText(caption) + ": " + htmlText(words) +
            ". The tables on this page list the same structures and relationships as text.</figcaption>\n</figure>\n";
    return true;
}

}  // namespace zeb::commands::site

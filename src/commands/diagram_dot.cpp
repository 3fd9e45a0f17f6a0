#include "commands/diagram_dot.h"

#include <string_view>

namespace zeb::commands {
namespace {

// Text inside an HTML-like label: the five markup characters as entities, line breaks and
// other control characters as blanks (Graphviz refuses them).
std::string labelText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
        }
    }
    return out;
}

// A double-quoted DOT string. Backslashes are doubled: Graphviz would read "\N", "\G" and the
// like in tooltips and links as the node's or graph's name.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    }
    out += '"';
    return out;
}

const char* arrowOf(EndCardinality end) {
    switch (end) {
        case EndCardinality::ExactlyOne: return "teetee";
        case EndCardinality::ZeroOrOne: return "teeodot";
        case EndCardinality::ZeroOrMany: return "crowodot";
        case EndCardinality::OneOrMany: return "crowtee";
    }
    return "none";
}

std::string nodeId(std::size_t index) { return "s" + std::to_string(index + 1); }

std::string boxLabel(const DiagramBox& box) {
    const char* header = box.drift.empty() ? "#dde6f0" : "#f6dcc8";
    std::string label = "<<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"3\">";
    label += "<TR><TD COLSPAN=\"3\" BGCOLOR=\"" + std::string(header) + "\"><B>" + labelText(box.name) + "</B>";
    std::string subtitle = box.category;
    if (!box.drift.empty()) subtitle += (subtitle.empty() ? "" : " \u2013 ") + box.drift;
    if (!subtitle.empty()) label += "<BR/><FONT POINT-SIZE=\"9\">" + labelText(subtitle) + "</FONT>";
    label += "</TD></TR>";
    for (const DiagramColumn& column : box.columns) {
        label += "<TR><TD ALIGN=\"LEFT\"><FONT POINT-SIZE=\"9\">" + labelText(columnMarks(column)) + "</FONT></TD>";
        label += "<TD ALIGN=\"LEFT\">" + labelText(column.name) + "</TD>";
        label += "<TD ALIGN=\"LEFT\"><FONT COLOR=\"#444444\">" + labelText(column.type) + "</FONT></TD></TR>";
    }
    if (box.columns.empty()) label += "<TR><TD COLSPAN=\"3\"> </TD></TR>";
    label += "</TABLE>>";
    return label;
}

}  // namespace

std::string columnMarks(const DiagramColumn& column) {
    std::string marks;
    const auto add = [&](bool set, const char* mark) {
        if (set) marks += (marks.empty() ? "" : " ") + std::string(mark);
    };
    add(column.primaryKey, "PK");
    add(column.foreignKey, "FK");
    add(column.unique && !column.primaryKey, "UK");
    return marks;
}

const char* cardinalityText(EndCardinality end) {
    switch (end) {
        case EndCardinality::ExactlyOne: return "exactly one";
        case EndCardinality::ZeroOrOne: return "zero or one";
        case EndCardinality::ZeroOrMany: return "zero or many";
        case EndCardinality::OneOrMany: return "one or many";
    }
    return "";
}

std::string diagramDot(const Diagram& diagram, const std::string& title) {
    std::string dot = "digraph structures {\n";
    dot += "  graph [rankdir=LR charset=\"UTF-8\" fontname=\"Helvetica\" fontsize=12 labelloc=t label=" +
           quoted(title) + " nodesep=0.4 ranksep=0.9 bgcolor=white];\n";
    dot += "  node [shape=none margin=0 fontname=\"Helvetica\" fontsize=10];\n";
    dot += "  edge [dir=both color=\"#333333\" fontname=\"Helvetica\" fontsize=9];\n";
    for (std::size_t i = 0; i < diagram.boxes.size(); ++i) {
        const DiagramBox& box = diagram.boxes[i];
        const bool elsewhere = i < diagram.elsewhere.size() && diagram.elsewhere[i];
        dot += "  " + nodeId(i) + " [";
        if (elsewhere) {
            dot += "shape=box style=dashed label=" + quoted(box.name + " (drawn in another part)");
        } else {
            dot += "label=" + boxLabel(box);
        }
        dot += " tooltip=" + quoted(box.name);
        if (!box.link.empty()) dot += " URL=" + quoted(box.link);
        dot += "];\n";
    }
    for (const DiagramEdge& edge : diagram.edges) {
        const std::string words = diagram.boxes[edge.from].name + " (" + cardinalityText(edge.fromEnd) + ") to " +
                                  diagram.boxes[edge.to].name + " (" + cardinalityText(edge.toEnd) + "): " +
                                  edge.columns;
        dot += "  " + nodeId(edge.from) + " -> " + nodeId(edge.to) + " [arrowtail=" + arrowOf(edge.fromEnd) +
               " arrowhead=" + arrowOf(edge.toEnd) + " tooltip=" + quoted(words) + "];\n";
    }
    dot += "}\n";
    return dot;
}

}  // namespace zeb::commands

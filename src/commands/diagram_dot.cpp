#include "commands/diagram_dot.h"

#include <string_view>

namespace zeb::commands {
namespace {

// Graphviz reads backslash sequences (\N for the node's name, \G, \l ...) in labels,
// tooltips and links, once for a label and twice for a tooltip, even where an entity spells
// the backslash; only doubled backslashes come through as themselves.
std::string backslashes(std::string_view text, int passes) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out.append(static_cast<std::size_t>(1) << passes, '\\');
        else out += c;
    }
    return out;
}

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
    return backslashes(out, 1);
}

// A tooltip as a double-quoted DOT string. Graphviz writes it into the drawing with "<" and
// quotes escaped but an ampersand that begins an entity as it is, so ampersands are escaped
// here.
std::string tooltip(std::string_view text) {
    std::string out = "\"";
    for (const char c : backslashes(text, 2)) {
        if (c == '"') out += "\\\"";
        else if (c == '&') out += "&amp;";
        else out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    }
    out += '"';
    return out;
}

// A link as a double-quoted DOT string: Graphviz writes links into the drawing as they stand,
// quotes included, so everything but plain URL characters is percent-encoded.
std::string linkTarget(std::string_view target) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '/' || c == '#' || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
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

// Text in a font of its own; Graphviz refuses an empty FONT element, so empty text has none.
std::string styled(std::string_view text, const char* font) {
    return text.empty() ? std::string() : "<FONT " + std::string(font) + ">" + labelText(text) + "</FONT>";
}

std::string nodeId(std::size_t index) { return "s" + std::to_string(index + 1); }

std::string boxLabel(const DiagramBox& box) {
    const char* header = box.drift.empty() ? "#dde6f0" : "#f6dcc8";
    std::string label = "<<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"3\">";
    label += "<TR><TD COLSPAN=\"3\" BGCOLOR=\"" + std::string(header) + "\"><B>" + labelText(box.name) + "</B>";
    std::string subtitle = box.category;
    if (!box.drift.empty()) subtitle += (subtitle.empty() ? "" : " \u2013 ") + box.drift;
    if (!subtitle.empty()) label += "<BR/>" + styled(subtitle, "POINT-SIZE=\"9\"");
    label += "</TD></TR>";
    for (const DiagramColumn& column : box.columns) {
        label += "<TR><TD ALIGN=\"LEFT\">" + styled(columnMarks(column), "POINT-SIZE=\"9\"") + "</TD>";
        label += "<TD ALIGN=\"LEFT\">" + labelText(column.name) + "</TD>";
        label += "<TD ALIGN=\"LEFT\">" + styled(column.type, "COLOR=\"#444444\"") + "</TD></TR>";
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
    dot += "  graph [rankdir=LR charset=\"UTF-8\" fontname=\"Helvetica\" fontsize=12 labelloc=t label=<" +
           labelText(title) + "> nodesep=0.4 ranksep=0.9 bgcolor=white];\n";
    dot += "  node [shape=none margin=0 fontname=\"Helvetica\" fontsize=10];\n";
    dot += "  edge [dir=both color=\"#333333\" fontname=\"Helvetica\" fontsize=9];\n";
    for (std::size_t i = 0; i < diagram.boxes.size(); ++i) {
        const DiagramBox& box = diagram.boxes[i];
        const bool elsewhere = i < diagram.elsewhere.size() && diagram.elsewhere[i];
        dot += "  " + nodeId(i) + " [";
        if (elsewhere) {
            dot += "shape=box style=dashed label=<" + labelText(box.name + " (drawn in another part)") + ">";
        } else {
            dot += "label=" + boxLabel(box);
        }
        dot += " tooltip=" + tooltip(box.name);
        if (!box.link.empty()) dot += " URL=" + linkTarget(box.link);
        dot += "];\n";
    }
    for (const DiagramEdge& edge : diagram.edges) {
        const std::string words = diagram.boxes[edge.from].name + " (" + cardinalityText(edge.fromEnd) + ") to " +
                                  diagram.boxes[edge.to].name + " (" + cardinalityText(edge.toEnd) + "): " +
                                  edge.columns;
        dot += "  " + nodeId(edge.from) + " -> " + nodeId(edge.to) + " [arrowtail=" + arrowOf(edge.fromEnd) +
               " arrowhead=" + arrowOf(edge.toEnd) + " tooltip=" + tooltip(words) + "];\n";
    }
    dot += "}\n";
    return dot;
}

}  // namespace zeb::commands

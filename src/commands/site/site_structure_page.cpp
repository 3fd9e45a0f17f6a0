#include "commands/diagram_dot.h"
#include "commands/project_dictionary_load.h"
#include "commands/site/site_html.h"
#include "commands/site/site_page_parts.h"
#include "model/project_schema.h"

namespace zeb::commands::site {
namespace {

std::string structureFacts(const model::DictionaryStructure& s) {
    std::string out = "<dl class=\"facts\">\n";
    out += "<dt>Description</dt><dd>" + htmlText(s.description) + "</dd>\n";
    out += "<dt>Category</dt><dd>" + htmlText(s.category) + "</dd>\n";
    out += "<dt>Active</dt><dd>" + std::string(s.status ? "yes" : "no") + "</dd>\n</dl>\n";
    if (!s.narrative.empty()) out += "<h2>Narrative</h2>\n" + htmlParagraphs(s.narrative);
    return out;
}

// Every field of the element form, the elements in column order.
std::string elementsTable(const ProjectPages& pages, const model::DictionaryStructure& s, std::size_t structure) {
    if (s.elements.empty()) return "<p>The structure has no elements yet.</p>\n";
    const DiagramBox& box = pages.diagram.boxes[structure];
    HtmlTable table{"Elements in column order",
                    {"Element", "Keys", "Description", "Field used", "Data type", "Format", "Length", "Use",
                     "Column", "Rules", "Comments"},
                    {}};
    for (const model::DictionaryElement* e : model::inColumnOrder(s)) {
        std::string marks;
        for (const DiagramColumn& c : box.columns)
            if (c.name == e->name) marks = columnMarks(c);
        table.rows.push_back({htmlText(e->name), htmlText(marks), htmlText(e->description),
                              e->fieldUsed ? "yes" : "no", htmlText(e->dataType), htmlText(e->format),
                              formatNumber(e->length), htmlText(e->use), formatNumber(e->column),
                              htmlText(e->rules), htmlText(e->comments)});
    }
    return htmlTable(table);
}

std::string keysTable(const model::DictionaryStructure& s) {
    if (s.keys.empty()) return "<p>The structure has no keys or indexes.</p>\n";
    HtmlTable table{"Keys and indexes", {"Key / index", "Description", "Elements", "Order", "Type of index", "Comments"}, {}};
    for (const model::DictionaryKey& k : s.keys)
        table.rows.push_back({htmlText(k.name), htmlText(k.description), htmlText(k.element), htmlText(k.order),
                              htmlText(k.type), htmlText(k.comments)});
    return htmlTable(table);
}

// The relationships of box `structure`: the foreign keys it holds and those that point at it.
std::string relationships(const ProjectPages& pages, std::size_t structure) {
    const Diagram& d = pages.diagram;
    HtmlTable out{"Relationships out (this structure refers to)", {"Refers to", "Foreign key", "Columns", "Cardinality"}, {}};
    HtmlTable in{"Relationships in (refer to this structure)", {"Referred to by", "Foreign key", "Columns", "Cardinality"}, {}};
    for (const DiagramEdge& edge : d.edges) {
        const std::string cardinality = std::string(cardinalityText(edge.fromEnd)) + " to " + cardinalityText(edge.toEnd);
        if (edge.from == structure) {
            const DiagramBox& other = d.boxes[edge.to];
            out.rows.push_back({link(other.link, other.name), htmlText(edge.name), htmlText(edge.columns),
                                htmlText(cardinality)});
        }
        if (edge.to == structure) {
            const DiagramBox& other = d.boxes[edge.from];
            in.rows.push_back({link(other.link, other.name), htmlText(edge.name), htmlText(edge.columns),
                               htmlText(cardinality)});
        }
    }
    std::string html = "<h2 id=\"relationships\">Relationships</h2>\n";
    if (out.rows.empty() && in.rows.empty()) return html + "<p>No foreign key leads to or from this structure.</p>\n";
    if (!out.rows.empty()) html += htmlTable(out);
    if (!in.rows.empty()) html += htmlTable(in);
    return html;
}

std::string driftSection(const ProjectPages& pages, const std::string& structure) {
    if (!pages.project.drift) return "";
    std::string html = "<section class=\"drift\" aria-labelledby=\"drift-heading\">\n<h2 id=\"drift-heading\">Live database</h2>\n";
    const auto found = pages.driftByTable.find(structure);
    if (found == pages.driftByTable.end()) return html + "<p>The live database matches the design.</p>\n</section>\n";
    html += "<p><strong>The live database differs from the design:</strong></p>\n<ul>\n";
    for (const SchemaDifference* d : found->second) html += "<li>" + htmlText(differenceLine(*d)) + "</li>\n";
    return html + "</ul>\n</section>\n";
}

}  // namespace

bool structurePage(const ProjectPages& pages, std::size_t structure, const SiteOptions& options, std::string& html,
                   std::string& error) {
    const model::DictionaryStructure& s = pages.project.dictionary.structures[structure];
    std::string body = structureFacts(s) + driftSection(pages, s.name);
    body += "<h2 id=\"elements\">Elements</h2>\n" + elementsTable(pages, s, structure);
    body += "<h2 id=\"keys\">Keys and indexes</h2>\n" + keysTable(s);
    body += relationships(pages, structure);
    if (options.diagrams) {
        body += "<h2>Neighbourhood</h2>\n";
        if (!diagramFigure(neighbourhood(pages.diagram, structure, 1), "neighbourhood",
                           "Structures related to " + s.name, body, error))
            return false;
    }
    html = page({"Structure " + s.name, "../",
                 {{"../index.html", "Projects"}, {"index.html", projectTitle(pages.project)},
                  {pages.pageNames[structure], s.name}}},
                body);
    return true;
}

}  // namespace zeb::commands::site

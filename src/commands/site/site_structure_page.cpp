/*
 * Builds the HTML page of one structure: its facts, the state of the live database, elements,
 * keys, relationships and an optional neighbourhood diagram. structurePage runs the section
 * helpers in page order; each appends to the same body string, which page() finally wraps with the
 * title and breadcrumb. A structure is identified by its index, which selects the dictionary
 * entry, the diagram box and the page name alike, so those three lists must keep one order.
 */
#include "commands/diagram_dot.h"
#include "commands/project_dictionary_load.h"
#include "commands/site/site_html.h"
#include "commands/site/site_page_parts.h"
#include "model/project_schema.h"

namespace zeb::commands::site {
namespace {

void structureFacts(const model::DictionaryStructure& s, std::string& out) {
    out += "<dl class=\"facts\">\n<dt>Description</dt><dd>";
    appendHtml(out, s.description);
    out += "</dd>\n<dt>Category</dt><dd>";
    appendHtml(out, s.category);
    out += "</dd>\n<dt>Active</dt><dd>" + std::string(s.status ? "yes" : "no") + "</dd>\n</dl>\n";
    // An empty narrative leaves out the heading too, while the description, category and active
    // rows are written even when blank.
    if (!s.narrative.empty()) out += "<h2>Narrative</h2>\n" + htmlParagraphs(s.narrative);
}

// Every field of the element form, the elements in column order.
void elementsTable(const ProjectPages& pages, const model::DictionaryStructure& s, std::size_t structure,
                   std::string& out) {
    out += "<h2 id=\"elements\">Elements</h2>\n";
    if (s.elements.empty()) {
        out += "<p>The structure has no elements yet.</p>\n";
        return;
    }
    // The box is needed only for the key marks; it is found by the structure's own index, not by
    // name.
    const DiagramBox& box = pages.diagram.boxes[structure];
    HtmlTable table(out, "Elements in column order",
                    {"Element", "Keys", "Description", "Field used", "Data type", "Format", "Length", "Use", "Column",
                     "Rules", "Comments"});
    // The box lists the same elements in the same order (a table's columns are its elements).
    std::size_t next = 0;
    // The cursor into the box moves only when the names agree, so an element without a box column
    // gets empty marks and the later ones still line up. With elements A, B, C and box columns A,
    // C: A takes column 0, B is compared with C and gets nothing, then C takes column 1.
    for (const model::DictionaryElement* e : model::inColumnOrder(s)) {
        std::string marks;
        if (next < box.columns.size() && box.columns[next].name == e->name) marks = columnMarks(box.columns[next++]);
        table.text(e->name)
            .text(marks)
            .text(e->description)
            .text(e->fieldUsed ? "yes" : "no")
            .text(e->dataType)
            .text(e->format)
            .text(formatNumber(e->length))
            .text(e->use)
            .text(formatNumber(e->column))
            .text(e->rules)
            .text(e->comments)
            .endRow();
    }
    table.end();
}

void keysTable(const model::DictionaryStructure& s, std::string& out) {
    out += "<h2 id=\"keys\">Keys and indexes</h2>\n";
    if (s.keys.empty()) {
        out += "<p>The structure has no keys or indexes.</p>\n";
        return;
    }
    HtmlTable table(out, "Keys and indexes", {"Key / index", "Description", "Elements", "Order", "Type of index", "Comments"});
    for (const model::DictionaryKey& k : s.keys)
        table.text(k.name).text(k.description).text(k.element).text(k.order).text(k.type).text(k.comments).endRow();
    table.end();
}

// The relationships of box `structure` in one direction: the foreign keys it holds (outgoing),
// or those that point at it.
void relationshipTable(const Diagram& d, std::size_t structure, bool outgoing, std::string& out) {
    bool any = false;
    // A first pass looks for a matching edge, because constructing the table would already write
    // to the output. Leaving the string untouched is what lets relationships() notice that there
    // was nothing to show.
    for (const DiagramEdge& edge : d.edges) any = any || (outgoing ? edge.from : edge.to) == structure;
    if (!any) return;
    HtmlTable table(out, outgoing ? "Relationships out (this structure refers to)" : "Relationships in (refer to this structure)",
                    {outgoing ? "Refers to" : "Referred to by", "Foreign key", "Columns", "Cardinality"});
    for (const DiagramEdge& edge : d.edges) {
        // An edge from a structure to itself passes this test in both directions, so it is listed
        // once in each table.
        if ((outgoing ? edge.from : edge.to) != structure) continue;
        const DiagramBox& other = d.boxes[outgoing ? edge.to : edge.from];
        table.link(other.link, other.name)
            .text(edge.name)
            .text(edge.columns)
            .text(std::string(cardinalityText(edge.fromEnd)) + " to " + cardinalityText(edge.toEnd))
            .endRow();
    }
    table.end();
}

void relationships(const ProjectPages& pages, std::size_t structure, std::string& out) {
    out += "<h2 id=\"relationships\">Relationships</h2>\n";
    // Measured after the heading is written, so only the two tables count; if neither adds a
    // character, the sentence below takes their place.
    const std::size_t before = out.size();
    relationshipTable(pages.diagram, structure, true, out);
    relationshipTable(pages.diagram, structure, false, out);
    if (out.size() == before) out += "<p>No foreign key leads to or from this structure.</p>\n";
}

void driftSection(const ProjectPages& pages, const std::string& structure, std::string& out) {
    // Without a comparison the section is absent altogether, which keeps "not compared" distinct
    // from "compared and equal".
    if (!pages.project.drift) return;
    out += "<section class=\"drift\" aria-labelledby=\"drift-heading\">\n<h2 id=\"drift-heading\">Live database</h2>\n";
    // The lookup uses the structure's name exactly as the dictionary spells it; a name without an
    // entry is reported as matching the design.
    const auto found = pages.driftByTable.find(structure);
    if (found == pages.driftByTable.end()) {
        out += "<p>The live database matches the design.</p>\n</section>\n";
        return;
    }
    out += "<p><strong>The live database differs from the design:</strong></p>\n<ul>\n";
    for (const SchemaDifference* d : found->second) out += "<li>" + htmlText(differenceLine(*d)) + "</li>\n";
    out += "</ul>\n</section>\n";
}

}  // namespace

// The index must be below the size of the dictionary's structures, the diagram's boxes and the
// page names. Returns false when the diagram cannot be made; html is assigned only after that
// step, so it then keeps its former value.
bool structurePage(const ProjectPages& pages, std::size_t structure, const SiteOptions& options, std::string& html,
                   std::string& error) {
    const model::DictionaryStructure& s = pages.project.dictionary.structures[structure];
    std::string body;
    structureFacts(s, body);
    driftSection(pages, s.name, body);
    elementsTable(pages, s, structure, body);
    keysTable(s, body);
    relationships(pages, structure, body);
    if (options.diagrams) {
        body += "<h2>Neighbourhood</h2>\n";
        if (!diagramFigure(neighbourhood(pages.diagram, structure, 1), "neighbourhood",
                           "Structures related to " + s.name, body, error))
            return false;
    }
    // The "../" prefix and the breadcrumb links assume that the page lies one folder below the
    // site's root, beside its project's index.html.
    html = page({"Structure " + s.name, "../",
                 {{"../index.html", "Projects"}, {"index.html", projectTitle(pages.project)},
                  {pages.pageNames[structure], s.name}}},
                body);
    return true;
}

}  // namespace zeb::commands::site

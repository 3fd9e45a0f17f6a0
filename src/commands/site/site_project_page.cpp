/*
 * Writes the two pages about a whole project: its index page, with facts, drift summary,
 * structures, library types and diagrams, and the page listing the differences from the live
 * database. The helpers append to one body string in the order the sections appear, and page wraps
 * the finished body. Page names and drift groups come ready from ProjectPages. The project's
 * optional drift tells whether it was compared at all: no value leaves the drift parts out, an
 * empty list means a match.
 */
#include <map>

#include "commands/project_dictionary_load.h"
#include "commands/site/site_html.h"
#include "commands/site/site_page_parts.h"

namespace zeb::commands::site {
namespace {

// Both pages lie one folder below the top, hence "../"; "index.html" in the trail is the project's
// own page.
PageFrame projectFrame(const ProjectPages& pages, std::string title) {
    return {std::move(title), "../", {{"../index.html", "Projects"}, {"index.html", projectTitle(pages.project)}}};
}

std::string differencesText(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " difference" : " differences");
}

// Returns HTML, not text, so the caller passes it to HtmlTable::html; it holds just fixed words
// and a number, nothing that would need escaping. No entry in driftByTable means no difference is
// listed for the structure.
std::string driftCell(const ProjectPages& pages, const std::string& structure) {
    const auto found = pages.driftByTable.find(structure);
    if (found == pages.driftByTable.end()) return "matches";
    const std::size_t n = found->second.size();
    if (n == 1 && found->second.front()->kind == SchemaDifference::Kind::MissingTable) return "missing in the database";
    return "<strong>" + differencesText(n) + "</strong>";
}

void projectFacts(const SiteProject& p, std::string& out) {
    out += "<dl class=\"facts\">\n";
    const auto fact = [&](const char* term, const std::string& value) {
        if (value.empty()) return;
        out += "<dt>" + std::string(term) + "</dt><dd>";
        appendHtml(out, value);
        out += "</dd>\n";
    };
    fact("Number", formatNumber(p.number));
    fact("Start date", p.started);
    fact("Completed", p.completed);
    fact("Current milestone", p.milestone);
    out += "</dl>\n";
    if (!p.comments.empty()) out += "<h2>Comments</h2>\n" + htmlParagraphs(p.comments);
}

void structuresTable(const ProjectPages& pages, std::string& out) {
    const model::ProjectDictionary& d = pages.project.dictionary;
    if (d.structures.empty()) {
        out += "<p>The project has no structures yet.</p>\n";
        return;
    }
    // The same flag chooses the headings and, below, the extra cell, so each row has as many cells
    // as there are headings: seven with drift, six without.
    const bool drift = pages.project.drift.has_value();
    HtmlTable table(out, "The structures of the project, in key order",
                    drift ? std::initializer_list<std::string_view>{"Structure", "Category", "Active", "Description",
                                                                    "Elements", "Keys", "Live database"}
                          : std::initializer_list<std::string_view>{"Structure", "Category", "Active", "Description",
                                                                    "Elements", "Keys"});
    for (std::size_t i = 0; i < d.structures.size(); ++i) {
        const model::DictionaryStructure& s = d.structures[i];
        table.link(pages.pageNames[i], s.name)
            .text(s.category)
            .text(s.status ? "yes" : "no")
            .text(s.description)
            .text(std::to_string(s.elements.size()))
            .text(std::to_string(s.keys.size()));
        if (drift) table.html(driftCell(pages, s.name));
        table.endRow();
    }
    table.end();
}

// The library entries that the project's elements carry, with how many elements carry each.
void libraryTypesUsed(const ProjectPages& pages, const std::vector<model::DictionaryLibraryEntry>& library,
                      std::string& out) {
    // Keyed by place in the library, so the rows come out in library order. An entry gets a key
    // only on its first match: unused entries make no row, and an empty map means no match at all.
    std::map<std::size_t, int> uses;
    for (const model::DictionaryStructure& s : pages.project.dictionary.structures) {
        // The column's type name comes from the design, not from the dictionary. If the design has
        // no such table, typeName stays empty and an entry can match by data type, format and
        // length alone.
        const model::SchemaTable* table = model::findTable(pages.project.design, s.name);
        for (const model::DictionaryElement& e : s.elements) {
            std::string typeName;
            if (table != nullptr)
                for (const model::SchemaColumn& c : table->columns)
                    if (c.name == e.name) typeName = c.typeName;
            // There is no break after a match: an element that fits two entries counts once for
            // each, so the counts can add up to more than the number of elements.
            for (std::size_t i = 0; i < library.size(); ++i)
                if (usesLibraryEntry(e, typeName, library[i])) ++uses[i];
        }
    }
    if (uses.empty()) {
        out += "<p>No element of this project carries a field type of the library.</p>\n";
        return;
    }
    HtmlTable table(out, "Library types used", {"Field type", "Data type", "Format", "Length", "Elements"});
    for (const auto& [index, count] : uses) {
        const model::DictionaryLibraryEntry& e = library[index];
        table.link("../library.html", e.name)
            .text(e.dataType)
            .text(e.format)
            .text(formatNumber(e.length))
            .text(std::to_string(count))
            .endRow();
    }
    table.end();
}

}  // namespace

bool projectPage(const ProjectPages& pages, const SiteOptions& options,
                 const std::vector<model::DictionaryLibraryEntry>& library, std::string& html, std::string& error) {
    const SiteProject& p = pages.project;
    std::string body;
    projectFacts(p, body);
    if (p.drift) {
        const std::size_t n = p.drift->size();
        body += "<section class=\"drift\" aria-labelledby=\"drift-heading\">\n<h2 id=\"drift-heading\">Live database</h2>\n<p>" +
                (n == 0 ? std::string("The live database matches the design.")
                        : "<strong>" + differencesText(n) + " from the design</strong>: " + link("drift.html", "what differs")) +
                "</p>\n</section>\n";
    }
    body += "<h2>Structures</h2>\n";
    structuresTable(pages, body);
    body += "<h2>Library types used</h2>\n";
    libraryTypesUsed(pages, library, body);
    if (options.diagrams && !p.dictionary.structures.empty()) {
        body += "<h2>Diagram</h2>\n";
        const std::vector<Diagram> parts = splitDiagram(pages.diagram, options.maxDiagramBoxes);
        if (parts.size() > 1)
            body += "<p>The project has " + std::to_string(p.dictionary.structures.size()) +
                    " structures: its diagram is drawn in " + std::to_string(parts.size()) + " parts of at most " +
                    std::to_string(options.maxDiagramBoxes) + " related structures each.</p>\n";
        // Parts are numbered from 1: with three parts, i = 0 gives the id "diagram-1" and the
        // caption "Part 1 of 3". The number keeps the figures' ids apart. A single part is
        // captioned with the project instead.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string caption = parts.size() == 1 ? "Structures of project " + projectTitle(p)
                                                          : "Part " + std::to_string(i + 1) + " of " +
                                                                std::to_string(parts.size());
            if (!diagramFigure(parts[i], "diagram-" + std::to_string(i + 1), caption, body, error)) return false;
        }
    }
    if (!p.designNotes.empty()) {
        body += "<h2>Notes on the design</h2>\n<ul>\n";
        for (const std::string& note : p.designNotes) body += "<li>" + htmlText(note) + "</li>\n";
        body += "</ul>\n";
    }
    // html is set only here, after the last step that can fail, so a false return leaves the
    // caller's string as it was.
    html = page(projectFrame(pages, "Project " + projectTitle(p)), body);
    return true;
}

// Call this only for a project whose drift has a value.
std::string driftPage(const ProjectPages& pages, const std::string& against) {
    const std::vector<SchemaDifference>& all = *pages.project.drift;
    std::string body = "<p>The design of project " + htmlText(projectTitle(pages.project)) +
                       " compared with the live database " + htmlText(against) + ".</p>\n";
    if (all.empty()) return page(projectFrame(pages, "Live database"), body + "<p>They match.</p>\n");
    // std::map sorts the rows by kind name. Five differences of two kinds give two rows here and
    // five in the list below.
    std::map<std::string, int> byKind;
    for (const SchemaDifference& d : all) ++byKind[differenceKindName(d.kind)];
    HtmlTable summary(body, "Differences by kind", {"Kind", "Count"});
    for (const auto& [kind, count] : byKind) summary.text(kind).text(std::to_string(count)).endRow();
    // Both tables write into body, so the first must be ended before the second is constructed, or
    // the second would land inside it.
    summary.end();
    HtmlTable list(body, "Every difference", {"Structure", "Kind", "What differs"});
    for (const SchemaDifference& d : all) {
        const std::string target = pages.pageOf(d.table);
        // A table that is no structure of the dictionary has no page to link to, so its name is
        // written as plain text.
        if (target.empty()) {
            list.text(d.table);
        } else {
            list.link(target, d.table);
        }
        list.text(differenceKindName(d.kind)).text(differenceLine(d)).endRow();
    }
    list.end();
    return page(projectFrame(pages, "Live database"), body);
}

}  // namespace zeb::commands::site

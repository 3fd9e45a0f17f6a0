/*
 * Assembles the file list of the whole site. sitePages first adds the style sheet, the script, the
 * index and the library page, then builds a ProjectPages for each project, and from these the
 * search index and the project, drift and structure pages. ProjectPages works out page names, box
 * links and drift groups once, so links, file names and search entries agree. It holds a reference
 * to its SiteProject and pointers into that project's drift list, so the content must stay alive
 * and unchanged while it is in use.
 */
#include "commands/site/site_pages.h"

#include <cmath>

#include "commands/json_text.h"
#include "commands/project_dictionary_load.h"
#include "commands/site/site_assets.h"
#include "commands/site/site_html.h"
#include "commands/site/site_page_parts.h"
#include "runtime/text/strings.h"

namespace zeb::commands::site {
namespace {

std::string upperTrimmed(std::string_view text) {
    std::string out(trim(text));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string indexPage(const SiteContent& content) {
    std::string body;
    if (!content.against.empty())
        body += "<p>Each project is compared with the live database " + htmlText(content.against) + ".</p>\n";
    HtmlTable table(body, "Projects", {"Number", "Name", "Structures", "Start date", "Completed", "Milestone"});
    for (const SiteProject& p : content.projects) {
        // The link builds the folder name the way ProjectPages does, "p" and the number; the two
        // must change together.
        table.text(formatNumber(p.number))
            .link("p" + formatNumber(p.number) + "/index.html", p.name)
            .text(std::to_string(p.dictionary.structures.size()))
            .text(p.started)
            .text(p.completed)
            .text(p.milestone)
            .endRow();
    }
    table.end();
    body += "<p>" + link("library.html", "The field-type library") + " (" + std::to_string(content.library.size()) +
            (content.library.size() == 1 ? " entry" : " entries") + ")</p>\n";
    return page({"Data dictionary", "", {{"index.html", "Projects"}}}, body);
}

std::string libraryPage(const SiteContent& content) {
    std::string body;
    if (content.library.empty()) {
        body = "<p>The library is empty.</p>\n";
    } else {
        HtmlTable table(body, "Field types", {"Field type", "Data type", "Format", "Length", "Text"});
        for (const model::DictionaryLibraryEntry& e : content.library)
            table.text(e.name).text(e.dataType).text(e.format).text(formatNumber(e.length)).text(e.text).endRow();
        table.end();
    }
    return page({"Field-type library", "", {{"index.html", "Projects"}, {"library.html", "Library"}}}, body);
}

void appendIndexEntry(std::string& out, std::string_view name, std::string_view what, std::string_view url) {
    // The last character tells whether this is the first entry: after '[' no comma is written,
    // after the '}' of an earlier entry one is. So out must not be empty and must end in one of
    // the two.
    out += out.back() == '[' ? "\n{\"n\":" : ",\n{\"n\":";
    appendJsonText(out, name);
    out += ",\"d\":";
    appendJsonText(out, what);
    out += ",\"u\":";
    appendJsonText(out, url);
    out += '}';
}

// The search script's index: every structure and element name with the page that shows it.
std::string searchIndex(const std::vector<ProjectPages>& projects) {
    std::string out = "window.ZEBDICT_INDEX = [";
    for (const ProjectPages& pages : projects) {
        const model::ProjectDictionary& d = pages.project.dictionary;
        const std::string structureOf = "structure of " + projectTitle(pages.project);
        for (std::size_t i = 0; i < d.structures.size(); ++i) {
            const model::DictionaryStructure& s = d.structures[i];
            const std::string url = pages.folder + "/" + pages.pageNames[i];
            appendIndexEntry(out, s.name, structureOf, url);
            // Elements have no page of their own; their entries lead to the page of their
            // structure, with "#elements" added.
            const std::string elementOf = "element of " + s.name, elementsUrl = url + "#elements";
            for (const model::DictionaryElement& e : s.elements) appendIndexEntry(out, e.name, elementOf, elementsUrl);
        }
    }
    out += "\n];\n";
    return out;
}

}  // namespace

ProjectPages::ProjectPages(const SiteProject& p) : project(p), folder("p" + formatNumber(p.number)) {
    std::vector<std::string> names;
    for (const model::DictionaryStructure& s : p.dictionary.structures) names.push_back(s.name);
    pageNames = structurePageNames(names);
    // The map must be filled before the steps below, since pageOf reads it for the box links and
    // for sorting the differences. emplace keeps the first page if a name occurs twice.
    for (std::size_t i = 0; i < names.size(); ++i) pageByStructure.emplace(names[i], pageNames[i]);
    diagram = projectDiagram(p.dictionary, p.design);
    for (DiagramBox& box : diagram.boxes) box.link = pageOf(box.name);
    if (!p.drift) return;
    for (const SchemaDifference& d : *p.drift) {
        // An empty page name means the dictionary has no such structure, which puts the difference
        // in driftElsewhere.
        if (pageOf(d.table).empty()) {
            driftElsewhere.push_back(&d);
        } else {
            driftByTable[d.table].push_back(&d);
        }
    }
    for (DiagramBox& box : diagram.boxes) {
        const auto found = driftByTable.find(box.name);
        if (found == driftByTable.end()) continue;
        // Missing only if that is the table's single difference; two differences, or one of
        // another kind, count as differing. driftCell on the project page uses the same test, so
        // table and diagram agree.
        const bool missing = found->second.size() == 1 && found->second.front()->kind == SchemaDifference::Kind::MissingTable;
        box.drift = missing ? "missing in the database" : "differs from the database";
    }
}

std::string ProjectPages::pageOf(const std::string& structure) const {
    const auto found = pageByStructure.find(structure);
    return found == pageByStructure.end() ? std::string() : found->second;
}

std::string projectTitle(const SiteProject& project) {
    return formatNumber(project.number) + (project.name.empty() ? "" : " " + project.name);
}

// An equal type name is enough by itself. Otherwise data type, format and length must all agree,
// and an entry with a blank data type is refused, so it cannot claim elements that have none
// either.
bool usesLibraryEntry(const model::DictionaryElement& element, const std::string& columnTypeName,
                      const model::DictionaryLibraryEntry& entry) {
    if (!columnTypeName.empty() && columnTypeName == entry.name) return true;
    if (upperTrimmed(entry.dataType).empty() || upperTrimmed(element.dataType) != upperTrimmed(entry.dataType))
        return false;
    if (trim(element.format) != trim(entry.format)) return false;
    // Lengths are compared in whole hundredths, so tiny rounding differences do not count: 10.2
    // and 10.2000001 both give 1020.
    return std::llround(element.length * 100) == std::llround(entry.length * 100);
}

// On false, files holds what was made up to the failure and is no complete site.
bool sitePages(const SiteContent& content, const SiteOptions& options, std::vector<OutputFile>& files,
               std::string& error) {
    files.clear();
    files.push_back({"style.css", kStyleSheet});
    files.push_back({"search.js", kSearchScript});
    files.push_back({"index.html", indexPage(content)});
    files.push_back({"library.html", libraryPage(content)});
    std::vector<ProjectPages> projects;
    projects.reserve(content.projects.size());
    for (const SiteProject& p : content.projects) projects.emplace_back(p);
    files.push_back({"search-index.js", searchIndex(projects)});
    for (const ProjectPages& pages : projects) {
        std::string html;
        if (!projectPage(pages, options, content.library, html, error)) return false;
        files.push_back({pages.folder + "/index.html", std::move(html)});
        // driftPage reads the optional without a check, so this test has to stay; projectPage
        // links to drift.html on the same condition.
        if (pages.project.drift) files.push_back({pages.folder + "/drift.html", driftPage(pages, content.against)});
        for (std::size_t i = 0; i < pages.project.dictionary.structures.size(); ++i) {
            // html was moved from, so clear gives it a known empty state before structurePage gets
            // it.
            html.clear();
            if (!structurePage(pages, i, options, html, error)) return false;
            files.push_back({pages.folder + "/" + pages.pageNames[i], std::move(html)});
        }
    }
    return true;
}

}  // namespace zeb::commands::site

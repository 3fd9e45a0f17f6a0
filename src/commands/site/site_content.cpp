/*
 * Gathers what the site's pages show into one SiteContent: the PROJECT records first, then the
 * library, then each project's dictionary and the PostgreSQL schema designed from it. All projects
 * are collected before a dictionary is loaded, because that load looks up a record in the same
 * PROJECT file and overwrites its buffers. `against` and `drift` are left empty here.
 */
#include "commands/site/site_content.h"

#include <cstdio>

#include "commands/project_dictionary_load.h"
#include "model/files.h"
#include "model/project_schema.h"
#include "runtime/core/date.h"

namespace zeb::commands::site {
namespace {

// A day number that civilDate gives no date for becomes "".
std::string dateText(std::int32_t dayNumber) {
    const std::optional<CivilDate> date = civilDate(dayNumber);
    if (!date) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
    return text;
}

}  // namespace

bool loadSiteContent(std::optional<double> only, SiteContent& out, std::string& error) {
    out = {};
    const auto takeProject = [&] {
        SiteProject& p = out.projects.emplace_back();
        p.number = PRO.PROJECT_NO;
        p.name = dictionaryText(ProjectFile(), ProjectField::PROJECT_NAME);
        p.started = dateText(PRO.DATE_OF_PROJECT);
        p.completed = dateText(PRO.DATE_COMPLETED);
        p.milestone = dictionaryText(ProjectFile(), ProjectField::PROJECT_MILES);
        p.comments = dictionaryText(ProjectFile(), kMemoField);
    };
    const bool projects = only ? readProjectRecords(ProjectFile(), PRO_PROJECT_KEY, *only, takeProject, error)
                               : readAllRecords(ProjectFile(), PRO_PROJECT_KEY, takeProject, error);
    if (!projects) return false;
    // Reading a project that has no record is not an error in itself, so the empty list is caught
    // here. Without `only`, no projects at all is a valid result.
    if (only && out.projects.empty()) {
        error = "project " + formatNumber(*only) + " does not exist";
        return false;
    }
    if (!loadLibrary(out.library, error)) return false;
    for (SiteProject& p : out.projects) {
        if (const LoadOutcome loaded = loadProjectDictionary(p.number, p.dictionary); !loaded) {
            error = loaded.error;
            return false;
        }
        model::DesignedSchema designed = model::designSchema(p.dictionary, out.library, model::SqlDialect::Postgresql);
        p.design = std::move(designed.schema);
        // The notes are moved out of the design just stored, and the design's errors follow them:
        // a design with errors is reported in the notes and does not fail the load.
        p.designNotes = std::move(p.design.notes);
        for (std::string& e : designed.errors) p.designNotes.push_back(std::move(e));
    }
    return true;
}

}  // namespace zeb::commands::site

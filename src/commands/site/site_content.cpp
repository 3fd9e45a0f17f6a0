#include "commands/site/site_content.h"

#include <cstdio>

#include "commands/project_dictionary_load.h"
#include "model/files.h"
#include "model/project_schema.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace zeb::commands::site {
namespace {

std::string dateText(std::int32_t dayNumber) {
    const std::optional<CivilDate> date = civilDate(dayNumber);
    if (!date) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
    return text;
}

std::string hundredthsText(std::optional<std::int64_t> hundredths) {
    if (!hundredths) return "";
    const std::int64_t value = *hundredths;
    const std::int64_t whole = (value < 0 ? -value : value) / 100;
    const std::int64_t cents = (value < 0 ? -value : value) % 100;
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", value < 0 ? "-" : "", static_cast<long long>(whole),
                  static_cast<long long>(cents));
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
    if (only && out.projects.empty()) {
        error = "project " + formatNumber(*only) + " does not exist";
        return false;
    }
    for (SiteProject& p : out.projects) {
        if (const LoadOutcome loaded = model::loadProjectDictionary(p.number, p.dictionary); !loaded) {
            error = loaded.error;
            return false;
        }
        model::DesignedSchema designed = model::designSchema(p.dictionary, model::SqlDialect::Postgresql);
        p.design = std::move(designed.schema);
        p.designNotes = std::move(p.design.notes);
        for (std::string& e : designed.errors) p.designNotes.push_back(std::move(e));
    }
    return readAllRecords(LibraryFile(), LIB_LIB_KEY, [&] {
        const std::optional<std::int64_t> hundredths = loadDecimalHundredths(LIB.LENGTH, sizeof LIB.LENGTH);
        out.library.push_back({dictionaryText(LibraryFile(), LibraryField::FIELD_TYPE_DEF),
                               dictionaryText(LibraryFile(), LibraryField::DATATYPE),
                               dictionaryText(LibraryFile(), LibraryField::FORMAT), hundredthsText(hundredths),
                               hundredths, dictionaryText(LibraryFile(), kMemoField)});
    }, error);
}

}  // namespace zeb::commands::site

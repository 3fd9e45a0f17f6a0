/*
 * Builds the import's plan from a schema in memory, writing nothing itself. Notes, types and then
 * tables pass through in turn, and whatever is refused or left out adds a report line and clears
 * `complete`. An empty database gets a note but still counts as complete.
 */
#include "commands/import_plan.h"

#include <map>

#include "model/table_structure.h"
#include "runtime/text/printable.h"
#include "runtime/text/strings.h"

namespace zeb::commands {

ImportPlan planImport(const model::Schema& database) {
    ImportPlan plan;
    const auto leftOut = [&](const std::string& what) {
        plan.report += printable("left out: " + what) + "\n";
        plan.complete = false;
    };
    for (const std::string& note : database.notes) leftOut(note);
    if (database.tables.empty()) plan.report += "note: the database has no tables\n";
    const model::ImportedTypes types = model::importTypes(database);
    for (const std::string& what : types.leftOut) leftOut(what);
    plan.types = types.entries;
    std::map<std::string, std::string> seen;  // table names without case
    for (const model::SchemaTable& t : database.tables) {
        model::ImportedTable imported = model::importTable(t, database);
        for (const std::string& what : imported.leftOut) leftOut(what);
        std::string refusal = imported.refusal;
        if (imported.structure) {
            // The first spelling wins: after "Kunden" a table "KUNDEN" is refused and the first
            // stays in the plan. A table already refused by importTable is not entered, so it
            // blocks no later one.
            const auto [at, added] = seen.emplace(lower(t.name), t.name);
            if (!added) refusal = "it meets the table \"" + at->second + "\" but for case, which ddl cannot write back";
        }
        if (!refusal.empty()) {
            plan.report += printable("refused \"" + t.name + "\": " + refusal) + "\n";
            plan.complete = false;
            continue;
        }
        plan.structures.push_back(std::move(*imported.structure));
    }
    return plan;
}

}  // namespace zeb::commands

/*
 * Brings a live database to the schema a project's dictionary designs, or just writes the plan for
 * it. runMigrate reads both schemas, has planMigration work out the steps, and lets probe test
 * them in a transaction that is rolled back; planSql or planJson then gives the text for standard
 * output. With --apply, applyPlan runs the steps unless the findings forbid it, and the database
 * is read and compared again. The plan and the Findings are walked by the same step index, so
 * probe has to come before the writers; it also adds trigger statements to the plan.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/diff_schema.h"
#include "commands/export_output.h"
#include "commands/live_database.h"
#include "commands/live_schema_source.h"
#include "commands/migrate_plan.h"
#include "commands/project_dictionary_load.h"
#include "model/project_schema.h"
#include "model/sql_tokens.h"

namespace zeb::commands {
namespace {

struct MigrateOptions {
    double project = 0;
    std::string to;
    std::string schema;
    std::string format = "sql";
    bool apply = false;
    bool allowDestructive = false;
    std::vector<std::string> renames;
};

// Messages go to standard error, so that standard output carries just the plan and can be piped or
// saved.
void tell(const std::string& line) { std::fprintf(stderr, "zebdict migrate: %s\n", line.c_str()); }

// What the probes found before anything ran: for each step, the problems with their row counts,
// and the probes that could not be asked (a query on a column the plan is still to make).
struct Findings {
    std::vector<std::vector<std::pair<long long, std::string>>> problems;  // per step
    std::vector<std::vector<std::string>> unchecked;                       // per step
    bool any = false;
    bool destructive = false;
};

// The probes see the database as it is after the plan's renames, which are made for them in a
// transaction that is rolled back.
bool probe(LiveDatabase& db, MigrationPlan& plan, Findings& found, std::string& error) {
    // There is one entry per step even when nothing is found, because the writers index both lists
    // by step number.
    found.problems.assign(plan.steps.size(), {});
    found.unchecked.assign(plan.steps.size(), {});
    if (!db.begin(error)) return false;
    for (std::size_t n = 0; n < plan.renames; ++n)
        for (const std::string& statement : plan.steps[n].statements)
            if (!db.execute(statement, error)) {
                db.rollback();
                error = "the rename cannot be made: " + statement + ": " + error;
                return false;
            }
    for (std::size_t n = 0; n < plan.steps.size(); ++n) {
        MigrationStep& step = plan.steps[n];
        found.destructive = found.destructive || !step.loses.empty();
        for (const Probe& p : step.probes) {
            std::string why;
            const std::optional<long long> rows = db.count(p.countSql, why);
            if (!rows) {
                // A probe that could not be asked is shown in the plan but leaves `any` false, so
                // it does not stop --apply; the step then meets the data inside applyPlan's
                // transaction.
                found.unchecked[n].push_back(p.problem + " (" + why + ")");
            } else if (*rows > 0) {
                found.problems[n].push_back({*rows, p.problem});
                found.any = true;
            }
        }
        if (!step.triggersOf.empty()) {
            std::string why;
            const std::vector<std::string> triggers = db.triggersOf(step.triggersOf, why);
            if (!why.empty()) {
                db.rollback();
                error = "cannot read the triggers of " + step.triggersOf + ": " + why;
                return false;
            }
            // They go to the end of the step's own statements, so the written plan and applyPlan
            // both include them. Probing the same plan a second time would add them again.
            step.statements.insert(step.statements.end(), triggers.begin(), triggers.end());
        }
    }
    db.rollback();
    return true;
}

// An SQL comment that starts with -- ends at the line break, so without this the rest of a text
// with a break in it would stand in the plan as SQL. A break between a and b becomes a space.
std::string commentText(const std::string& text) {
    std::string out;
    for (const char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

std::string planSql(const MigrationPlan& plan, const Findings& found, const std::string& heading) {
    std::string out = "-- " + commentText(heading) + "\n";
    for (std::size_t n = 0; n < plan.steps.size(); ++n) {
        const MigrationStep& step = plan.steps[n];
        // Counted from 1, as in applyPlan's failure message, so that a failed step can be found in
        // the written plan.
        out += "\n-- " + std::to_string(n + 1) + ". mends: " + commentText(step.mends) + "\n";
        if (!step.loses.empty()) out += "-- loses data: " + commentText(step.loses) + "\n";
        for (const auto& [rows, problem] : found.problems[n])
            out += "-- cannot run: " + std::to_string(rows) + " " + commentText(problem) + "\n";
        for (const std::string& unchecked : found.unchecked[n])
            out += "-- not checked beforehand: " + commentText(unchecked) + "\n";
        for (const std::string& statement : step.statements) out += statement + ";\n";
    }
    // Each line brings its own break in front: the first leaves a blank line after what precedes
    // it, the next ones follow directly, and the last is closed below.
    for (const std::string& line : plan.notMended) out += "\n-- not mended: " + commentText(line);
    if (!plan.notMended.empty()) out += "\n";
    return out;
}

std::string planJson(const MigrationPlan& plan, const Findings& found, const std::string& dialect) {
    nlohmann::json steps = nlohmann::json::array();
    for (std::size_t n = 0; n < plan.steps.size(); ++n) {
        const MigrationStep& step = plan.steps[n];
        nlohmann::json problems = nlohmann::json::array();
        for (const auto& [rows, problem] : found.problems[n]) problems.push_back({{"rows", rows}, {"problem", problem}});
        steps.push_back({{"mends", step.mends},
                         {"statements", step.statements},
                         {"loses", step.loses.empty() ? nlohmann::json(nullptr) : nlohmann::json(step.loses)},
                         {"problems", std::move(problems)},
                         {"not_checked", found.unchecked[n]}});
    }
    const nlohmann::json document = {{"dialect", dialect}, {"steps", std::move(steps)}, {"not_mended", plan.notMended}};
    // The replace handler puts U+FFFD for bytes that are not valid UTF-8, where dump would
    // otherwise throw on such a name.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The checks the catalogue reader left unnamed get the names the database gave them, so that a
// step can drop them.
bool nameChecks(LiveDatabase& db, model::Schema& live, std::string& error) {
    for (model::SchemaTable& table : live.tables) {
        // A failure is recognised just by a text in `error`, so it has to be empty on entry: one
        // left by an earlier call would read as a failure here.
        const std::vector<model::Check> named = db.namedChecks(table.name, error);
        if (!error.empty()) return false;
        // Expressions are compared in the form comparableExpression gives them, not as raw text,
        // so the two sides need not be written alike. A check that has a name keeps it, and one
        // without a match stays unnamed.
        const auto name = [&](model::Check& check) {
            if (!check.name.empty()) return;
            for (const model::Check& n : named)
                if (model::comparableExpression(n.expression) == model::comparableExpression(check.expression)) check.name = n.name;
        };
        for (model::SchemaColumn& column : table.columns)
            for (model::Check& check : column.checks) name(check);
        for (model::Check& check : table.checks) name(check);
    }
    return true;
}

// Every statement in one transaction; on a failure everything is rolled back and the statement
// is named.
bool applyPlan(LiveDatabase& db, const MigrationPlan& plan, std::string& error) {
    if (!db.begin(error)) return false;
    for (std::size_t n = 0; n < plan.steps.size(); ++n)
        for (const std::string& statement : plan.steps[n].statements) {
            std::string why;
            if (db.execute(statement, why)) continue;
            db.rollback();
            error = "step " + std::to_string(n + 1) + " failed, nothing was changed: " + statement + ": " + why;
            return false;
        }
    // The commit can fail by itself, as deferred constraints are checked there, so it is handled
    // like a failed statement.
    if (!db.commit(error)) {
        db.rollback();
        error = "the changes could not be committed, nothing was changed: " + error;
        return false;
    }
    return true;
}

// Returns 0 when the database matches the design, 1 when differences remain, the plan was refused
// or applying it failed, and 2 when reading, planning, probing or writing the plan failed. `return
// tell(error), 2` uses the comma operator: it prints the message, then returns 2.
int runMigrate(const MigrateOptions& options) {
    const LiveSource source = classifySource(options.to);
    const model::SqlDialect dialect = dialectOf(source);
    model::Schema live;
    std::string error;
    if (!readLiveSchema(source, options.schema, live, error)) return tell(error), 2;
    if (!bindCommandStorage(error)) return tell(error), 2;
    model::ProjectDictionary d;
    model::DesignedSchema design;
    if (const LoadOutcome loaded = loadDesign(options.project, dialect, d, design); !loaded) return tell(loaded.error), 2;
    if (!design.errors.empty()) {
        for (const std::string& e : design.errors) tell("the dictionary cannot be built as it is: " + e);
        return 2;
    }
    std::vector<Rename> renames;
    for (const std::string& text : options.renames) {
        Rename r;
        if (!parseRename(text, live, r, error)) return tell(error), 2;
        renames.push_back(r);
    }
    const std::unique_ptr<LiveDatabase> db = openLiveDatabase(source, options.schema, error);
    if (!db) return tell(error), 2;
    if (!nameChecks(*db, live, error)) return tell(error), 2;
    MigrationPlan plan;
    if (!planMigration(design.schema, design.notUnderstood, live, dialect, renames, plan, error)) return tell(error), 2;
    Findings found;
    if (!probe(*db, plan, found, error)) return tell(error), 2;

    const std::string dialectName = dialect == model::SqlDialect::Postgresql ? "postgresql" : "sqlite";
    const std::string heading = "zebdict migrate: project " + formatNumber(options.project) + " on " + dialectName + ", " +
                                std::to_string(plan.steps.size()) + (plan.steps.size() == 1 ? " step" : " steps");
    const std::string out = options.format == "json" ? planJson(plan, found, dialectName) : planSql(plan, found, heading);
    if (!writeStandardOutput(out, error)) return tell(error), 2;
    if (plan.steps.empty() && plan.notMended.empty()) return 0;
    // Without --apply a pending plan gives 1, so a script can tell from the status that the
    // database differs.
    if (!options.apply) return 1;

    // Nothing runs while a step would fail on the data or lose data the user did not give up.
    if (found.any) {
        tell("refused, nothing was changed: a step cannot run on the data there is (see \"cannot run\")");
        return 1;
    }
    // Tested after found.any, so --allow-destructive does not get a plan past rows that a step
    // cannot take.
    if (found.destructive && !options.allowDestructive) {
        tell("refused, nothing was changed: these steps lose data; run again with --allow-destructive to take them:");
        for (const MigrationStep& step : plan.steps)
            if (!step.loses.empty()) tell("  " + step.loses);
        return 1;
    }
    // A plan that holds just notMended lines has no steps; applying is skipped and the comparison
    // below reports what remains.
    if (!plan.steps.empty() && !applyPlan(*db, plan, error)) return tell(error), 1;
    // The database as it is now, compared as diff compares it.
    model::Schema after;
    // Read afresh, since what the plan could not mend still shows as a difference. The changes are
    // committed by now: a failure here returns 2 without undoing them.
    if (!readLiveSchema(source, options.schema, after, error)) return tell(error), 2;
    const std::vector<SchemaDifference> left = allDifferences(design.schema, design.notUnderstood, after);
    if (left.empty()) {
        tell("applied " + std::to_string(plan.steps.size()) + (plan.steps.size() == 1 ? " step" : " steps") +
             "; the database now matches the dictionary");
        return 0;
    }
    tell("applied; the database still differs from the dictionary:");
    for (const SchemaDifference& difference : left) tell("  " + differenceLine(difference));
    return 1;
}

}  // namespace

// The options live in a shared_ptr because CLI11 writes to them while parsing, after this function
// has returned; the callback's copy keeps them alive. `status` is held by reference, so it must
// outlive the parsing, and it is left as it was when this subcommand is not given.
void addMigrateCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<MigrateOptions>();
    CLI::App* command = app.add_subcommand(
        "migrate", "Writes (and with --apply runs) the SQL that brings a live database to what a project's dictionary "
                   "designs.");
    command->add_option("--project", options->project, "The project number")->required();
    addLiveSourceArgument(*command, options->to);
    command->add_flag("--apply", options->apply, "Run the plan in one transaction, then compare again");
    command->add_flag("--allow-destructive", options->allowDestructive,
                      "Take steps that lose data (a table or column dropped, a type narrowed)");
    command->add_option("--rename", options->renames,
                        "OLD=NEW (a table) or TABLE.OLD=NEW (a column): a rename rather than a drop and an add");
    command->add_option("--format", options->format, "sql or json")->check(CLI::IsMember({"sql", "json"}));
    command->add_option("--schema", options->schema, "The PostgreSQL schema to change (default: the current schema)");
    command->callback([options, &status] { status = runMigrate(*options); });
}

}  // namespace zeb::commands

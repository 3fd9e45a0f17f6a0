/*
 * Adds the lint subcommand and turns its result into a report and an exit status. The parser fills
 * a LintOptions, and its callback calls runLint, which binds the storage for reading before
 * lintDictionary reads it, then builds the whole report as one string and writes it once. Findings
 * give status 1 and none gives 0; failures hand 2 to tell.fail, so a script can tell them apart.
 */
#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>

#include "commands/command_messages.h"
#include "commands/counted.h"
#include "commands/export_output.h"
#include "commands/json_number.h"
#include "commands/lint_findings.h"
#include "commands/project_dictionary_load.h"
#include "commands/project_option.h"
#include "runtime/text/printable.h"

namespace zeb::commands {
namespace {

struct LintOptions {
    std::optional<double> project;
    std::string format = "text";
};

const CommandMessages tell{"lint"};

std::string asText(const std::vector<LintFinding>& findings) {
    std::string out;
    for (const LintFinding& f : findings) out += printable(lintLine(f)) + "\n";
    out += findings.empty() ? std::string("no findings\n")
                            : counted(findings.size(), "finding", "findings") + "\n";
    return out;
}

std::string asJson(const std::vector<LintFinding>& findings) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LintFinding& f : findings) {
        nlohmann::ordered_json one = {{"kind", lintKindName(f.kind)}, {"record", f.record}};
        if (f.project) one["project"] = jsonNumber(*f.project);
        // Given for elements and keys even when the structure's name is empty, so those two kinds
        // keep the same fields; the project is left out, not null, for findings without one.
        if (f.record == "element" || f.record == "key") one["structure"] = f.structure;
        one["name"] = f.name;
        one["message"] = f.message;
        list.push_back(std::move(one));
    }
    const nlohmann::ordered_json document = {{"count", findings.size()}, {"findings", std::move(list)}};
    // With the default handler, dump throws on a text that is not UTF-8 and the report would be
    // lost.
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int runLint(const LintOptions& options) {
    std::string error;
    if (!bindCommandStorage(error, StorageUse::Reading)) return tell.fail(error, 2);
    const LintOutcome outcome = lintDictionary(options.project);
    if (!outcome.read) return tell.fail(outcome.error, 2);
    const std::string report = options.format == "json" ? asJson(outcome.findings) : asText(outcome.findings);
    if (!writeStandardOutput(report, error)) return tell.fail(error, 2);
    return outcome.findings.empty() ? 0 : 1;
}

}  // namespace

void addLintCommand(CLI::App& app, int& status) {
    // Shared with the callback, which runs after this function has returned; status is held by
    // reference and must outlive the parse.
    auto options = std::make_shared<LintOptions>();
    CLI::App* command = app.add_subcommand(
        "lint", "Checks the dictionary for keys on missing elements, records left without their structure or project, "
                "library drift, names that differ only in case or trailing blanks, and empty names; status 1 when "
                "something was found.");
    addProjectOption(*command, options->project, "Check only this project's records");
    command->add_option("--format", options->format, "text (the default) or json")
        ->check(CLI::IsMember({"text", "json"}));
    command->callback([options, &status] { status = runLint(*options); });
}

}  // namespace zeb::commands

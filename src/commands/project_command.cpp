/*
 * Adds a project to the dictionary files or lists the projects they hold, and leaves the exit
 * status in the caller's int. CLI11 runs the callback of the parsed subcommand, which binds the
 * storage first and then works through the shared PRO buffer. Results go to standard output; a
 * failure ends with status 1 for a name or number that cannot be had and 2 for storage, file or
 * output trouble.
 */
#include "commands/commands.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "commands/command_messages.h"
#include "commands/export_output.h"
#include "model/field_text.h"
#include "commands/project_dictionary_load.h"
#include "model/files.h"
#include "model/project_numbering.h"
#include "runtime/core/cp437.h"
#include "runtime/text/printable.h"

namespace zeb::commands {
namespace {

const CommandMessages tell{"project"};

// Another station that takes the number first makes the add fail as a duplicate; the number is
// then found again, as the project form does. A file that keeps refusing is not tried for ever.
constexpr int kNumberingTries = 100;

int addProject(const std::string& name) {
    std::string error;
    if (!bindCommandStorage(error)) return tell.fail(error, 2);
    // Checked before a file is opened, so a name that does not fit leaves no new files behind.
    if (const std::string why = model::misfit(name, sizeof PRO.PROJECT_NAME); !why.empty())
        return tell.fail("the name does not fit the project's name: " + why, 1);
    for (RecordFile* file : {&ProjectFile(), &StructureFile(), &ElementsFile(), &KeysIndxFile()})
        if (!openForWriting(*file, error)) return tell.fail(error, 2);
    for (int attempt = 0; attempt < kNumberingTries; ++attempt) {
        double number = 0;
        std::string_view failedFile;
        if (const Status s = NextFreeProjectNumber(number, failedFile); s != Status::Ok)
            return tell.fail(std::string(failedFile) + ": " + errorText(), 2);
        // The buffers are shared, so what an earlier read or a refused attempt left in them is
        // cleared before the two fields are set.
        clearBuffers(ProjectFile());
        PRO.PROJECT_NO = number;
        setText(PRO.PROJECT_NAME, cp437::fromUtf8(name));
        const Status added = ProjectFile().add();
        if (added == Status::DuplicateKey) continue;
        if (added != Status::Ok) return tell.fail("PROJECT: " + errorText(), 2);
        return writeStandardOutput(formatNumber(number) + "\n", error) ? 0 : tell.fail(error, 2);
    }
    return tell.fail("PROJECT: other stations kept taking the next project number; try again", 1);
}

int listProjects() {
    std::string error;
    if (!bindCommandStorage(error, StorageUse::Reading)) return tell.fail(error, 2);
    std::string out;
    // The whole list is collected before it is written: a read that fails halfway prints no
    // partial list. A PROJECT file that does not exist gives an empty list and status 0.
    const bool read = readAllRecords(ProjectFile(), PRO_PROJECT_KEY, [&] {
        out += formatNumber(PRO.PROJECT_NO) + "  " +
               printable(dictionaryText(ProjectFile(), ProjectField::PROJECT_NAME)) + "\n";
    }, error);
    if (!read) return tell.fail(error, 2);
    return writeStandardOutput(out, error) ? 0 : tell.fail(error, 2);
}

}  // namespace

void addProjectCommand(CLI::App& app, int& status) {
    CLI::App* command = app.add_subcommand("project", "Adds a project or lists the projects.");
    command->require_subcommand(1);
    // CLI11 fills the name while parsing, after this function has returned, so the callback's copy
    // of the pointer keeps the string alive. `status` is held by reference and must outlive the
    // parse.
    auto name = std::make_shared<std::string>();
    CLI::App* add = command->add_subcommand(
        "add", "Adds a project named NAME and prints its number: one above the highest number in use, as the "
               "project form numbers.");
    add->add_option("NAME", *name, "The project's name (up to 60 characters)")->required();
    add->callback([name, &status] { status = addProject(*name); });
    CLI::App* list = command->add_subcommand("list", "Lists the projects: number and name, one a line.");
    list->callback([&status] { status = listProjects(); });
}

}  // namespace zeb::commands

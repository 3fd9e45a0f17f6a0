#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "runtime/records/storage_choice.h"
#include "runtime/text/printable.h"

namespace zeb::commands {
namespace {

// Every command of the program, in the order `--help` lists them.
const std::vector<CommandAdder> kCommands = {
    addBackupCommand,
    addCopyCommand,
    addDdlCommand,
    addDiffCommand,
    addExportCommand,
    addImportCommand,
    addLintCommand,
    addProjectCommand,
    addSiteCommand,
};

// The first word of the arguments that is no option of the program itself (nor the value of
// one): the command, or null when there is none.
const char* commandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--data") {
            ++i;
            continue;
        }
        if (!word.starts_with("-")) return argv[i];
    }
    return nullptr;
}

}  // namespace

CommandLineOutcome runCommandLine(int argc, char** argv) {
    CLI::App app{"zebdict: a multi-user data dictionary. Without a command it starts the interactive program.",
                 "zebdict"};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "zebdict " ZEB_VERSION);
    std::string data;
    app.add_option("--data", data, "The directory of the data files (default: the current directory)")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    // --data may also follow the command's name: `zebdict export --data DIR ...`.
    app.fallthrough();
    int status = 0;
    for (CommandAdder add : kCommands) add(app, status);
    // A word that names no command is told as such, not as an argument not expected.
    const auto names = [&app] {
        std::vector<std::string> all;
        for (const CLI::App* command : app.get_subcommands({})) all.push_back(command->get_name());
        return all;
    }();
    if (const char* word = commandWord(argc, argv); word && std::find(names.begin(), names.end(), word) == names.end()) {
        std::fprintf(stderr, "zebdict: there is no command \"%s\"; zebdict --help lists them\n", printable(word).c_str());
        return {false, 2};
    }
    // The data directory is known before any command runs.
    app.parse_complete_callback([&] {
        if (!data.empty()) setDataDirectory(data);
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int printed = app.exit(e);
        return {false, printed == 0 ? 0 : 2};
    }
    if (app.get_subcommands().empty()) return {true, 0};
    return {false, status};
}

}  // namespace zeb::commands

#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/commands.h"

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
    addSiteCommand,
};

}  // namespace

int runCommandLine(int argc, char** argv) {
    CLI::App app{"zebdict: a multi-user data dictionary. Without a command it starts the interactive program.",
                 "zebdict"};
    app.require_subcommand(1);
    int status = 0;
    for (CommandAdder add : kCommands) add(app, status);
    // A word that names no command is told as such, not as a command missing.
    const auto names = [&app] {
        std::vector<std::string> all;
        for (const CLI::App* command : app.get_subcommands({})) all.push_back(command->get_name());
        return all;
    }();
    if (argc > 1 && argv[1][0] != '-' && std::find(names.begin(), names.end(), argv[1]) == names.end()) {
        std::fprintf(stderr, "zebdict: there is no command \"%s\"; zebdict --help lists them\n", argv[1]);
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int printed = app.exit(e);
        return printed == 0 ? 0 : 2;
    }
    return status;
}

}  // namespace zeb::commands

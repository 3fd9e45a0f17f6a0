#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <vector>

#include "commands/backup_command.h"

namespace zeb::commands {
namespace {

// Every command of the program, in the order `--help` lists them.
const std::vector<CommandAdder> kCommands = {
    addBackupCommand,
};

}  // namespace

int runCommandLine(int argc, char** argv) {
    CLI::App app{"zebdict: a multi-user data dictionary. Without a command it starts the interactive program.",
                 "zebdict"};
    app.require_subcommand(1);
    int status = 0;
    for (CommandAdder add : kCommands) add(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int printed = app.exit(e);
        return printed == 0 ? 0 : 2;
    }
    return status;
}

}  // namespace zeb::commands

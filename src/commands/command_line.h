#pragma once
// The command line (`zebdict [--data DIR] <command> [options]`). Each command adds itself to the
// application with its options; when it runs it sets `status`: 0 done, 1 failed or found
// something, 2 a usage or file error. Errors go to standard error.
namespace CLI {
class App;
}

namespace zeb::commands {

using CommandAdder = void (*)(CLI::App& app, int& status);

struct CommandLineOutcome {
    bool startProgram = false;  // no command was given: the interactive program starts
    int status = 0;             // otherwise the exit status
};

// Parses the arguments and runs the command they name. The options before a command (`--data
// DIR`) hold for the interactive program as well.
CommandLineOutcome runCommandLine(int argc, char** argv);

}  // namespace zeb::commands

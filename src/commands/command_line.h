#pragma once
// The commands given on the command line (`zebdict <command> [options]`). Each command adds
// itself to the application with its options; when it runs it sets `status`: 0 done, 1 failed
// or found something, 2 a usage or file error. Errors go to standard error.
namespace CLI {
class App;
}

namespace zeb::commands {

using CommandAdder = void (*)(CLI::App& app, int& status);

// Parses the arguments and runs the command they name; returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace zeb::commands

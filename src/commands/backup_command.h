#pragma once
// `zebdict backup DIR`: a consistent copy of the five data files, taken while other stations keep
// working, which the program opens as a data directory as it is.
namespace CLI {
class App;
}

namespace zeb::commands {

void addBackupCommand(CLI::App& app, int& status);

}  // namespace zeb::commands

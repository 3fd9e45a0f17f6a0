#pragma once
// The --project option of the commands that work on one project's dictionary: a project number,
// shown as such in their help.
#include <CLI/CLI.hpp>
#include <string>

namespace zeb::commands {

// `project` is a double (the number is a REAL in the files), or an optional one for a command
// that works on every project without it.
template <class Number>
CLI::Option* addProjectOption(CLI::App& command, Number& project, const std::string& description = "The project number") {
    return command.add_option("--project", project, description)->type_name("NUMBER");
}

}  // namespace zeb::commands

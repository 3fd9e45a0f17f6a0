#pragma once
// Operating-system services: environment, current directory, files, the end of the program.
// Every operation that can fail leaves its status through setStatus (runtime/core/status.h).
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/status.h"

namespace zeb {

// The value of an environment variable; "" when it is not set.
std::string getEnv(std::string_view name);

// The current directory as an absolute path; "" (with a status) when it cannot be read.
std::string currentDirectory();
// Changes the current directory. PathNotFound / AccessDenied with the directory named.
Status setCurrentDirectory(std::string_view path);

// True when something of that name exists (a file, directory, device; a symbolic link counts
// even when it points nowhere, since creating a file of that name would still clash).
bool fileExists(std::string_view path);
// Removes a file. FileNotFound, AccessDenied, or InvalidRequest for a directory.
Status deleteFile(std::string_view path);

// Whether the printer on a port ("LPT1".."LPT4", "COM1".."COM4", any case) can take output
// now; false for any other name. How ports map to devices: runtime/reports/devices.h.
bool printerReady(std::string_view port);

// Work that must happen however the program ends (the screen registers the restoration of
// the terminal). Hooks run once, last registered first: from endProgram, or from std::exit
// and a return from main (the registry installs itself with std::atexit), whichever comes
// first. A hook must not call std::exit or endProgram itself.
void addExitHook(std::function<void()> hook);

// Runs the exit hooks and ends the program with the exit status (std::exit: streams are
// flushed as well).
[[noreturn]] void endProgram(int status);

}  // namespace zeb

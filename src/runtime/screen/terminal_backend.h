#pragma once
// The backend of a real terminal (ncursesw). Starting it puts the terminal into full-screen
// mode; the terminal is given back on every way out of the program: destruction of the
// backend, a normal exit or std::exit, and the fatal signals SIGINT, SIGTERM, SIGHUP, SIGSEGV
// and SIGABRT.
//
// The model's 80 x 25 (or 50) area is drawn at the top left of the terminal. A terminal that
// is too small shows only a notice saying how large it must be, until it is resized.
#include <memory>

#include "runtime/screen/backend.h"

namespace zeb {

// Nullptr when standard input/output is not a terminal that curses can drive.
std::unique_ptr<Backend> makeTerminalBackend();

// Installs the terminal backend on the program's screen. False when there is no usable
// terminal (the screen then stays as it was).
bool useTerminalScreen();

}  // namespace zeb

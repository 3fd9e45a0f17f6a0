/*
 * Switches to the terminal screen, or ends the program with status 2 when that fails, then places
 * the cursor at 1,1 and runs MainMenu.
 */
#include <cstdio>

#include "runtime/screen/screen.h"
#include "runtime/screen/terminal_backend.h"
#include "runtime/system/system.h"
#include "shell/program.h"

namespace {
constexpr int kExitNoTerminal = 2;
}

void ProgramMain(const MenuTable& menu) {
    if (!zeb::useTerminalScreen()) {
        std::fputs("zebdict: needs a terminal (standard input and output must be a terminal)\n", stderr);
        zeb::endProgram(kExitNoTerminal);
    }
    zeb::screen().placeCursor(1, 1);
    MainMenu(menu);
}

#pragma once
// The main menu as data: the bar entries with their pull-downs, and the procedure behind each
// numbered entry.
#include <vector>

#include "runtime/widgets/menu_model.h"

using Procedure = void (*)();

inline constexpr int kExitToDos = -13;

std::vector<zeb::MenuEntryDecl> mainMenuEntries();

// The procedure of a menu number; nullptr for numbers that only open a pull-down or leave.
Procedure procedureFor(int number);

// Shown for menu entries whose procedure this version of the program does not have yet.
void ProcedureNotYetDefined();

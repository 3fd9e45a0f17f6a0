#pragma once
// The program's main menu: every entry with the procedure it calls.
#include "shell/program.h"

const MenuTable& zebdictMenu();

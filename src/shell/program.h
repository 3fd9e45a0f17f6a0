#pragma once
// The program's start-up and its main menu. The shell names no procedure: the program's
// composition root hands it the menu, each entry with the procedure it calls.
#include <string>
#include <vector>

#include "runtime/widgets/menu_model.h"

using Procedure = void (*)();

// One choice of the menu: its text (with "&" before the hot letter) and what it calls. A bar
// entry has either a pull-down of items or a procedure of its own; a bar entry with neither
// leaves the menu ("E&xit to dos").
struct MenuChoice {
    std::string text;
    Procedure procedure = nullptr;
};
struct MenuBarChoice {
    std::string text;
    std::vector<MenuChoice> items;
    Procedure procedure = nullptr;
};

// The menu as the bar shows it, and the procedure behind each of its numbers (counted from -1
// in declaration order: a bar entry, its items, the next bar entry).
class MenuTable {
public:
    explicit MenuTable(std::vector<MenuBarChoice> bar) : bar_(std::move(bar)) {}

    std::vector<zeb::MenuEntryDecl> entries() const;
    // The procedure of a menu number; nullptr for a bar entry with a pull-down, for an entry
    // that leaves and for numbers outside the menu.
    Procedure procedureFor(int number) const;
    // True for the number of a bar entry that leaves the menu.
    bool leaves(int number) const;

private:
    std::vector<MenuBarChoice> bar_;
};

// Sets up the screen and runs the main menu; the program ends when it returns.
void ProgramMain(const MenuTable& menu);

// Shows the logo, puts up the backdrop and the menu bar, and calls the procedure of each
// chosen menu entry until an entry that leaves is chosen.
void MainMenu(const MenuTable& menu);

// Shown for menu entries whose procedure this version of the program does not have yet.
void ProcedureNotYetDefined();

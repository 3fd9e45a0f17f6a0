#pragma once
// The program's start-up and its main menu.

// Sets up the screen and runs the main menu; the program ends when it returns.
void ProgramMain();

// Shows the logo, puts up the backdrop and the menu bar, and calls the procedure of each
// chosen menu entry until "E&xit to dos" is chosen.
void MainMenu();

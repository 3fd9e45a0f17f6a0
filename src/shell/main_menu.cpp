/*
 * Shows the logo for three seconds, then keeps a backdrop open behind the menu bar while the table
 * turns each chosen number into a procedure call.
 */
#include "runtime/screen/screen.h"
#include "runtime/screen/window.h"
#include "runtime/widgets/menu_bar.h"
#include "shell/logo.h"
#include "shell/program.h"

namespace {
constexpr int kLogoPause = 300;  // hundredths of a second
constexpr std::uint8_t kBackdrop = 0x1F;

void showLogo() {
    zeb::Window logo(25, 80, zeb::Placement::at(1, 1), 0x00);
    logo.cells(1, 1, 25, 80, logoCells(25, 80));
    logo.open();
    logo.display();
    zeb::screen().pause(kLogoPause);
    logo.close();
}
}  // namespace

void MainMenu(const MenuTable& table) {
    showLogo();

    zeb::Window backdrop(25, 80, zeb::Placement::at(1, 1), kBackdrop);
    backdrop.open();
    backdrop.display();
    zeb::MenuBar menu(table.entries());
    menu.show();
    for (;;) {
        const int chosen = menu.choose();
        // Tested first because procedureFor also gives nullptr for an entry that leaves; any other
        // number without a procedure just shows the menu again.
        if (table.leaves(chosen)) break;
        if (Procedure procedure = table.procedureFor(chosen)) procedure();
        menu.show();
    }
    backdrop.close();
}

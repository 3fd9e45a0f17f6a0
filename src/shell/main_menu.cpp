#include <string_view>
#include <utility>

#include "runtime/screen/screen.h"
#include "runtime/screen/window.h"
#include "runtime/widgets/menu_bar.h"
#include "shell/logo.h"
#include "shell/program.h"

namespace {
constexpr int kLogoPause = 300;  // hundredths of a second
constexpr std::uint8_t kBackdrop = 0x1F;
constexpr std::uint8_t kHintKey = 0x1E;  // yellow on the backdrop's blue (bold without colours)

// The keys of the menu, on the bottom line of the backdrop while the menu waits with no
// window open: a first screen with nothing but the bar tells a new user nothing.
void drawKeyHint(zeb::Window& hint) {
    constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
        {"Arrows", "move"}, {"Enter", "open or choose"}, {"Esc", "close"}, {"x", "exit"}};
    int col = 2;
    for (const auto& [keys, meaning] : kKeys) {
        hint.text(1, col, keys, kHintKey);
        col += static_cast<int>(keys.size()) + 1;
        hint.text(1, col, meaning);
        col += static_cast<int>(meaning.size()) + 3;
    }
}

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
    zeb::Window hint(1, 80, zeb::Placement::at(25, 1), kBackdrop);
    drawKeyHint(hint);
    zeb::MenuBar menu(table.entries());
    menu.show();
    for (;;) {
        hint.open();
        const int chosen = menu.choose();
        hint.close();  // the procedures' windows stand on the backdrop alone
        if (table.leaves(chosen)) break;
        if (Procedure procedure = table.procedureFor(chosen)) procedure();
        menu.show();
    }
    backdrop.close();
}

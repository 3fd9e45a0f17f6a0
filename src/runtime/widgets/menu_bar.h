#pragma once
// The menu bar on screen row 1, drawn over whatever the screen shows, with its pull-downs
// below their bar entries. Declared as data (see menu_model.h for numbering and keys):
//
//   MenuBar menu({{"Project Builder", {"Step &1...  Project Name", ...}},
//                 {"E&xit to dos", {}}});
//   int chosen = menu.choose();   // -2 for the first item ...
//
// A pull-down restores the cells it covered when it closes.
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/core/cell.h"
#include "runtime/screen/screen.h"
#include "runtime/widgets/menu_model.h"

namespace zeb {

namespace menu_colours {
inline constexpr std::uint8_t kBar = 0x70;          // black on grey
inline constexpr std::uint8_t kHot = 0x74;          // red on grey
inline constexpr std::uint8_t kChosen = 0x07;       // the highlighted entry, inverted
inline constexpr std::uint8_t kChosenHot = 0x0C;    // its hot letter, light red on black
}  // namespace menu_colours

class MenuBar {
public:
    explicit MenuBar(std::vector<MenuEntryDecl> entries, Screen& screen = zeb::screen());

    // Draws the bar as it waits: first entry highlighted, nothing pulled down.
    void show();
    // Waits until the user chooses a bar entry without pull-down or a pull-down item and
    // returns its number. The bar stays drawn, without highlight, after the choice.
    int choose();

    const MenuModel& model() const { return model_; }

private:
    void drawBar(bool highlight);
    void drawPullDown();
    void closePullDown();
    void drawLabel(int row, int col, const MenuLabel& label, int width, bool chosen);

    Screen& screen_;
    MenuModel model_;
    struct Covered {
        MenuBox box;
        std::vector<Cell> cells;
    };
    std::optional<Covered> covered_;  // what the open pull-down hides
    std::optional<std::size_t> drawnEntry_;
};

}  // namespace zeb

/*
 * Draws the state of a MenuModel and feeds it events until one of them chooses something. The
 * model alone knows what is highlighted or open; choose() passes it each event and redraws when
 * the outcome reports a change. The drawing side remembers just the cells under the drawn
 * pull-down and the entry it belongs to, so that they can be put back before another is drawn.
 */
#include "runtime/widgets/menu_bar.h"

#include "runtime/screen/glyphs.h"

namespace zeb {

using namespace glyph;

MenuBar::MenuBar(std::vector<MenuEntryDecl> entries, Screen& screen)
    : screen_(screen), model_(std::move(entries), screen.cols()) {}

void MenuBar::drawLabel(int row, int col, const MenuLabel& label, int width, bool chosen) {
    const std::uint8_t attr = chosen ? menu_colours::kChosen : menu_colours::kBar;
    const std::uint8_t hot = chosen ? menu_colours::kChosenHot : menu_colours::kHot;
    screen_.fill(row, col, 1, width, Cell{' ', attr});
    screen_.text(row, col + 1, label.shown, attr);
    // Written last, over a cell the text has just filled. With col 20 and "E&xit", the text starts
    // at 21 and the hot letter, at index 1, lands on 22.
    if (label.hotIndex)
        screen_.put(row, col + 1 + static_cast<int>(*label.hotIndex),
                    Cell{static_cast<unsigned char>(label.shown[*label.hotIndex]), hot});
}

void MenuBar::drawBar(bool highlight) {
    screen_.fill(MenuModel::kBarRow, 1, 1, screen_.cols(), Cell{' ', menu_colours::kBar});
    const auto& entries = model_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        drawLabel(MenuModel::kBarRow, entries[i].column, entries[i].label, entries[i].width,
                  highlight && i == model_.highlighted());
}

void MenuBar::closePullDown() {
    if (covered_) {
        const MenuBox& b = covered_->box;
        screen_.restore(b.top, b.left, b.height, b.width, covered_->cells);
    }
    covered_.reset();
    drawnEntry_.reset();
}

void MenuBar::drawPullDown() {
    const auto open = model_.openEntry();
    // The old pull-down must go before the next save, or its frame would be saved as background.
    // While the same entry stays open the first save is kept, since a new one would capture the
    // pull-down itself.
    if (open != drawnEntry_) closePullDown();
    if (!open) return;
    const MenuBox b = model_.box(*open);
    if (!covered_) covered_ = Covered{b, screen_.save(b.top, b.left, b.height, b.width)};
    drawnEntry_ = open;

    const std::uint8_t frame = menu_colours::kBar;
    const int bottom = b.top + b.height - 1;
    const int right = b.left + b.width - 1;
    screen_.fill(b.top, b.left, b.height, b.width, Cell{' ', frame});
    // The edges stop one cell short at both ends, leaving the corners to the four puts below.
    screen_.fill(b.top, b.left + 1, 1, b.width - 2, Cell{kHorizontal, frame});
    screen_.fill(bottom, b.left + 1, 1, b.width - 2, Cell{kHorizontal, frame});
    screen_.fill(b.top + 1, b.left, b.height - 2, 1, Cell{kVertical, frame});
    screen_.fill(b.top + 1, right, b.height - 2, 1, Cell{kVertical, frame});
    screen_.put(b.top, b.left, Cell{kTopLeft, frame});
    screen_.put(b.top, right, Cell{kTopRight, frame});
    screen_.put(bottom, b.left, Cell{kBottomLeft, frame});
    screen_.put(bottom, right, Cell{kBottomRight, frame});

    const auto& items = model_.entries()[*open].items;
    for (std::size_t i = 0; i < items.size(); ++i)
        drawLabel(b.top + 1 + static_cast<int>(i), b.left + 1, items[i].label, b.width - 2,
                  i == model_.highlightedItem());
}

void MenuBar::show() {
    closePullDown();
    model_.reset();
    drawBar(true);
}

int MenuBar::choose() {
    show();
    screen_.hideCursor();
    for (;;) {
        const MenuModel::Outcome outcome = model_.handle(screen_.nextEvent());
        // Tested before changed, because a choice sets both. The model has already closed its
        // pull-down by now, but the screen has not, so the covered cells are restored here.
        if (outcome.chosen) {
            closePullDown();
            drawBar(false);
            return *outcome.chosen;
        }
        if (outcome.changed) {
            drawBar(true);
            drawPullDown();
        }
    }
}

}  // namespace zeb

#pragma once
// The menu bar as data and as a keyboard/mouse state machine, apart from any drawing.
//
// Bar entries and pull-down items are numbered from -1 downwards in declaration order: a bar
// entry, then its items, then the next bar entry. Texts mark their hot letter with "&".
//
// The bar waits with its first entry highlighted. Left/Right move along it (wrapping); Enter or
// Down open the highlighted entry's pull-down, or choose an entry that has none. Once a pull-down
// is open, Left/Right carry it to the neighbouring entries until Escape closes it. In a pull-down
// Up/Down (and Home/End) move and Enter or an item's hot letter chooses. A bar entry's hot letter
// acts as Alt+letter anywhere and as the plain letter while no pull-down is open.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/keys.h"

namespace zeb {

struct MenuEntryDecl {
    std::string text;                // with "&" before the hot letter
    std::vector<std::string> items;  // empty: the entry acts at once
};

// A text with its "&" taken out: what is shown, and where the hot letter stands in it.
struct MenuLabel {
    std::string shown;
    std::optional<std::size_t> hotIndex;
    char hot() const;  // the hot letter in lower case, or 0
    static MenuLabel parse(std::string_view text);
};

struct MenuItem {
    int number;
    MenuLabel label;
};

struct MenuEntry {
    int number;
    MenuLabel label;
    std::vector<MenuItem> items;
    int column;  // 1-based screen column where the entry's highlight starts on the bar
    int width;   // the highlight: the shown text with one blank either side
};

// Where an open pull-down stands on the screen (1-based, frame included).
struct MenuBox {
    int top, left, height, width;
    bool contains(int row, int col) const {
        return row >= top && row < top + height && col >= left && col < left + width;
    }
};

class MenuModel {
public:
    static constexpr int kBarRow = 1;

    explicit MenuModel(std::vector<MenuEntryDecl> entries, int screenCols = 80);

    // Back to the waiting state: first entry highlighted, nothing open.
    void reset();

    struct Outcome {
        bool changed = false;         // the highlight or the open pull-down changed
        std::optional<int> chosen;    // the number of the chosen entry or item
    };
    Outcome handle(const KeyEvent& event);

    const std::vector<MenuEntry>& entries() const { return entries_; }
    std::size_t highlighted() const { return bar_; }
    // The open pull-down's entry, if any, and the highlighted item in it.
    std::optional<std::size_t> openEntry() const;
    std::size_t highlightedItem() const { return item_; }
    MenuBox box(std::size_t entry) const;

private:
    Outcome moveAlongBar(int step);
    Outcome activate(std::size_t entry);   // open its pull-down, or choose it at once
    Outcome click(int row, int col);
    std::optional<std::size_t> entryWithHot(char letter) const;
    void closePullDown();

    std::vector<MenuEntry> entries_;
    int screenCols_;
    std::size_t bar_ = 0;
    bool dropped_ = false;  // pull-downs follow the bar highlight until Escape
    std::size_t item_ = 0;
};

}  // namespace zeb

/*
 * Turns menu texts into numbered, placed entries, and key and mouse events into moves and choices.
 * The constructor fixes numbers and columns once; handle() then applies the click, bar or
 * pull-down rules, and its Outcome says whether to redraw and what was chosen. The state is the
 * highlighted entry, the highlighted item and a flag that pull-downs are dropped. That flag may be
 * set while the highlighted entry has no items, so openEntry(), not the flag, tells whether a box
 * is open.
 */
#include "runtime/widgets/menu_model.h"
#include "runtime/text/strings.h"

#include <algorithm>

namespace zeb {

namespace {

// The letter a plain key stands for when it may pick a hot letter (in lower case), or 0.
char letterOf(KeyCode code) {
    // The range test comes before the narrowing to char, so a code from 0x80 up cannot turn into
    // some other letter.
    if (key::isCharacter(code) && code < 0x80) return asciiLower(static_cast<char>(code));
    return 0;
}

constexpr int kBarStartColumn = 2;
}  // namespace

MenuLabel MenuLabel::parse(std::string_view text) {
    MenuLabel label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the first "&" with a character after it is a marker; later ones and one at the very
        // end are shown. "R&D & Co" becomes "RD & Co" with hot index 1. The character after the
        // marker is always kept, so the index stays inside shown.
        if (text[i] == '&' && i + 1 < text.size() && !label.hotIndex) {
            label.hotIndex = label.shown.size();
            continue;
        }
        label.shown.push_back(text[i]);
    }
    return label;
}

char MenuLabel::hot() const { return hotIndex ? asciiLower(shown[*hotIndex]) : 0; }

MenuModel::MenuModel(std::vector<MenuEntryDecl> entries, int screenCols) : screenCols_(screenCols) {
    int number = -1;
    int column = kBarStartColumn;
    for (MenuEntryDecl& decl : entries) {
        // The entry takes its number before its items do: with two items they are -1, -2 and -3,
        // and the next entry is -4. A four-letter text at column 2 is 6 wide, so the next entry
        // starts at 9, one free column on.
        MenuEntry entry{number--, MenuLabel::parse(decl.text), {}, column, 0};
        entry.width = static_cast<int>(entry.label.shown.size()) + 2;
        column += entry.width + 1;
        for (const std::string& item : decl.items) entry.items.push_back({number--, MenuLabel::parse(item)});
        entries_.push_back(std::move(entry));
    }
}

void MenuModel::reset() {
    bar_ = 0;
    closePullDown();
}

void MenuModel::closePullDown() {
    dropped_ = false;
    item_ = 0;
}

std::optional<std::size_t> MenuModel::openEntry() const {
    if (dropped_ && bar_ < entries_.size() && !entries_[bar_].items.empty()) return bar_;
    return std::nullopt;
}

MenuBox MenuModel::box(std::size_t entry) const {
    const MenuEntry& e = entries_[entry];
    std::size_t widest = 0;
    for (const MenuItem& item : e.items) widest = std::max(widest, item.label.shown.size());
    const int width = static_cast<int>(widest) + 4;  // frame and one blank either side
    // A box that would pass the right edge is moved left: 20 wide at column 70 of 80, it starts at
    // 61 and ends at 80. One wider than the screen starts at column 1.
    const int left = std::max(1, std::min(e.column, screenCols_ - width + 1));
    return MenuBox{kBarRow + 1, left, static_cast<int>(e.items.size()) + 2, width};
}

// Letter 0 must match nothing, because hot() also gives 0 for an entry without a hot letter. When
// two entries share a letter, the first one wins.
std::optional<std::size_t> MenuModel::entryWithHot(char letter) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (letter != 0 && entries_[i].label.hot() == letter) return i;
    return std::nullopt;
}

MenuModel::Outcome MenuModel::moveAlongBar(int step) {
    if (entries_.empty()) return {};
    const auto n = static_cast<int>(entries_.size());
    // Adding n keeps the sum from going negative: one step left from entry 0 of three gives (0 - 1
    // + 3) % 3 = 2. dropped_ is left alone, which is how an open pull-down carries over to the
    // neighbour.
    bar_ = static_cast<std::size_t>((static_cast<int>(bar_) + step + n) % n);
    item_ = 0;
    return {true, std::nullopt};
}

MenuModel::Outcome MenuModel::activate(std::size_t entry) {
    bar_ = entry;
    if (entries_[entry].items.empty()) {
        const int number = entries_[entry].number;
        closePullDown();
        return {true, number};
    }
    dropped_ = true;
    item_ = 0;
    return {true, std::nullopt};
}

MenuModel::Outcome MenuModel::click(int row, int col) {
    if (row == kBarRow) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const MenuEntry& e = entries_[i];
            if (col < e.column || col >= e.column + e.width) continue;
            if (openEntry() == i) {  // a second click on an open entry folds it away
                closePullDown();
                return {true, std::nullopt};
            }
            return activate(i);
        }
        return {};
    }
    if (const auto open = openEntry()) {
        const MenuBox b = box(*open);
        const int itemRow = row - b.top - 1;
        const auto& items = entries_[*open].items;
        // Item row 0 lies just below the top frame line. A click on the side frame level with an
        // item chooses that item, while one on the top or bottom frame line changes nothing.
        if (b.contains(row, col) && itemRow >= 0 && itemRow < static_cast<int>(items.size())) {
            const int number = items[static_cast<std::size_t>(itemRow)].number;
            closePullDown();
            return {true, number};
        }
        if (!b.contains(row, col)) {  // a click beside the pull-down closes it
            closePullDown();
            return {true, std::nullopt};
        }
    }
    return {};
}

MenuModel::Outcome MenuModel::handle(const KeyEvent& event) {
    if (entries_.empty()) return {};
    if (event.code == key::MouseClick || event.code == key::MouseDoubleClick) return click(event.row, event.col);

    // Handled before the open pull-down is looked at, so Alt with a letter reaches the bar from
    // anywhere and never picks an item.
    if (const char a = key::altLetter(event.code)) {
        if (const auto i = entryWithHot(a)) return activate(*i);
        return {};
    }

    const auto open = openEntry();
    switch (event.code) {
        case key::Left:
            return moveAlongBar(-1);
        case key::Right:
            return moveAlongBar(+1);
        case key::Esc:
            // Tests the flag rather than open, so Escape also stops the following while the
            // highlight is on an entry without items.
            if (!dropped_) return {};
            closePullDown();
            return {true, std::nullopt};
        default:
            break;
    }

    if (!open) {
        if (event.code == key::Enter) return activate(bar_);
        if (event.code == key::Down && !entries_[bar_].items.empty()) return activate(bar_);
        if (const auto i = entryWithHot(letterOf(event.code))) return activate(*i);
        return {};
    }

    const auto& items = entries_[*open].items;
    const std::size_t count = items.size();
    switch (event.code) {
        case key::Up:
            // An open entry has at least one item, so count is never 0 here. item_ is unsigned,
            // hence count is added before 1 is taken off: from item 0 of three, (0 + 3 - 1) % 3 =
            // 2.
            item_ = (item_ + count - 1) % count;
            return {true, std::nullopt};
        case key::Down:
            item_ = (item_ + 1) % count;
            return {true, std::nullopt};
        case key::Home:
            item_ = 0;
            return {true, std::nullopt};
        case key::End:
            item_ = count - 1;
            return {true, std::nullopt};
        case key::Enter: {
            // Read before closing, which sets item_ back to 0 and would make this the first item's
            // number.
            const int number = items[item_].number;
            closePullDown();
            return {true, number};
        }
        default:
            break;
    }
    if (const char letter = letterOf(event.code)) {
        for (const MenuItem& item : items) {
            // The first item with the letter wins. A letter no item has is ignored, as plain
            // letters do not reach the bar while a pull-down is open.
            if (item.label.hot() != letter) continue;
            const int number = item.number;
            closePullDown();
            return {true, number};
        }
    }
    return {};
}

}  // namespace zeb

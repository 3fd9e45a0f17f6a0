/*
 * Draws and operates two controls that keep their value in the bound field rather than in the
 * control. The option group works out its chosen radio afresh from the field's text, so a change
 * the program makes to the field shows at the next draw; the control itself remembers just the
 * pointed radio and the mark columns. Keys and clicks end in choose() or toggle(), which write the
 * field and report Completed. The mark columns set by the constructor and fitAround() are shared
 * by drawing and hit testing, so a click on a mark finds its radio.
 */
#include "runtime/screen/choice_controls.h"

#include <cstdlib>
#include <cstring>

#include "runtime/screen/colours.h"
#include "runtime/text/strings.h"

namespace zeb {

OptionGroup::OptionGroup(FieldRef field, std::vector<Radio> radios)
    : field_(field), radios_(std::move(radios)) {
    // Column 0 stands for no mark: a radio whose text starts in column 1 has no cell before it.
    for (const Radio& r : radios_) markCols_.push_back(r.col > 1 ? r.col - 1 : 0);
}

bool OptionGroup::inRadioText(int row, int col) const {
    for (const Radio& r : radios_)
        if (row == r.row && col >= r.col && col < r.col + static_cast<int>(r.text.size())) return true;
    return false;
}

void OptionGroup::fitAround(const CellTaken& taken) {
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const Radio& r = radios_[i];
        // The group's own radio texts count as taken too, so a mark does not overwrite a
        // neighbouring radio on the same row.
        const auto free = [&](int col) { return col >= 1 && !taken(r.row, col) && !inRadioText(r.row, col); };
        // For a 4-character text at column 10 the candidates are columns 9 and 14, tried in that
        // order.
        const int before = r.col - 1, after = r.col + static_cast<int>(r.text.size());
        markCols_[i] = free(before) ? before : free(after) ? after : 0;
    }
}

int OptionGroup::chosen() const {
    const std::string_view value = stringOf(field_.data, field_.size);
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        std::string padded = radios_[i].text;
        // Pads or cuts the text to the field's size before comparing: in a 3-byte field "No" has
        // to match "No ". If several radios match, the first wins.
        padded.resize(field_.size, ' ');
        if (value == padded) return static_cast<int>(i);
    }
    return -1;
}

void OptionGroup::focusGained() {
    const int c = chosen();
    // With no radio chosen the pointer starts at the first one.
    pointed_ = c >= 0 ? c : 0;
}

void OptionGroup::draw(Canvas& canvas, bool focused) {
    const int c = chosen();
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const Radio& radio = radios_[i];
        const bool isChosen = static_cast<int>(i) == c;
        std::uint8_t attr = canvas.windowAttr();
        if (!enabled())
            attr = colours::kUnavailable;
        else if (focused && static_cast<int>(i) == pointed_)
            attr = colours::kPointed;
        else if (isChosen)
            attr = colours::kChosen;
        // A radio that is not chosen gets a blank here, which clears a mark drawn for an earlier
        // choice.
        if (const int mark = markCols_[i]; mark != 0)
            canvas.put(radio.row, mark,
                       Cell{isChosen ? colours::kRadioMark : static_cast<unsigned char>(' '),
                            enabled() ? canvas.windowAttr() : colours::kUnavailable});
        canvas.text(radio.row, radio.col, radio.text, attr);
    }
    if (focused && !radios_.empty()) {
        const Radio& p = radios_[static_cast<std::size_t>(pointed_)];
        // The cursor skips leading blanks: for " Yes" at column 10 it stands in column 11.
        const auto lead = p.text.find_first_not_of(' ');
        canvas.placeCursor(p.row, p.col + (lead == std::string::npos ? 0 : static_cast<int>(lead)));
    }
}

int OptionGroup::radioAt(int row, int col) const {
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const Radio& r = radios_[i];
        const bool onText = col >= r.col && col < r.col + static_cast<int>(r.text.size());
        if (row == r.row && (onText || (markCols_[i] != 0 && col == markCols_[i]))) return static_cast<int>(i);
    }
    return -1;
}

bool OptionGroup::contains(int row, int col) const { return radioAt(row, col) >= 0; }

KeyOutcome OptionGroup::choose(int radio) {
    pointed_ = radio;
    // Choosing the current radio again moves the pointer but reports no completion.
    if (radio == chosen()) return KeyOutcome::Used;
    assignString(field_.data, field_.size, radios_[static_cast<std::size_t>(radio)].text);
    return KeyOutcome::Completed;
}

int OptionGroup::neighbour(KeyCode direction) const {
    const Radio& from = radios_[static_cast<std::size_t>(pointed_)];
    const bool across = direction == key::Left || direction == key::Right;
    const int sign = direction == key::Up || direction == key::Left ? -1 : 1;
    int best = -1;
    int bestAlong = 0, bestAside = 0;
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const Radio& r = radios_[i];
        // How far the radio lies in the direction of the key, and how far to the side of it.
        const int along = sign * (across ? r.col - from.col : r.row - from.row);
        const int aside = std::abs(across ? r.row - from.row : r.col - from.col);
        if (along <= 0 || (across && aside != 0)) continue;  // Left and Right stay on the row
        // Distance along the key's direction comes first, sideways distance only breaks ties. From
        // row 5, column 10, Down prefers a radio at row 6, column 30 to one at row 7, column 10.
        // On a full tie the earlier radio stays.
        if (best < 0 || along < bestAlong || (along == bestAlong && aside < bestAside)) {
            best = static_cast<int>(i);
            bestAlong = along;
            bestAside = aside;
        }
    }
    return best;
}

KeyOutcome OptionGroup::key(KeyCode code) {
    const int n = static_cast<int>(radios_.size());
    if (n == 0) return KeyOutcome::Ignored;
    switch (code) {
        case key::Up:
        case key::Down:
        case key::Left:
        case key::Right:
            // To the nearest radio that way on the screen; at the group's edge the pointer stays.
            if (const int next = neighbour(code); next >= 0) pointed_ = next;
            return KeyOutcome::Used;
        case ' ': return choose(pointed_);
        // Enter on the radio already chosen is left to the caller, whereas space there counts as
        // used.
        case key::Enter: return pointed_ == chosen() ? KeyOutcome::Ignored : choose(pointed_);
        default: break;
    }
    if (key::isCharacter(code)) {
        // The next radio after the pointed one whose text starts with the letter, so that the
        // letter typed again goes on to the next such radio.
        for (int step = 1; step <= n; ++step) {
            // Wraps round and tries the pointed radio last: with 3 radios and the pointer at 2 the
            // order is 0, 1, 2.
            const int i = (pointed_ + step) % n;
            const std::string& t = radios_[static_cast<std::size_t>(i)].text;
            const auto lead = t.find_first_not_of(' ');
            if (lead != std::string::npos && asciiLower(t[lead]) == asciiLower(static_cast<char>(code)))
                return choose(i);
        }
        return KeyOutcome::Used;
    }
    return KeyOutcome::Ignored;
}

KeyOutcome OptionGroup::click(const KeyEvent&, int row, int col) {
    const int radio = radioAt(row, col);
    // A click that hits no radio is used up without changing anything.
    return radio >= 0 ? choose(radio) : KeyOutcome::Used;
}

CheckBox::CheckBox(int row, int col, std::string label, FieldRef flag)
    : row_(row), col_(col), label_(std::move(label)), flag_(flag) {}

bool CheckBox::ticked() const {
    unsigned char value = 0;
    std::memcpy(&value, flag_.data, 1);
    // Any nonzero byte counts as ticked, so a stored 5 shows as ticked and toggles to 0.
    return value != 0;
}

void CheckBox::draw(Canvas& canvas, bool focused) {
    const std::uint8_t attr = enabled() ? canvas.windowAttr() : colours::kUnavailable;
    canvas.text(row_, col_, ticked() ? "[X] " : "[ ] ", focused ? colours::kPointed : attr);
    canvas.text(row_, col_ + 4, label_, attr);
    if (focused) canvas.placeCursor(row_, col_ + 1);
}

bool CheckBox::contains(int row, int col) const {
    // The 4 columns are the box and its blank, as in draw(): a 5-character label at column 10
    // reacts in columns 10 to 18.
    return row == row_ && col >= col_ && col < col_ + 4 + static_cast<int>(label_.size());
}

KeyOutcome CheckBox::toggle() {
    const unsigned char value = ticked() ? 0 : 1;
    std::memcpy(flag_.data, &value, 1);
    return KeyOutcome::Completed;
}

KeyOutcome CheckBox::key(KeyCode code) { return code == ' ' ? toggle() : KeyOutcome::Ignored; }

// The position is not checked here, so the caller must have tested contains() first.
KeyOutcome CheckBox::click(const KeyEvent&, int, int) { return toggle(); }

}  // namespace zeb

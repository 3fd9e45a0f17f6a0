/*
 * Turns a stored label into its shown text and hot letter, then draws the button and answers keys
 * and clicks from that parsed form. A press changes nothing in the button; it is reported as
 * Completed for the caller to act on. Bound keys are answered through isBoundTo(), apart from
 * key(), which handles Enter and space.
 */
#include "runtime/screen/button.h"

#include <algorithm>

#include "runtime/screen/colours.h"
#include "runtime/text/strings.h"

namespace zeb {

// "Save &As|x" gives the shown text "Save As" with hotIndex 5: the index counts shown characters,
// so the "&" itself does not shift it.
ButtonLabel parseButtonLabel(std::string_view stored) {
    ButtonLabel label;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '|') break;
        if (c == '&' && i + 1 < stored.size() && label.hotIndex < 0) {
            if (stored[i + 1] == '&') {  // "&&" shows one ampersand
                label.shown += '&';
                ++i;
                continue;
            }
            label.hotIndex = static_cast<int>(label.shown.size());
            continue;
        }
        label.shown += c;
    }
    // An "&" directly before "|" marks no character: "Go&|x" leaves hotIndex 2 for a text of size
    // 2, which would be read out of range later.
    if (label.hotIndex >= static_cast<int>(label.shown.size())) label.hotIndex = -1;
    return label;
}

Button::Button(int row, int col, std::string_view label, KeyCode boundKey)
    : row_(row), col_(col), label_(parseButtonLabel(label)), bound_(boundKey) {}

void Button::bindKey(KeyCode code) {
    if (code != key::None && !isBoundTo(code)) moreKeys_.push_back(code);
}

bool Button::isBoundTo(KeyCode code) const {
    // A button made without a bound key may hold None in bound_, which must not count as a match.
    if (code == key::None) return false;
    return code == bound_ || std::find(moreKeys_.begin(), moreKeys_.end(), code) != moreKeys_.end();
}

char Button::hotLetter() const {
    if (label_.hotIndex < 0) return 0;
    return asciiLower(label_.shown[static_cast<std::size_t>(label_.hotIndex)]);
}

void Button::draw(Canvas& canvas, bool focused) {
    std::uint8_t attr = focused ? colours::kButtonFocus : colours::kButton;
    std::uint8_t hot = focused ? colours::kButtonFocusHot : colours::kButtonHot;
    // Unavailable wins over focus, and the hot letter loses its own colour too.
    if (!enabled()) attr = hot = colours::kUnavailable;
    canvas.text(row_, col_, label_.shown, attr);
    if (label_.hotIndex >= 0)
        canvas.put(row_, col_ + label_.hotIndex,
                   Cell{static_cast<unsigned char>(label_.shown[static_cast<std::size_t>(label_.hotIndex)]), hot});
    if (focused) canvas.placeCursor(row_, col_ + (label_.hotIndex >= 0 ? label_.hotIndex : 0));
}

bool Button::contains(int row, int col) const {
    return row == row_ && col >= col_ && col < col_ + static_cast<int>(label_.shown.size());
}

KeyOutcome Button::key(KeyCode code) {
    return code == key::Enter || code == ' ' ? KeyOutcome::Completed : KeyOutcome::Ignored;
}

KeyOutcome Button::click(const KeyEvent&, int, int) { return KeyOutcome::Completed; }

}  // namespace zeb

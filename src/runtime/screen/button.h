#pragma once
// A push button. The label is given as stored: "&" marks the hot letter (shown in the hot
// colour, the "&" itself not shown) and "|" ends the label (not shown, nor anything after it).
#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/control.h"

namespace zeb {

// The label as shown and the position of its hot letter in it (-1 when none).
struct ButtonLabel {
    std::string shown;
    int hotIndex = -1;
};
ButtonLabel parseButtonLabel(std::string_view stored);

class Button : public Control {
public:
    // boundKey: a key that presses the button from anywhere in the window (Insert, Delete,
    // Enter, Esc, kCommitKey); a button bound to Enter is the window's default button.
    Button(int row, int col, std::string_view label, KeyCode boundKey);

    const std::string& shownLabel() const { return label_.shown; }
    // One more key that presses the button from anywhere in the window.
    void bindKey(KeyCode code);
    // Pressed by Escape, the button stores what the focused field holds instead of dropping it.
    void keepTyping() { keepsTyping_ = true; }
    bool keepsTyping() const override { return keepsTyping_; }

    void draw(Canvas& canvas, bool focused) override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode code) override;
    KeyOutcome click(const KeyEvent& event, int row, int col) override;
    char hotLetter() const override;
    KeyCode boundKey() const override { return bound_; }
    bool isBoundTo(KeyCode code) const override;
    bool isButton() const override { return true; }

private:
    int row_, col_;
    ButtonLabel label_;
    KeyCode bound_;
    std::vector<KeyCode> moreKeys_;
    bool keepsTyping_ = false;
};

}  // namespace zeb

#pragma once
// An entry field: the field shown through a picture, edited in place. The typed text is at
// most the picture's width; Left/Right, Home/End, Backspace/Delete edit it, Insert switches
// between inserting and overwriting. Leaving the entry stores the text through the picture;
// a number or date the picture refuses leaves the field as it was and keeps the focus.
#include <string>
#include <string_view>

#include "runtime/core/field.h"
#include "runtime/screen/control.h"
#include "runtime/text/picture.h"

namespace zeb {

class Entry : public Control {
public:
    Entry(int row, int col, Picture picture, FieldRef field);

    const std::string& editText() const { return text_; }
    bool insertMode() const { return insert_; }

    void draw(Canvas& canvas, bool focused) override;
    void reload() override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode code) override;
    KeyOutcome click(const KeyEvent& event, int row, int col) override;
    void focusGained() override;
    LeaveOutcome leave() override;
    void abandon() override;

private:
    std::string fieldText() const;  // the field as it is to be edited (no padding)

    int row_, col_;
    Picture picture_;
    FieldRef field_;
    std::string original_;  // the text when editing began
    std::string text_;
    int cursor_ = 0;
    bool insert_ = true;
    bool editing_ = false;
};

// A field shown through a picture; it never takes the focus.
class DisplayField : public Control {
public:
    DisplayField(int row, int col, Picture picture, FieldRef field);

    bool takesFocus() const override { return false; }
    void draw(Canvas& canvas, bool focused) override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode) override { return KeyOutcome::Ignored; }

private:
    int row_, col_;
    Picture picture_;
    FieldRef field_;
};

}  // namespace zeb

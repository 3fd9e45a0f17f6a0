#pragma once
// An entry field: the field shown through a picture, edited in place. Left/Right, Home/End,
// Backspace/Delete edit it, Insert switches between inserting and overwriting. Leaving the
// entry stores the text through the picture; a number or date the picture refuses leaves the
// field as it was and keeps the focus.
//
// How much may be typed is the entry's width rule (EntryWidth): by default the picture's
// width, which is how a form limits a name on purpose ("@s20" on a 40-character field takes at
// most 20). EntryWidth::Field lets a string entry hold as much as its field, the text
// scrolling sideways within the picture's width so that the cursor stays in view (a 64-
// character file name typed through "@s32"). Numbers and dates are always typed within their
// picture.
#include <string>
#include <string_view>

#include "runtime/core/field.h"
#include "runtime/screen/control.h"
#include "runtime/text/picture.h"

namespace zeb {

enum class EntryWidth {
    Picture,  // type at most the picture's width
    Field,    // type up to the field's size, scrolling within the picture's width
};

class Entry : public Control {
public:
    Entry(int row, int col, Picture picture, FieldRef field, EntryWidth width = EntryWidth::Picture);

    const std::string& editText() const { return text_; }
    int maxLength() const { return maxLength_; }
    // The first character of the text shown in the entry's first column while editing.
    int scrollOffset() const { return scroll_; }
    bool insertMode() const { return insert_; }

    void draw(Canvas& canvas, bool focused) override;
    void reload() override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode code) override;
    KeyOutcome click(const KeyEvent& event, int row, int col) override;
    void focusGained() override;
    LeaveOutcome leave() override;
    std::string refusalReason() const override;
    void abandon() override;

private:
    std::string fieldText() const;  // the field as it is to be edited (no padding)
    void startEditing();
    KeyOutcome edit(KeyCode code);
    // Moves the shown part of the text so that the cursor is in view, showing as much text as
    // fits.
    void scrollToCursor();

    int row_, col_;
    Picture picture_;
    FieldRef field_;
    int maxLength_;
    std::string original_;  // the text when editing began
    std::string text_;
    int cursor_ = 0;
    int scroll_ = 0;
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

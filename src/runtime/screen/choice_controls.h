#pragma once
// Option group and check box.
//
// An option group stores the text of the chosen radio, exactly as written (a leading blank
// included), blank padded to the field; a field that matches no radio shows none chosen.
// The arrow keys point to the nearest radio that way on the screen (Down: the one below);
// space, Enter or a click chooses; a letter chooses the next radio that starts with it.
// The chosen radio carries a mark in the cell before its text; where that cell shows something
// else (the group's prompt ends there), the mark goes in the cell after the text instead.
// A check box stores 1 when ticked and 0 when clear in a BYTE field.
#include <string>
#include <vector>

#include "runtime/core/field.h"
#include "runtime/screen/control.h"

namespace zeb {

struct Radio {
    int row;
    int col;
    std::string text;
};

class OptionGroup : public Control {
public:
    OptionGroup(FieldRef field, std::vector<Radio> radios);

    // The radio whose text the field holds, 0-based; -1 when none.
    int chosen() const;
    int pointed() const { return pointed_; }

    void draw(Canvas& canvas, bool focused) override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode code) override;
    KeyOutcome click(const KeyEvent& event, int row, int col) override;
    void focusGained() override;
    void fitAround(const CellTaken& taken) override;
    // The column of radio i's mark, 0 when no cell beside it is free.
    int markCol(int i) const { return markCols_[static_cast<std::size_t>(i)]; }

private:
    int radioAt(int row, int col) const;
    bool inRadioText(int row, int col) const;
    // The radio an arrow key points to from the pointed one, by their places on the screen;
    // -1 when there is none that way.
    int neighbour(KeyCode direction) const;
    KeyOutcome choose(int radio);

    FieldRef field_;
    std::vector<Radio> radios_;
    std::vector<int> markCols_;
    int pointed_ = 0;
};

class CheckBox : public Control {
public:
    CheckBox(int row, int col, std::string label, FieldRef flag);

    bool ticked() const;

    void draw(Canvas& canvas, bool focused) override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode code) override;
    KeyOutcome click(const KeyEvent& event, int row, int col) override;

private:
    KeyOutcome toggle();

    int row_, col_;
    std::string label_;
    FieldRef flag_;
};

}  // namespace zeb

#pragma once
// A window: a rectangle of the screen with static items (texts, block frames, boxes, pictures)
// and numbered controls. Controls are numbered 1, 2, ... in the order they are declared;
// static items and the radios inside an option group are not counted. Items are drawn in
// declaration order, so a text declared after a box interrupts the box's edge.
//
//   Window w(25, 80, Placement::at(1, 1));
//   w.text(1, 23, "Project Development Software Screen");
//   int list = w.list(4, 4, 10, 50, source, 3);
//   w.displayOnly(7, 62, "@d2", dateField);
//   w.button(23, 63, "  E&xit  ", key::Esc);
//   w.open();
//   int c = w.accept();
//
// Opening draws the window over what is beneath and remembers that; closing (or destroying
// an open window) puts it back. Focus moves with Tab / Shift+Tab and mouse clicks; Enter on a
// control that does not use it presses the default button (the one bound to Enter) or, when
// there is none, moves on like Tab. A button's bound key presses it from anywhere in the
// window unless the focused control uses that key itself (a list takes Enter, Insert and
// Delete; an entry takes Insert and Delete). See control.h for when each control completes.
//
// A control may be hidden: it is not drawn (its cells show the window's background and static
// items, and any control it covered) and takes no focus, keys, clicks or bound keys until it is
// shown again. Two controls that share a place on the screen take turns this way.
//
// Pasted text (keys.h: PasteStart .. PasteEnd) is typed text: it never presses a button, and a
// line break in it starts a new line in a text box and ends the paste anywhere else (the rest
// is dropped). A character the files cannot hold is refused with the bell and a reason.
//
// Ranges of control numbers: (0, 0) means every control; a last of 0 means just `first`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/cell.h"
#include "runtime/core/field.h"
#include "runtime/screen/button.h"
#include "runtime/screen/choice_controls.h"
#include "runtime/screen/colours.h"
#include "runtime/screen/control.h"
#include "runtime/screen/entry.h"
#include "runtime/screen/list_control.h"
#include "runtime/screen/text_box.h"

namespace zeb {

struct Placement {
    int row = 0;  // 0 = centred
    int col = 0;
    static Placement at(int row, int col) { return {row, col}; }
    static Placement centred() { return {}; }
};

// Tees set into the edges of a single-line box.
struct BoxTees {
    std::vector<int> leftRows;     // 0xC3 in the left edge at these rows
    std::vector<int> bottomCols;   // 0xC1 (T-up) in the bottom edge at these columns
    std::vector<int> topCols;      // 0xC2 (T-down) in the top edge at these columns
};

class Window {
public:
    Window(int rows, int cols, Placement where = Placement::centred(),
           std::uint8_t attr = colours::kWindow);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::uint8_t attr() const { return attr_; }

    // ---- static items
    // Text in code page 437 bytes; without an attribute it takes the window's.
    void text(int row, int col, std::string_view bytes, std::optional<std::uint8_t> attr = {});
    // `count` copies of a character, across (repeat) or down (repeatDown).
    void repeat(int row, int col, unsigned char ch, int count, std::optional<std::uint8_t> attr = {});
    void repeatDown(int row, int col, unsigned char ch, int count, std::optional<std::uint8_t> attr = {});
    // A single-line box from (top, left) to (bottom, right), corners included.
    void box(int top, int left, int bottom, int right, BoxTees tees = {},
             std::optional<std::uint8_t> attr = {});
    // A double-line box from (top, left) to (bottom, right), corners included.
    void doubleBox(int top, int left, int bottom, int right, std::optional<std::uint8_t> attr = {});
    // The block frame of the program's dialogs around the whole window: a top row of full
    // blocks (or full blocks at its ends and upper-half blocks between), a bottom row of a full
    // block, lower-half blocks and a full block, and a column of full blocks down each side.
    // The top row takes `topAttr`, the sides and the bottom row `frameAttr`.
    enum class FrameTop { FullBlocks, UpperHalfBlocks };
    void blockFrame(FrameTop top, std::optional<std::uint8_t> topAttr = {},
                    std::optional<std::uint8_t> frameAttr = {});
    // A block of cells (a picture), row-major, `height` x `width`.
    void cells(int row, int col, int height, int width, std::vector<Cell> cells);

    // ---- controls; each returns its number
    int list(int row, int col, int rows, int cols, ListSource& source, int headingRows = 0);
    int button(int row, int col, std::string_view label, KeyCode boundKey = key::None);
    // One more key for button n, pressing it like its bound key (the default button of a form
    // also answering the commit key). Aborts when control n is no button. When several buttons
    // answer one key, the first declared is pressed.
    void bindKey(int button, KeyCode code);
    // A button bound to Escape drops what is being typed in the focused field when it is
    // pressed. After keepTyping(n), button n stores it instead, as leaving with Tab would, for
    // the forms that go on showing what was typed; text the picture refuses is still dropped,
    // so that leaving never gets stuck on it.
    void keepTyping(int button);
    // Button n's label as shown, without the blanks around it ("  C&ancel  |": "Cancel"), for
    // messages that tell the user which button to press. Aborts when control n is no button.
    std::string buttonText(int button);
    // An invalid picture text is a programming error and aborts with a message. `width`
    // tells how much may be typed: the picture's width, or (for a string) the field's size
    // scrolled within the picture; see entry.h.
    int entry(int row, int col, std::string_view picture, FieldRef field,
              EntryWidth width = EntryWidth::Picture);
    int displayOnly(int row, int col, std::string_view picture, FieldRef field);
    int textBox(int row, int col, int rows, int cols, FieldRef memo);
    // A text box that shows a memo for reading: it takes the focus and scrolls, but no typing.
    int readOnlyTextBox(int row, int col, int rows, int cols, FieldRef memo);
    int displayOnlyTextBox(int row, int col, int rows, int cols, FieldRef memo);
    int optionGroup(FieldRef field, std::vector<Radio> radios);
    int checkBox(int row, int col, std::string_view label, FieldRef flag);

    int lastControl() const { return static_cast<int>(controls_.size()); }
    Control& control(int n);
    ListControl& listControl(int n);  // aborts when control n is no list

    // ---- lifecycle
    void open();
    void close();
    bool isOpen() const { return open_; }
    // The screen position of the window's top left cell (valid once open).
    int screenRow() const { return top_; }
    int screenCol() const { return left_; }

    // Draws the window again: its static items and controls first..last, the controls taking
    // their fields' values afresh.
    void display(int first = 0, int last = 0);
    void disable(int first, int last = 0);
    void enable(int first, int last = 0);
    bool isEnabled(int n) const;
    void hide(int first, int last = 0);
    void unhide(int first, int last = 0);
    bool isHidden(int n) const;

    // Gives control n the focus; for a list, entry (when not 0) is the line to highlight.
    void select(int n, int entry = 0);
    int focused() const { return focus_; }
    // The control that had the focus when the last button was pressed, so that a press that
    // does nothing can give the focus back.
    int focusBeforePress() const { return focusBeforePress_; }

    // Runs the window until a control completes; returns its number (also completed()).
    int accept();
    // Waits for one event and handles it; returns the control it completed, or 0.
    int handleOneEvent();
    int completed() const { return completed_; }

    // A control whose completion is due without waiting for the user (a button press that
    // follows the completion of an entry, or one posted by the program): the next accept
    // returns it first. 0 = none.
    int pending() const { return pending_; }
    void post(int n) { pending_ = n; }
    void clearPending() { pending_ = 0; }

private:
    struct Item {
        enum class Kind { Text, Repeat, RepeatDown, Box, Cells } kind;
        int row, col, height, width;
        std::string bytes;        // text, or the repeated character
        std::uint8_t attr;
        BoxTees tees;
        std::vector<Cell> cells;
    };

    int add(std::unique_ptr<Control> control);
    Canvas canvas();
    void drawItem(Canvas& canvas, const Item& item);
    // Whether the cell shows a static item or a shown control other than `except` (cells
    // outside the window count as taken).
    bool cellTaken(int row, int col, int except) const;
    // Lets every control fit what it adds around its text between what else the window shows.
    void fitControls();
    void drawControl(int n);
    void placeCursor();
    // Draws the whole window as it stands, without taking the fields afresh.
    void paint();
    bool usable(int n) const;
    // The controls of a range (see above) as first..last, within the window's controls.
    std::pair<int, int> range(int first, int last) const;
    void setRange(int first, int last, bool on);
    void setHidden(int first, int last, bool on);
    // After the focused control became unusable: the focus goes to the first usable one.
    void refocus();
    int nextFocusable(int from, int step) const;
    void firstFocus();
    // What leaving the focused control does with what was typed in it.
    enum class Typing {
        Store,         // stores it; text the picture refuses keeps the focus in place
        Drop,          // drops it (Escape never gets stuck on text the picture refuses)
        StoreOrDrop,   // stores it where the picture takes it, drops it otherwise
    };
    // Leaves the focused control for `target` (or the next/previous one); returns the
    // control that completed by being left, or 0. `moved` tells whether focus moved.
    int moveFocus(int target, bool& moved, Typing typing = Typing::Store);
    int press(int button);
    int buttonForKey(KeyCode code) const;
    int buttonForLetter(char letter) const;
    int controlAt(int screenRow, int screenCol) const;
    int handle(const KeyEvent& event);

    int rows_, cols_;
    Placement where_;
    std::uint8_t attr_;
    std::vector<Item> items_;
    std::vector<std::unique_ptr<Control>> controls_;
    bool open_ = false;
    int top_ = 1, left_ = 1;
    std::vector<Cell> beneath_;
    int focus_ = 0;
    int focusBeforePress_ = 0;
    int completed_ = 0;
    int pending_ = 0;
    bool pasting_ = false;   // between the start and the end of a bracketed paste
    bool pasteCut_ = false;  // a line break ended the paste before its end came
};

}  // namespace zeb

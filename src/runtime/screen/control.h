#pragma once
// The common shape of the controls of a window, and the canvas they draw on.
//
// Rows and columns a control is given are relative to its window (1, 1 = the window's top left
// cell), like every position of a window.
//
// Completion (what makes Window::accept return a control's number):
//   button        when pressed: Enter or space on it, a click, its hot letter (Alt+letter
//                 anywhere, the plain letter while a button has the focus), its bound keys
//   entry         when the user leaves it (Tab, Shift+Tab, Enter, a click elsewhere, a button
//                 pressed) after changing its text and the text was stored in the field;
//                 text the picture refuses keeps the field as it was and the focus in place.
//                 A button bound to Escape (Cancel, Exit) drops the typed text instead, so
//                 that leaving a form never gets stuck on a refused value, unless the
//                 window made it keep the typing (Window::keepTyping)
//   text box      when left after a change (Enter in a text box starts a new line)
//   option group  when a radio is chosen (click, or space/Enter on the radio pointed at with
//                 the arrow keys), so that a window can react to the choice at once
//   check box     when toggled (space or a click)
//   list          on Enter, a double click on a line, Insert and Delete; the key that ended
//                 it is the screen's last key code. Highlight moves are reported to the
//                 list's owner through its highlight hook, not by completion.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/cell.h"
#include "runtime/screen/keys.h"
#include "runtime/screen/screen.h"

namespace zeb {

// A window's area of the screen; draws clipped to the window.
class Canvas {
public:
    Canvas(Screen& screen, int top, int left, int height, int width, std::uint8_t windowAttr)
        : screen_(screen), top_(top), left_(left), height_(height), width_(width),
          windowAttr_(windowAttr) {}
    std::uint8_t windowAttr() const { return windowAttr_; }
    void put(int row, int col, Cell cell);
    void text(int row, int col, std::string_view bytes, std::uint8_t attr);
    void repeat(int row, int col, unsigned char ch, int count, std::uint8_t attr);
    void placeCursor(int row, int col);

private:
    Screen& screen_;
    int top_, left_, height_, width_;
    std::uint8_t windowAttr_;
};

enum class KeyOutcome { Ignored, Used, Completed };
enum class LeaveOutcome { Unchanged, Changed, Refused };

class Control {
public:
    virtual ~Control() = default;

    virtual bool takesFocus() const { return true; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // A hidden control is neither drawn nor operated; its window shows what lies beneath it.
    bool hidden() const { return hidden_; }
    void setHidden(bool on) { hidden_ = on; }

    // Draws the control; a focused control also places the cursor where typing goes.
    virtual void draw(Canvas& canvas, bool focused) = 0;
    // Takes the field's value afresh (after the program changed the record behind it).
    virtual void reload() {}
    virtual bool contains(int row, int col) const = 0;
    // Tells the control which cells of its window show something else (a text, a frame,
    // another control), so that what it adds around its own text covers none of them.
    using CellTaken = std::function<bool(int row, int col)>;
    virtual void fitAround(const CellTaken&) {}

    // A key for the focused control (never Tab/Shift+Tab or mouse events).
    virtual KeyOutcome key(KeyCode code) = 0;
    // A click (or double click) inside the control, which has the focus by then.
    virtual KeyOutcome click(const KeyEvent& event, int row, int col);
    virtual void focusGained() {}
    // The focus is about to go elsewhere: stores what was typed.
    virtual LeaveOutcome leave() { return LeaveOutcome::Unchanged; }
    // After leave() refused: one line telling the user what to type instead ("" for none).
    virtual std::string refusalReason() const { return {}; }
    // The focus goes without storing what was typed (Escape, the window closing, the program
    // moving the focus): the field keeps its value.
    virtual void abandon() {}

    // Buttons only: the hot letter (lower case, 0 = none), the bound key given when the button
    // was made (0 = none), and whether a key presses it (that key or one bound later).
    virtual char hotLetter() const { return 0; }
    virtual KeyCode boundKey() const { return key::None; }
    virtual bool isBoundTo(KeyCode) const { return false; }
    virtual bool isButton() const { return false; }
    // Buttons bound to Escape: whether pressing it stores what the focused field holds (see
    // Window::keepTyping) rather than dropping it.
    virtual bool keepsTyping() const { return false; }

private:
    bool enabled_ = true;
    bool hidden_ = false;
};

}  // namespace zeb

/*
 * Runs a window of static items and numbered controls, and turns key and mouse events into the
 * numbers of completed controls. Items and controls use rows and columns counted from 1 inside the
 * window; open() fixes where that lies on the screen and saves the cells beneath, and close() puts
 * them back. accept() repeats handleOneEvent(), which passes one event to handle() and redraws the
 * controls. focus_ names the control that takes keys, 0 for none, and leaving a control may store
 * its field, drop the typing or be refused. A button press that first completes another control
 * waits in pending_ for the next call.
 */
#include "runtime/screen/window.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime/screen/glyphs.h"
#include "runtime/text/strings.h"

namespace zeb {
namespace {

using namespace glyph;

constexpr std::string_view kNotStorableReason =
    "That character cannot be stored: the files hold code page 437 characters only";

// For mistakes in the calling program, not in user input: it prints the detail and aborts. The
// detail is printed with an explicit length because a string_view need not end in a zero byte.
[[noreturn]] void misuse(const char* what, std::string_view detail) {
    std::fprintf(stderr, "zebdict: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

Picture pictureOf(std::string_view text) {
    auto picture = parsePicture(text);
    if (!picture) misuse("invalid picture in a window", text);
    return *picture;
}

}  // namespace

Window::Window(int rows, int cols, Placement where, std::uint8_t attr)
    : rows_(rows), cols_(cols), where_(where), attr_(attr) {}

// An open window is closed here while its controls still exist, as close() calls the focused one.
Window::~Window() { close(); }

// ---- static items

void Window::text(int row, int col, std::string_view bytes, std::optional<std::uint8_t> attr) {
    // The colour is settled when the item is added. Height and width are kept for each kind of
    // item because cellTaken() tests this rectangle.
    items_.push_back({Item::Kind::Text, row, col, 1, static_cast<int>(bytes.size()),
                      std::string(bytes), attr.value_or(attr_), {}, {}});
}

void Window::repeat(int row, int col, unsigned char ch, int count, std::optional<std::uint8_t> attr) {
    items_.push_back({Item::Kind::Repeat, row, col, 1, count, std::string(1, static_cast<char>(ch)),
                      attr.value_or(attr_), {}, {}});
}

void Window::repeatDown(int row, int col, unsigned char ch, int count, std::optional<std::uint8_t> attr) {
    items_.push_back({Item::Kind::RepeatDown, row, col, count, 1,
                      std::string(1, static_cast<char>(ch)), attr.value_or(attr_), {}, {}});
}

void Window::blockFrame(FrameTop top, std::optional<std::uint8_t> topAttr, std::optional<std::uint8_t> frameAttr) {
    using namespace glyph;
    // The corners are items of their own, the upper two in the top colour and the lower two in the
    // frame colour. In a window of 10 x 40 the top bar fills columns 2 to 39 and the sides rows 2
    // to 9.
    repeat(1, 1, kFullBlock, 1, topAttr);
    repeat(1, 2, top == FrameTop::FullBlocks ? kFullBlock : kUpperHalf, cols_ - 2, topAttr);
    repeat(1, cols_, kFullBlock, 1, topAttr);
    repeatDown(2, 1, kFullBlock, rows_ - 2, frameAttr);
    repeatDown(2, cols_, kFullBlock, rows_ - 2, frameAttr);
    repeat(rows_, 1, kFullBlock, 1, frameAttr);
    repeat(rows_, 2, kLowerHalf, cols_ - 2, frameAttr);
    repeat(rows_, cols_, kFullBlock, 1, frameAttr);
}

// Both corners are inclusive: rows 2 to 6 and columns 3 to 20 make an item 5 high and 18 wide. The
// tees are rows and columns of the window, not offsets from the box.
void Window::box(int top, int left, int bottom, int right, BoxTees tees, std::optional<std::uint8_t> attr) {
    items_.push_back({Item::Kind::Box, top, left, bottom - top + 1, right - left + 1, {},
                      attr.value_or(attr_), std::move(tees), {}});
}

// Built from eight line and corner items instead of one Box, so the inside stays free for
// cellTaken() without a special case.
void Window::doubleBox(int top, int left, int bottom, int right, std::optional<std::uint8_t> attr) {
    repeat(top, left + 1, kDoubleHorizontal, right - left - 1, attr);
    repeat(bottom, left + 1, kDoubleHorizontal, right - left - 1, attr);
    repeatDown(top + 1, left, kDoubleVertical, bottom - top - 1, attr);
    repeatDown(top + 1, right, kDoubleVertical, bottom - top - 1, attr);
    repeat(top, left, kDoubleTopLeft, 1, attr);
    repeat(top, right, kDoubleTopRight, 1, attr);
    repeat(bottom, left, kDoubleBottomLeft, 1, attr);
    repeat(bottom, right, kDoubleBottomRight, 1, attr);
}

// The cells run row by row. With a width of 10, the cell at row offset 2 and column offset 3 is
// number 23; positions past the end of the vector are left undrawn, though cellTaken() counts them
// as taken.
void Window::cells(int row, int col, int height, int width, std::vector<Cell> cells) {
    items_.push_back({Item::Kind::Cells, row, col, height, width, {}, attr_, {}, std::move(cells)});
}

void Window::drawItem(Canvas& canvas, const Item& item) {
    const auto ch = item.bytes.empty() ? static_cast<unsigned char>(' ')
                                       : static_cast<unsigned char>(item.bytes[0]);
    switch (item.kind) {
        case Item::Kind::Text: canvas.text(item.row, item.col, item.bytes, item.attr); break;
        case Item::Kind::Repeat: canvas.repeat(item.row, item.col, ch, item.width, item.attr); break;
        case Item::Kind::RepeatDown:
            for (int r = 0; r < item.height; ++r) canvas.put(item.row + r, item.col, Cell{ch, item.attr});
            break;
        case Item::Kind::Box: {
            const int bottom = item.row + item.height - 1, right = item.col + item.width - 1;
            canvas.repeat(item.row, item.col + 1, kHorizontal, item.width - 2, item.attr);
            canvas.repeat(bottom, item.col + 1, kHorizontal, item.width - 2, item.attr);
            for (int r = item.row + 1; r < bottom; ++r) {
                canvas.put(r, item.col, Cell{kVertical, item.attr});
                canvas.put(r, right, Cell{kVertical, item.attr});
            }
            // Corners and then tees come after the lines, because the tees replace line characters
            // already drawn.
            canvas.put(item.row, item.col, Cell{kTopLeft, item.attr});
            canvas.put(item.row, right, Cell{kTopRight, item.attr});
            canvas.put(bottom, item.col, Cell{kBottomLeft, item.attr});
            canvas.put(bottom, right, Cell{kBottomRight, item.attr});
            for (int r : item.tees.leftRows) canvas.put(r, item.col, Cell{kTeeLeft, item.attr});
            for (int c : item.tees.bottomCols) canvas.put(bottom, c, Cell{kTeeUp, item.attr});
            for (int c : item.tees.topCols) canvas.put(item.row, c, Cell{kTeeDown, item.attr});
            break;
        }
        case Item::Kind::Cells:
            for (int r = 0; r < item.height; ++r)
                for (int c = 0; c < item.width; ++c) {
                    const auto i = static_cast<std::size_t>(r * item.width + c);
                    if (i < item.cells.size()) canvas.put(item.row + r, item.col + c, item.cells[i]);
                }
            break;
    }
}

// Tells a control being fitted whether a cell belongs to something else. Hidden controls take no
// room, and except is the number of the asking control, which would otherwise be blocked by its
// own cells.
bool Window::cellTaken(int row, int col, int except) const {
    // Cells outside the window count as taken, so a control that fits itself by this answer stays
    // inside.
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return true;
    for (const Item& item : items_) {
        const int bottom = item.row + item.height - 1, right = item.col + item.width - 1;
        if (row < item.row || row > bottom || col < item.col || col > right) continue;
        switch (item.kind) {
            case Item::Kind::Text:  // a prompt's trailing blank shows nothing
                if (item.bytes[static_cast<std::size_t>(col - item.col)] != ' ') return true;
                break;
            case Item::Kind::Box:  // only the edges: a box frames other items
                if (row == item.row || row == bottom || col == item.col || col == right) return true;
                break;
            case Item::Kind::Repeat:
            case Item::Kind::RepeatDown:
            case Item::Kind::Cells: return true;
        }
    }
    for (int n = 1; n <= lastControl(); ++n) {
        const Control& c = *controls_[static_cast<std::size_t>(n - 1)];
        if (n != except && !c.hidden() && c.contains(row, col)) return true;
    }
    return false;
}

// Runs at opening and whenever controls are hidden or shown. Items and controls added to an open
// window are considered at the next of these.
void Window::fitControls() {
    for (int n = 1; n <= lastControl(); ++n)
        control(n).fitAround([this, n](int row, int col) { return cellTaken(row, col, n); });
}

// ---- controls

int Window::add(std::unique_ptr<Control> control) {
    controls_.push_back(std::move(control));
    return lastControl();
}

int Window::list(int row, int col, int rows, int cols, ListSource& source, int headingRows) {
    return add(std::make_unique<ListControl>(row, col, rows, cols, source, headingRows));
}

int Window::button(int row, int col, std::string_view label, KeyCode boundKey) {
    return add(std::make_unique<Button>(row, col, label, boundKey));
}

int Window::entry(int row, int col, std::string_view picture, FieldRef field, EntryWidth width) {
    return add(std::make_unique<Entry>(row, col, pictureOf(picture), field, width));
}

int Window::displayOnly(int row, int col, std::string_view picture, FieldRef field) {
    return add(std::make_unique<DisplayField>(row, col, pictureOf(picture), field));
}

int Window::textBox(int row, int col, int rows, int cols, FieldRef memo) {
    return add(std::make_unique<TextBox>(row, col, rows, cols, memo));
}

int Window::readOnlyTextBox(int row, int col, int rows, int cols, FieldRef memo) {
    return add(std::make_unique<TextBox>(row, col, rows, cols, memo, TextBoxUse::ReadOnly));
}

int Window::displayOnlyTextBox(int row, int col, int rows, int cols, FieldRef memo) {
    return add(std::make_unique<TextBox>(row, col, rows, cols, memo, TextBoxUse::DisplayOnly));
}

int Window::optionGroup(FieldRef field, std::vector<Radio> radios) {
    return add(std::make_unique<OptionGroup>(field, std::move(radios)));
}

int Window::checkBox(int row, int col, std::string_view label, FieldRef flag) {
    return add(std::make_unique<CheckBox>(row, col, std::string(label), flag));
}

void Window::bindKey(int button, KeyCode code) {
    // control() has already aborted on a number out of range; the cast then catches a control of
    // another kind.
    auto* b = dynamic_cast<Button*>(&control(button));
    if (b == nullptr) misuse("control is no button", std::to_string(button));
    b->bindKey(code);
}

std::string Window::buttonText(int button) {
    auto* b = dynamic_cast<Button*>(&control(button));
    if (b == nullptr) misuse("control is no button", std::to_string(button));
    return std::string(trim(b->shownLabel()));
}

void Window::keepTyping(int button) {
    auto* b = dynamic_cast<Button*>(&control(button));
    if (b == nullptr) misuse("control is no button", std::to_string(button));
    b->keepTyping();
}

// The reference is to the object the pointer owns, so adding further controls does not invalidate
// it.
Control& Window::control(int n) {
    if (n < 1 || n > lastControl()) misuse("no such control", std::to_string(n));
    return *controls_[static_cast<std::size_t>(n - 1)];
}

ListControl& Window::listControl(int n) {
    auto* list = dynamic_cast<ListControl*>(&control(n));
    if (list == nullptr) misuse("control is no list", std::to_string(n));
    return *list;
}

// ---- lifecycle and drawing

Canvas Window::canvas() { return Canvas(screen(), top_, left_, rows_, cols_, attr_); }

// Opening an open window does nothing. The focus from an earlier opening, or set by select()
// beforehand, is kept if that control is still usable.
void Window::open() {
    if (open_) return;
    Screen& s = screen();
    // A position of 0 or less means centred: 11 rows on 25 lines give (25 - 11) / 2 + 1 = 8, so
    // rows 8 to 18. A window larger than the screen starts at 1.
    top_ = where_.row > 0 ? where_.row : std::max(1, (s.lines() - rows_) / 2 + 1);
    left_ = where_.col > 0 ? where_.col : std::max(1, (s.cols() - cols_) / 2 + 1);
    // Must come before any drawing, or close() would put back the window's own cells.
    beneath_ = s.save(top_, left_, rows_, cols_);
    // Set before display(), which does nothing for a closed window.
    open_ = true;
    fitControls();
    if (!usable(focus_)) firstFocus();
    if (focus_ != 0) control(focus_).focusGained();
    display();
}

void Window::close() {
    if (!open_) return;
    // What was being typed is not kept for the next opening, which shows the fields afresh.
    if (focus_ != 0) control(focus_).abandon();
    Screen& s = screen();
    // Puts back the cells as they were at opening, so overlapping windows have to be closed in the
    // reverse order of their opening.
    s.restore(top_, left_, rows_, cols_, beneath_);
    beneath_.clear();
    open_ = false;
    s.hideCursor();
    s.refresh();
}

// Draws without refreshing the screen; the callers do that once after all their drawing.
void Window::drawControl(int n) {
    Control& c = control(n);
    if (c.hidden()) return;
    Canvas area = canvas();
    c.draw(area, n == focus_);
}

// Has to follow the drawing of the other controls, so that the focused one has the last word on
// the cursor.
void Window::placeCursor() {
    Screen& s = screen();
    s.hideCursor();
    if (focus_ != 0) drawControl(focus_);  // a focused control places the cursor as it draws
}

// The order matters: background, then items, then controls, each drawn over the one before. Fields
// are not read again here; display() does that.
void Window::paint() {
    Canvas c = canvas();
    screen().fill(top_, left_, rows_, cols_, Cell{' ', attr_});
    for (const Item& item : items_) drawItem(c, item);
    for (int n = 1; n <= lastControl(); ++n) drawControl(n);
    placeCursor();
    screen().refresh();
}

// With 5 controls, (0, 0) gives 1 to 5, (3, 0) gives 3 to 3 and (4, 9) gives 4 to 5. A first
// number past the end, such as (7, 0), gives 7 to 5, over which the callers' loops do not run.
std::pair<int, int> Window::range(int first, int last) const {
    if (first == 0) return {1, lastControl()};
    if (last == 0) last = first;
    return {std::max(1, first), std::min(last, lastControl())};
}

void Window::display(int first, int last) {
    if (!open_) return;
    const auto [from, to] = range(first, last);
    // All the controls in the range read their fields before the first is drawn. In a text box
    // being edited this replaces the typed text.
    for (int n = from; n <= to; ++n) control(n).reload();
    if (first == 0) {
        paint();
        return;
    }
    for (int n = from; n <= to; ++n) drawControl(n);
    placeCursor();
    screen().refresh();
}

bool Window::usable(int n) const {
    if (n < 1 || n > lastControl()) return false;
    const Control& c = *controls_[static_cast<std::size_t>(n - 1)];
    return c.enabled() && !c.hidden() && c.takesFocus();
}

// Tries every control once, wrapping round at the ends. The last one tried is from itself, so a
// sole usable control is its own successor; 0 means that none is usable.
int Window::nextFocusable(int from, int step) const {
    const int count = lastControl();
    if (from == 0 && step < 0) from = count + 1;  // without a focus, backwards starts at the end
    for (int i = 1; i <= count; ++i) {
        // Adding count before the second remainder keeps it from being negative: with 5 controls,
        // going back from 1 gives (-1 + 5) % 5 + 1 = 5.
        const int n = ((from - 1 + step * i) % count + count) % count + 1;
        if (usable(n)) return n;
    }
    return 0;
}

void Window::firstFocus() { focus_ = nextFocusable(0, 1); }

// Called after controls change state. If the focused control can no longer be used, its typing is
// dropped without a completion and the first usable control takes over; a window that had no focus
// may gain one.
void Window::refocus() {
    if (usable(focus_)) return;
    if (focus_ != 0) control(focus_).abandon();
    firstFocus();
    if (focus_ != 0) control(focus_).focusGained();
}

void Window::disable(int first, int last) { setRange(first, last, false); }
void Window::enable(int first, int last) { setRange(first, last, true); }

void Window::setRange(int first, int last, bool on) {
    const auto [from, to] = range(first, last);
    for (int n = from; n <= to; ++n) control(n).setEnabled(on);
    refocus();
    // A range starting at 1 instead of 0 reloads and redraws the controls but leaves the static
    // items alone.
    if (open_) display(1, lastControl());
}

bool Window::isEnabled(int n) const {
    return n >= 1 && n <= lastControl() && controls_[static_cast<std::size_t>(n - 1)]->enabled();
}

void Window::hide(int first, int last) { setHidden(first, last, true); }
void Window::unhide(int first, int last) { setHidden(first, last, false); }

void Window::setHidden(int first, int last, bool on) {
    const auto [from, to] = range(first, last);
    for (int n = from; n <= to; ++n) control(n).setHidden(on);
    fitControls();  // the cells a hidden control leaves may now be free, or taken again
    refocus();
    // A control that went leaves cells that only the window as a whole can fill again.
    if (open_) paint();
}

bool Window::isHidden(int n) const {
    return n >= 1 && n <= lastControl() && controls_[static_cast<std::size_t>(n - 1)]->hidden();
}

// Moves the focus by program: the old control is abandoned, not left, so its typing is not stored
// and no completion is reported. A list entry is highlighted even when the list cannot take the
// focus.
void Window::select(int n, int entry) {
    if (n < 1 || n > lastControl()) return;
    if (entry != 0) {
        if (auto* list = dynamic_cast<ListControl*>(&control(n))) list->highlight(entry);
    }
    if (usable(n) && n != focus_) {
        const int old = focus_;
        if (old != 0) control(old).abandon();
        focus_ = n;
        control(n).focusGained();
        // Drawn again so that it no longer looks focused.
        if (open_ && old != 0) drawControl(old);
    }
    if (open_) {
        drawControl(n);
        placeCursor();
        screen().refresh();
    }
}

// ---- the event loop

int Window::moveFocus(int target, bool& moved, Typing typing) {
    // Returns the number of the control that was left if its field changed, otherwise 0. A refusal
    // also returns 0, so callers that need to know must look at moved.
    moved = false;
    const int old = focus_;
    LeaveOutcome outcome = LeaveOutcome::Unchanged;
    if (old != 0 && old != target) {
        Control& c = control(old);
        if (typing == Typing::Drop) {
            c.abandon();
        } else {
            outcome = c.leave();
        }
        // StoreOrDrop tries to store first and gives up only refused typing, so the focus moves in
        // any case.
        if (outcome == LeaveOutcome::Refused && typing == Typing::StoreOrDrop) {
            c.abandon();
            outcome = LeaveOutcome::Unchanged;
        }
        if (outcome == LeaveOutcome::Refused) {
            // The focus stays, so the user must be told why.
            if (const std::string why = c.refusalReason(); !why.empty())
                screen().refuse(why);
            else
                screen().alert();
            return 0;
        }
    }
    focus_ = target;
    if (target != old) control(target).focusGained();
    moved = true;
    return outcome == LeaveOutcome::Changed ? old : 0;
}

// Returns the button, or first the control whose changed field the press completes. If control 2
// was changed and button 5 is pressed, this returns 2 and the next handleOneEvent() returns 5.
int Window::press(int button) {
    // Taken before moveFocus() puts the focus on the button.
    focusBeforePress_ = focus_;
    if (button != focus_) {
        bool moved = false;
        const Control& b = control(button);
        // A button bound to Esc drops unfinished typing unless keepTyping() was called for it; for
        // other buttons a refused entry stops the press.
        const Typing typing = !b.isBoundTo(key::Esc) ? Typing::Store
                              : b.keepsTyping()       ? Typing::StoreOrDrop
                                                      : Typing::Drop;
        const int left = moveFocus(button, moved, typing);
        if (!moved) return 0;
        if (left != 0) {  // the entry that was left completes first; the press follows
            pending_ = button;
            return left;
        }
    }
    return button;
}

// Disabled and hidden buttons are passed over, so the same key can serve several buttons of which
// one is available at a time.
int Window::buttonForKey(KeyCode code) const {
    for (int n = 1; n <= lastControl(); ++n) {
        const Control& c = *controls_[static_cast<std::size_t>(n - 1)];
        if (c.isButton() && c.enabled() && !c.hidden() && c.isBoundTo(code)) return n;
    }
    return 0;
}

int Window::buttonForLetter(char letter) const {
    letter = asciiLower(letter);
    // Zero is turned away so that it cannot match a hotLetter() of 0.
    if (letter == 0) return 0;
    for (int n = 1; n <= lastControl(); ++n) {
        const Control& c = *controls_[static_cast<std::size_t>(n - 1)];
        if (c.isButton() && c.enabled() && !c.hidden() && c.hotLetter() == letter) return n;
    }
    return 0;
}

// Turns screen positions into window positions: with left_ at 21, screen column 25 is column 5. A
// control that cannot take the focus is not found, so a click on it does nothing.
int Window::controlAt(int screenRow, int screenCol) const {
    const int row = screenRow - top_ + 1, col = screenCol - left_ + 1;
    for (int n = 1; n <= lastControl(); ++n)
        if (usable(n) && controls_[static_cast<std::size_t>(n - 1)]->contains(row, col)) return n;
    return 0;
}

// Returns the number of a completed control, or 0. The order sets the priority: paste marks, mouse
// and Tab come first, then the focused control, and only keys it ignores reach Alt letters, bound
// buttons and Enter as a move to the next control.
int Window::handle(const KeyEvent& event) {
    const KeyCode code = event.code;
    bool moved = false;

    // Both marks clear pasteCut_, so a cut paste swallows input only up to its end.
    if (code == key::PasteStart || code == key::PasteEnd) {
        pasting_ = code == key::PasteStart;
        pasteCut_ = false;
        return 0;
    }
    if (pasteCut_) return 0;  // the rest of a paste that an entry ended
    if (code == key::NotStorable) {
        screen().refuse(kNotStorableReason);
        return 0;
    }
    if (code == key::PasteBreak) {
        // A new line where the control takes one (a text box); elsewhere the paste ends here.
        if (usable(focus_) && control(focus_).key(code) != KeyOutcome::Ignored) return 0;
        // Outside a paste this stays false; otherwise a lone break would swallow the keys that
        // follow.
        pasteCut_ = pasting_;
        return 0;
    }
    // Pasted text is text: it never presses a button by its letters.
    if (pasting_ && key::isCharacter(code) && usable(focus_) && control(focus_).isButton()) return 0;

    if (key::isMouse(code)) {
        const int n = controlAt(event.row, event.col);
        if (n == 0) return 0;
        if (control(n).isButton()) return press(n);
        if (n != focus_) {
            const int left = moveFocus(n, moved);
            if (!moved) return 0;
            if (left != 0) {  // the click reaches its control once the completion is handled
                screen().pressEvent(event);
                return left;
            }
        }
        // Reached only with the focus on the clicked control, so a text box has its working copy
        // before the click sets the cursor.
        const KeyOutcome outcome = control(n).click(event, event.row - top_ + 1, event.col - left_ + 1);
        return outcome == KeyOutcome::Completed ? n : 0;
    }

    if (code == key::Tab || code == key::ShiftTab) {
        const int target = nextFocusable(focus_, code == key::Tab ? 1 : -1);
        // When the focused control is the only usable one it is not left, and what was typed there
        // stays unstored.
        return target == 0 || target == focus_ ? 0 : moveFocus(target, moved);
    }

    if (usable(focus_)) {
        Control& c = control(focus_);
        // On a button a plain letter works like Alt with that letter, and one that matches no
        // button is swallowed. The blank goes on to the button's own key().
        if (c.isButton() && key::isCharacter(code) && code != ' ') {
            const int b = buttonForLetter(static_cast<char>(code));
            return b != 0 ? press(b) : 0;
        }
        const KeyOutcome outcome = c.key(code);
        if (outcome == KeyOutcome::Completed) return focus_;
        if (outcome == KeyOutcome::Used) return 0;
        // Arrows that a button ignores walk through the focusable controls, wrapping at the ends,
        // and report no completion.
        if (c.isButton() && (code == key::Left || code == key::Up || code == key::Right || code == key::Down)) {
            const int step = code == key::Left || code == key::Up ? -1 : 1;
            const int target = nextFocusable(focus_, step);
            if (target != 0) moveFocus(target, moved);
            return 0;
        }
    }

    if (const char letter = key::altLetter(code)) {
        const int b = buttonForLetter(letter);
        return b != 0 ? press(b) : 0;
    }
    if (const int b = buttonForKey(code)) return press(b);
    // Enter gets here only if neither the focused control nor a bound button took it; it then
    // moves on like Tab.
    if (code == key::Enter) {
        const int target = nextFocusable(focus_, 1);
        return target == 0 || target == focus_ ? 0 : moveFocus(target, moved);
    }
    return 0;
}

int Window::handleOneEvent() {
    if (!open_) open();
    // The waiting press is cleared before it is checked, so it is lost for good if the caller
    // disabled or hid the button while handling the completion before it.
    if (const int due = std::exchange(pending_, 0); isEnabled(due) && !isHidden(due)) {
        completed_ = due;
        return completed_;
    }
    placeCursor();
    const KeyEvent event = screen().nextEvent();
    const int done = handle(event);
    // All controls are redrawn, not just the focused one, since an event can move the focus or
    // change a field that others show.
    for (int n = 1; n <= lastControl(); ++n) drawControl(n);
    placeCursor();
    if (done != 0) {
        completed_ = done;
        // The caller acts on the completion before asking for another event, so the screen is
        // brought up to date first.
        screen().refresh();
    }
    return done;
}

// Leaves the window open, so the caller can handle the completed control and call again.
int Window::accept() {
    for (;;) {
        if (const int done = handleOneEvent()) return done;
    }
}

}  // namespace zeb

#pragma once
// A multi-line text box on a memo field: rows x cols on screen, the text wrapped at blanks
// (runtime/text/word_wrap.h; a word longer than the box is cut) and scrolled to keep the
// cursor in view. The wrapping is only how the text is shown: it never changes the text. Line breaks are stored as carriage return
// + line feed; the text never grows beyond the memo's length. Cursor keys, Home/End (of the
// line), PgUp/PgDn, Backspace/Delete and Enter (a new line) edit it. A read-only box takes the
// focus so that the cursor keys scroll through a memo longer than the box, but no typing; a
// display-only box shows the memo and takes no focus.
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/core/field.h"
#include "runtime/screen/control.h"

namespace zeb {

enum class TextBoxUse { Editable, ReadOnly, DisplayOnly };

class TextBox : public Control {
public:
    TextBox(int row, int col, int rows, int cols, FieldRef memo, TextBoxUse use = TextBoxUse::Editable);

    const std::string& text() const { return text_; }
    int cursor() const { return cursor_; }

    bool takesFocus() const override { return use_ != TextBoxUse::DisplayOnly; }
    void draw(Canvas& canvas, bool focused) override;
    void reload() override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode code) override;
    KeyOutcome click(const KeyEvent& event, int row, int col) override;
    void focusGained() override;
    LeaveOutcome leave() override;
    void abandon() override;

private:
    struct VisualLine {
        int start;   // byte offset in text_
        int length;  // bytes shown (line break and the blanks of a wrap excluded)
        int next;    // where the next line starts when this one wraps; -1 at a paragraph's end
        // The cursor's last column on the line: after its text, or on its last character when
        // a word was cut there (the column after is the next line's first).
        int lastColumn() const { return next == start + length ? std::max(0, length - 1) : length; }
    };
    std::vector<VisualLine> layout() const;
    int lineOf(const std::vector<VisualLine>& lines, int offset) const;
    void insertBytes(std::string_view bytes);

    int row_, col_, rows_, cols_;
    FieldRef memo_;
    TextBoxUse use_;
    std::string original_;
    std::string text_;
    int cursor_ = 0;
    int firstLine_ = 0;
    bool editing_ = false;
};

}  // namespace zeb

/*
 * Edits a working copy of the memo and shows it through a wrapped view that is computed anew for
 * each drawing, key and click. Gaining the focus copies the memo into text_ and original_; keys
 * and clicks then change only text_ and cursor_, and leave() writes the copy back if it differs,
 * while abandon() drops it. The cursor is a byte offset in text_, so rows and columns are derived
 * from it through layout() and lineOf(). Outside editing, each drawing reads the memo again from
 * its first line.
 */
#include "runtime/screen/text_box.h"

#include <algorithm>

#include "runtime/screen/colours.h"
#include "runtime/text/strings.h"
#include "runtime/text/word_wrap.h"

namespace zeb {
namespace {

std::string clipped(FieldRef memo) { return std::string{clip(stringOf(memo.data, memo.size))}; }

// Length of the line break at offset i (CR LF, LF or CR), 0 when there is none.
int breakAt(const std::string& text, int i) {
    const auto n = static_cast<int>(text.size());
    if (i >= n) return 0;
    if (text[static_cast<std::size_t>(i)] == '\r')
        return i + 1 < n && text[static_cast<std::size_t>(i + 1)] == '\n' ? 2 : 1;
    return text[static_cast<std::size_t>(i)] == '\n' ? 1 : 0;
}

}  // namespace

// A width of at least 1 keeps the wrapping loop in layout() and the cols_ - 1 in draw()
// meaningful.
TextBox::TextBox(int row, int col, int rows, int cols, FieldRef memo, TextBoxUse use)
    : row_(row), col_(col), rows_(rows), cols_(std::max(1, cols)), memo_(memo), use_(use) {}

// The result has at least one line, even for empty text, which gives {0, 0, -1}; callers index it
// without a check. The starts never decrease, and lineOf() relies on that.
std::vector<TextBox::VisualLine> TextBox::layout() const {
    std::vector<VisualLine> lines;
    const auto n = static_cast<int>(text_.size());
    const std::string_view text = text_;
    int start = 0;
    for (;;) {
        int end = start;
        while (end < n && breakAt(text_, end) == 0) ++end;
        // The paragraph [start, end) in lines of the box width, wrapped at blanks; a paragraph
        // whose last line is full gets an empty line after it, where the cursor goes on typing.
        int at = start;
        // The loop ends only if each turn moves at forward, so wrapCut() must return at least 1
        // here unless blanks follow. In a box 5 wide, "hello world" with a cut of 5 gives {0, 5,
        // 6}: the blank at offset 5 belongs to no line.
        while (end - at > cols_) {
            const int cut = static_cast<int>(wrapCut(text.substr(static_cast<std::size_t>(at),
                                                                  static_cast<std::size_t>(end - at)),
                                                      static_cast<std::size_t>(cols_)));
            int next = at + cut;
            while (next < end && text_[static_cast<std::size_t>(next)] == ' ') ++next;
            lines.push_back({at, cut, next});
            at = next;
        }
        lines.push_back({at, end - at, -1});
        // With "world" from offset 6 filling all 5 columns, {11, 0, -1} follows, so the cursor at
        // offset 11 has a column of its own.
        if (end - at == cols_) lines.push_back({end, 0, -1});
        if (end >= n) break;
        start = end + breakAt(text_, end);
        // Text that ends in a line break still needs a line after it: "abc" with CR LF gives {0,
        // 3, -1} and {5, 0, -1}.
        if (start >= n) {
            lines.push_back({start, 0, -1});
            break;
        }
    }
    return lines;
}

// The last line starting at or before the offset wins, so the end of a full paragraph falls on the
// empty line after it. An offset among the blanks skipped by a wrap stays on the line before them.
int TextBox::lineOf(const std::vector<VisualLine>& lines, int offset) const {
    int found = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)].start <= offset) found = i;
    return found;
}

// A second call during editing changes nothing, so typed text and the cursor survive it.
void TextBox::focusGained() {
    if (editing_) return;
    original_ = text_ = clipped(memo_);
    cursor_ = 0;
    firstLine_ = 0;
    editing_ = true;
}

// While editing, this replaces typed text by the memo's present content and sends the cursor back
// to the start. Otherwise nothing is needed, as draw() reads the memo itself.
void TextBox::reload() {
    if (!editing_) return;
    original_ = text_ = clipped(memo_);
    cursor_ = 0;
    firstLine_ = 0;
}

// Never refuses. The memo is written only when the text differs from what focusGained() or
// reload() took, so moving through a box reports no change.
LeaveOutcome TextBox::leave() {
    if (!editing_) return LeaveOutcome::Unchanged;
    editing_ = false;
    if (text_ == original_) return LeaveOutcome::Unchanged;
    assignString(memo_.data, memo_.size, text_);
    return LeaveOutcome::Changed;
}

void TextBox::abandon() { editing_ = false; }

void TextBox::draw(Canvas& canvas, bool focused) {
    if (!editing_) {
        text_ = clipped(memo_);
        firstLine_ = 0;
    }
    const auto lines = layout();
    const int cursorLine = lineOf(lines, cursor_);
    if (focused && editing_) {
        if (cursorLine < firstLine_) firstLine_ = cursorLine;
        if (cursorLine >= firstLine_ + rows_) firstLine_ = cursorLine - rows_ + 1;
    }
    const std::uint8_t attr = !enabled() ? colours::kUnavailable
                              : focused  ? colours::kEntryFocus
                                         : colours::kEntry;
    for (int r = 0; r < rows_; ++r) {
        std::string shown;
        const int index = firstLine_ + r;
        if (index < static_cast<int>(lines.size())) {
            const auto& line = lines[static_cast<std::size_t>(index)];
            shown = text_.substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.length));
        }
        // Blanks up to the full width, also on rows past the text, overwrite what was drawn there
        // before.
        shown.resize(static_cast<std::size_t>(cols_), ' ');
        canvas.text(row_ + r, col_, shown, attr);
    }
    if (focused && editing_) {
        const int column = cursor_ - lines[static_cast<std::size_t>(cursorLine)].start;
        // The column can reach cols_ when the cursor stands on blanks skipped by a wrap; it is
        // then shown in the last column.
        canvas.placeCursor(row_ + cursorLine - firstLine_, col_ + std::min(column, cols_ - 1));
    }
}

bool TextBox::contains(int row, int col) const {
    return row >= row_ && row < row_ + rows_ && col >= col_ && col < col_ + cols_;
}

// All or nothing, so a CR LF pair is never split: with 99 of 100 bytes used, Enter inserts
// nothing.
void TextBox::insertBytes(std::string_view bytes) {
    if (text_.size() + bytes.size() > memo_.size) return;  // the memo is full
    text_.insert(static_cast<std::size_t>(cursor_), bytes);
    cursor_ += static_cast<int>(bytes.size());
}

KeyOutcome TextBox::key(KeyCode code) {
    const bool edits = key::isCharacter(code) || code == key::Enter || code == key::PasteBreak ||
                       code == key::Backspace || code == key::Delete;
    // Ignored lets the window go on with the key, so Enter in a read-only box can still press a
    // bound button or move the focus.
    if (edits && use_ == TextBoxUse::ReadOnly) return KeyOutcome::Ignored;
    if (key::isCharacter(code)) {
        insertBytes(std::string(1, static_cast<char>(code)));
        return KeyOutcome::Used;
    }
    const auto lines = layout();
    const int line = lineOf(lines, cursor_);
    const int column = cursor_ - lines[static_cast<std::size_t>(line)].start;
    // The column comes from the present cursor and is not remembered, so passing through a short
    // line shortens it for the lines after.
    const auto toLine = [&](int target) {
        target = std::clamp(target, 0, static_cast<int>(lines.size()) - 1);
        const auto& l = lines[static_cast<std::size_t>(target)];
        cursor_ = l.start + std::min(column, l.lastColumn());
    };
    // Offsets inside a CR LF pair are never cursor positions.
    const auto insidePair = [&](int at) {
        return at > 0 && at < static_cast<int>(text_.size()) &&
               text_[static_cast<std::size_t>(at - 1)] == '\r' && text_[static_cast<std::size_t>(at)] == '\n';
    };
    switch (code) {
        case key::Enter:
        case key::PasteBreak: insertBytes("\r\n"); return KeyOutcome::Used;
        case key::Left:
            // In "a", CR, LF, "b" the step left from offset 3 reaches 2, inside the pair, and goes
            // on to 1. Right goes from 1 to 3 in the same way.
            if (cursor_ > 0 && insidePair(--cursor_)) --cursor_;
            return KeyOutcome::Used;
        case key::Right:
            if (cursor_ < static_cast<int>(text_.size()) && insidePair(++cursor_)) ++cursor_;
            return KeyOutcome::Used;
        case key::Up: toLine(line - 1); return KeyOutcome::Used;
        case key::Down: toLine(line + 1); return KeyOutcome::Used;
        case key::PgUp: toLine(line - rows_); return KeyOutcome::Used;
        case key::PgDn: toLine(line + rows_); return KeyOutcome::Used;
        case key::Home: cursor_ = lines[static_cast<std::size_t>(line)].start; return KeyOutcome::Used;
        case key::End:
            cursor_ = lines[static_cast<std::size_t>(line)].start + lines[static_cast<std::size_t>(line)].lastColumn();
            return KeyOutcome::Used;
        case key::Backspace:
            if (cursor_ > 0) {
                // A CR LF before the cursor goes as a whole; erasing only the LF would leave a
                // lone CR, which still counts as a line break.
                const int from = insidePair(cursor_ - 1) ? cursor_ - 2 : cursor_ - 1;
                text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(cursor_ - from));
                cursor_ = from;
            }
            return KeyOutcome::Used;
        case key::Delete:
            if (cursor_ < static_cast<int>(text_.size())) {
                const int length = breakAt(text_, cursor_) == 2 ? 2 : 1;
                text_.erase(static_cast<std::size_t>(cursor_), static_cast<std::size_t>(length));
            }
            return KeyOutcome::Used;
        default: return KeyOutcome::Ignored;
    }
}

// The row and column are the window's, not the screen's. A click below the text goes to the last
// line, and one right of a line's text to its lastColumn().
KeyOutcome TextBox::click(const KeyEvent&, int row, int col) {
    const auto lines = layout();
    const int target = std::clamp(firstLine_ + (row - row_), 0, static_cast<int>(lines.size()) - 1);
    const auto& l = lines[static_cast<std::size_t>(target)];
    cursor_ = l.start + std::clamp(col - col_, 0, l.lastColumn());
    return KeyOutcome::Used;
}

}  // namespace zeb

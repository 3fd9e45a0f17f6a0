#include "runtime/screen/list_control.h"

#include <algorithm>

#include "runtime/screen/colours.h"
#include "runtime/screen/screen.h"

namespace zeb {
namespace {

// Home and End move toward a line so far off that the shift asked of a paging source is at
// least kShiftToEnd, which makes it bring its first or last part.
constexpr int kFar = 2 * ListSource::kShiftToEnd;

// How far Left and Right move the view of lines wider than the list.
constexpr int kColumnStep = 8;
// Characters further apart than this start the locator afresh.
constexpr long long kLocatorPauseMs = 1000;

// `from` must not be negative, or the conversion to size_t makes it huge and the whole text is
// erased. From 8 and width 5, "CUSTOMER FILE" gives " FILE".
std::string fitted(std::string text, int from, int width) {
    text.erase(0, std::min(text.size(), static_cast<std::size_t>(from)));
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

std::size_t shownLength(const std::string& line) {
    const std::size_t last = line.find_last_not_of(' ');
    return last == std::string::npos ? 0 : last + 1;
}

}  // namespace

// Holds the source by reference, so the source must outlive the control and be able to answer
// count() already here.
ListControl::ListControl(int row, int col, int rows, int cols, ListSource& source, int headingRows)
    : row_(row), col_(col), rows_(rows), cols_(cols), source_(source),
      headingRows_(std::clamp(headingRows, 0, rows)) {
    top_ = firstData();
    clamp();
}

bool ListControl::isFull() { return source_.count() - headingRows_ >= dataRows(); }

void ListControl::clamp() {
    const int n = source_.count();
    if (n < firstData()) {
        highlight_ = 0;
        top_ = firstData();
        return;
    }
    highlight_ = std::clamp(highlight_, firstData(), n);
    const int rows = std::max(1, dataRows());
    top_ = std::min(top_, std::max(firstData(), n - rows + 1));  // no empty rows below the end
    if (highlight_ < top_) top_ = highlight_;
    if (highlight_ > top_ + rows - 1) top_ = highlight_ - rows + 1;
    // Paging up near the start can bring in a top_ before the first scrolling line, which would
    // show headings twice.
    top_ = std::max(top_, firstData());
}

void ListControl::highlight(int n) {
    highlight_ = n;
    clamp();
}

void ListControl::reload() { clamp(); }

void ListControl::moveTo(int wanted, bool keepRow) {
    const int n = source_.count();
    if (n < firstData()) return;
    const int rows = std::max(1, dataRows());
    const int rowInView = highlight_ - top_;
    // The lines the view needs after the move; a source holding only part of a longer
    // sequence is asked to shift so that it holds them.
    const int firstNeeded = keepRow ? wanted - rowInView : wanted;
    const int lastNeeded = keepRow ? wanted + (rows - 1 - rowInView) : wanted;
    int shifted = 0;
    if (lastNeeded > n) {
        shifted = source_.shift(lastNeeded - n);
    } else if (firstNeeded < firstData()) {
        shifted = source_.shift(firstNeeded - firstData());
    }
    wanted -= shifted;
    const int before = highlight_ - shifted;  // the old highlighted line, renumbered
    // The count is asked again because a shift may change it; the inner max keeps the upper bound
    // from falling below the lower, which std::clamp does not allow.
    highlight_ = std::clamp(wanted, firstData(), std::max(firstData(), source_.count()));
    top_ = keepRow ? highlight_ - rowInView : top_ - shifted;
    clamp();
    // A shift alone also calls the hook, since the highlighted line may then have another number.
    if ((highlight_ != before || shifted != 0) && moved_) moved_(highlight_);
}

void ListControl::draw(Canvas& canvas, bool focused) {
    const int n = source_.count();
    for (int r = 1; r <= rows_; ++r) {
        std::string text;
        std::uint8_t attr = colours::kListLine;
        if (r <= headingRows_) {
            if (r <= n) text = source_.line(r);
            attr = colours::kListHeading;
        } else {
            const int line = top_ + (r - headingRows_ - 1);
            if (line <= n) text = source_.line(line);
            if (line == highlight_) attr = focused ? colours::kListHighlight : colours::kListHighlightIdle;
        }
        canvas.text(row_ + r - 1, col_, fitted(std::move(text), left_, cols_), attr);
    }
    if (focused) {
        if (highlight_ != 0)
            canvas.placeCursor(row_ + headingRows_ + (highlight_ - top_), col_);
        else
            canvas.placeCursor(row_ + headingRows_, col_);
    }
}

int ListControl::widestInView() {
    const int n = source_.count();
    std::size_t widest = 0;
    for (int line = 1; line <= std::min(n, headingRows_); ++line) widest = std::max(widest, shownLength(source_.line(line)));
    for (int line = top_; line <= std::min(n, top_ + dataRows() - 1); ++line)
        widest = std::max(widest, shownLength(source_.line(line)));
    return static_cast<int>(widest);
}

// With the widest line in view 90 long and 78 columns, Right moves to 8, then stops at 12. If the
// view has since reached shorter lines, either key can still bring left_ back.
KeyOutcome ListControl::scrollAcross(int step) {
    const int furthest = widestInView() - cols_;
    if (furthest <= 0 && left_ == 0) return KeyOutcome::Ignored;
    left_ = std::clamp(left_ + step, 0, std::max(0, furthest));
    return KeyOutcome::Used;
}

bool ListControl::contains(int row, int col) const {
    return row >= row_ && row < row_ + rows_ && col >= col_ && col < col_ + cols_;
}

KeyOutcome ListControl::key(KeyCode code) {
    if (key::isCharacter(code)) {
        // A character typed after a pause starts a new search, as the user means by it.
        const long long at = screen().lastKeyAtMs();
        if (at - locatorKeyAtMs_ > kLocatorPauseMs) locator_.clear();
        locatorKeyAtMs_ = at;
        locator_ += static_cast<char>(code);
        int found = source_.locate(locator_, firstData());
        if (found == 0 && locator_.size() > 1) {  // a new first letter starts a new search
            locator_ = std::string(1, static_cast<char>(code));
            found = source_.locate(locator_, firstData());
        }
        if (found != 0)
            moveTo(found, false);
        else
            locator_.clear();
        return KeyOutcome::Used;
    }
    if (code == key::Backspace && !locator_.empty()) {
        locator_.pop_back();
        return KeyOutcome::Used;
    }
    locator_.clear();
    switch (code) {
        case key::Up: moveTo(highlight_ - 1, false); return KeyOutcome::Used;
        case key::Down: moveTo(highlight_ + 1, false); return KeyOutcome::Used;
        case key::PgUp: moveTo(highlight_ - std::max(1, dataRows()), true); return KeyOutcome::Used;
        case key::PgDn: moveTo(highlight_ + std::max(1, dataRows()), true); return KeyOutcome::Used;
        case key::Home: moveTo(-kFar, false); return KeyOutcome::Used;
        case key::Left: return scrollAcross(-kColumnStep);
        case key::Right: return scrollAcross(kColumnStep);
        // (A source holding more lines than kFar is asked for its last one itself.)
        case key::End: moveTo(std::max(kFar, source_.count()), false); return KeyOutcome::Used;
        case key::Enter:
        case key::Insert:
        case key::Delete: return KeyOutcome::Completed;
        default: return KeyOutcome::Ignored;
    }
}

KeyOutcome ListControl::click(const KeyEvent& event, int row, int) {
    locator_.clear();
    const int r = row - row_ + 1;
    if (r <= headingRows_) return KeyOutcome::Used;
    // The reverse of the row-to-line sum in draw; the two must change together.
    const int line = top_ + (r - headingRows_ - 1);
    if (line > source_.count()) return KeyOutcome::Used;
    // The highlight moves before Completed is returned, so the caller finds the double-clicked
    // line highlighted.
    moveTo(line, false);
    return event.code == key::MouseDoubleClick ? KeyOutcome::Completed : KeyOutcome::Used;
}

}  // namespace zeb

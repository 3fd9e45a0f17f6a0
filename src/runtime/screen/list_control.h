#pragma once
// A list box: `rows` screen lines of `cols` columns over a ListSource. The first `headingRows`
// lines of the source stand fixed at the top; the lines below them scroll with Up/Down,
// PgUp/PgDn, Home/End and a click. Lines wider than the list are cut at its right edge; Left
// and Right move the view across them, headings included. Typed characters form a type-ahead
// locator that moves the highlight to the first line beginning with them (any other key, or a
// pause of a second between two characters, starts the locator afresh).
#include <functional>
#include <string>

#include "runtime/screen/control.h"
#include "runtime/lists/list_source.h"

namespace zeb {

class ListControl : public Control {
public:
    ListControl(int row, int col, int rows, int cols, ListSource& source, int headingRows);

    // The highlighted line of the source (0 when there is nothing to highlight).
    int highlighted() const { return highlight_; }
    // Highlights line n (clamped to the lines there are) and brings it into view; the
    // highlight hook is not called, since the program itself asked for it.
    void highlight(int n);
    // The first scrolling line in view, and how many scrolling lines fit.
    int top() const { return top_; }
    int dataRows() const { return rows_ - headingRows_; }
    int headingRows() const { return headingRows_; }
    // True when the source has at least as many lines below the headings as fit in view.
    bool isFull();
    ListSource& source() { return source_; }

    // Shows the lines from `column` (0-based) on, as Left and Right would.
    void showFromColumn(int column) { left_ = column < 0 ? 0 : column; }

    // Called with the new highlighted line whenever the user moves the highlight.
    void onHighlightMoved(std::function<void(int)> hook) { moved_ = std::move(hook); }

    void draw(Canvas& canvas, bool focused) override;
    void reload() override;
    bool contains(int row, int col) const override;
    KeyOutcome key(KeyCode code) override;
    KeyOutcome click(const KeyEvent& event, int row, int col) override;

private:
    void clamp();
    // User movement: shifts the source when needed and calls the hook. keepRow keeps the
    // highlight on the same screen row (paging); otherwise the view scrolls as little as it can.
    void moveTo(int wanted, bool keepRow);
    int firstData() const { return headingRows_ + 1; }
    // The longest line in view, trailing blanks left out.
    int widestInView();
    KeyOutcome scrollAcross(int step);

    int row_, col_, rows_, cols_;
    ListSource& source_;
    int headingRows_;
    int highlight_ = 0;
    int top_ = 0;
    int left_ = 0;  // the first column of the lines in view, 0-based
    std::string locator_;
    long long locatorKeyAtMs_ = 0;  // when the last character of the locator was typed
    std::function<void(int)> moved_;
};

}  // namespace zeb

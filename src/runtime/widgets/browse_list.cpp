/*
 * Runs a list window from functions stored beforehand: run() opens the window, starts the browse
 * and answers each report of Browse::step() with a stored function or one of the two answer
 * methods, whose ListNext decides whether the loop goes on. The configuring calls return the
 * object, so they chain. showIn() and formatLine() must come before run(), which uses the window
 * pointer and the line function without testing them; the highlight hook and the key and button
 * handlers may be left out.
 */
#include "runtime/widgets/browse_list.h"

#include "runtime/screen/screen.h"

namespace zeb {

BrowseList& BrowseList::showIn(Window& window, int listControl, std::vector<std::string> headings) {
    window_ = &window;
    list_ = listControl;
    headings_ = std::move(headings);
    return *this;
}

BrowseList& BrowseList::formatLine(std::function<std::string()> line) {
    line_ = std::move(line);
    return *this;
}

BrowseList& BrowseList::onHighlightMoved(std::function<void()> hook) {
    highlightMoved_ = std::move(hook);
    return *this;
}

BrowseList& BrowseList::onListKey(KeyCode key, ListHandler handler) {
    listKeys_[key] = std::move(handler);
    return *this;
}

BrowseList& BrowseList::onButton(int control, ListHandler handler) {
    buttons_[control] = std::move(handler);
    return *this;
}

BrowseList& BrowseList::whenEmpty(EmptyFileRule rule) {
    empty_ = std::move(rule);
    return *this;
}

BrowseList& BrowseList::callsForm(std::function<void()> form, FormButtons b) {
    // The browse leaves the highlighted record in the buffers as the file's current record,
    // which is the record the form changes or deletes.
    const auto call = [form, b](KeyCode request) {
        if (b.setsKeyCode) screen().setLastKey(request);
        form();
    };
    const auto add = [this, call] {
        zeb::clearBuffers(file_);
        call(key::Insert);
    };
    const auto fromList = [form] {
        form();
        return ListNext::KeepBrowsing;
    };
    const auto thenFocusList = [this](auto action) {
        // The action runs first, so the form is finished before the focus moves back to the list.
        return [this, action] {
            action();
            window_->select(list_);
            return ListNext::KeepBrowsing;
        };
    };
    // On the list the key code is already the key that completed it.
    onListKey(key::Insert, [add] {
        add();
        return ListNext::KeepBrowsing;
    });
    onListKey(key::Enter, fromList);
    onListKey(key::MouseDoubleClick, fromList);
    onListKey(key::Delete, fromList);
    onButton(b.add, thenFocusList(add));
    onButton(b.change, thenFocusList([call] { call(key::Enter); }));
    onButton(b.remove, thenFocusList([call] { call(key::Delete); }));
    // All of this goes through the ordinary setters, so a later onListKey, onButton or whenEmpty
    // for the same key or control replaces the answer set here.
    return whenEmpty({.add = b.add, .firstDisabled = b.change, .lastDisabled = b.remove, .call = add});
}

void BrowseList::run() {
    Window& w = *window_;
    browse_.end();  // an empty list, before the headings go in
    w.open();
    w.display();
    browse_.setHeadings(headings_);
    browse_.start(file_, key_, w, list_);
    for (;;) {
        ListNext next = ListNext::KeepBrowsing;
        switch (browse_.step()) {
            case BrowseEvent::FormatLine: browse_.setLine(line_()); break;
            case BrowseEvent::HighlightMoved:
                if (highlightMoved_) highlightMoved_();
                break;
            case BrowseEvent::NothingToList: next = answerEmptyFile(); break;
            case BrowseEvent::ControlEvent: next = answerControl(); break;
            case BrowseEvent::CallAgain: break;
        }
        // A break above ends only the switch, so the wish to leave is carried in next and tested
        // here.
        if (next == ListNext::Leave) return finish();
    }
}

ListNext BrowseList::answerEmptyFile() {
    Window& w = *window_;
    zeb::clearBuffers(file_);
    w.display();
    w.disable(empty_.firstDisabled, empty_.lastDisabled);
    // Tested before the record count: a list without a call is left even when the file still holds
    // records.
    if (!empty_.call) return ListNext::Leave;
    if (file_.records() > 0) {
        w.select(empty_.add);
        return ListNext::KeepBrowsing;
    }
    empty_.call();
    if (file_.position(key_).empty()) return ListNext::Leave;
    w.enable(empty_.firstDisabled, empty_.lastDisabled);
    return ListNext::KeepBrowsing;
}

ListNext BrowseList::answerControl() {
    const int c = window_->completed();
    const ListHandler* handler = nullptr;
    if (c == list_) {
        // The last key code matters only when the list completed. A button is found by its control
        // number alone, so a handler given to onButton under the list's own number is never
        // reached.
        const auto it = listKeys_.find(screen().lastKey());
        if (it != listKeys_.end()) handler = &it->second;
    } else if (const auto it = buttons_.find(c); it != buttons_.end()) {
        handler = &it->second;
    }
    return handler ? (*handler)() : ListNext::KeepBrowsing;
}

void BrowseList::finish() {
    // The browse ends while the window is still open, because ending it empties the window's list
    // control.
    browse_.end();
    window_->close();
}

}  // namespace zeb

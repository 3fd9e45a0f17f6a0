#include "runtime/screen/entry.h"

#include <algorithm>

#include "runtime/screen/colours.h"
#include "runtime/text/strings.h"

namespace zeb {

namespace {

// What a number picture takes, said as the rule the user must follow: the largest value it
// shows and how many decimals ("@n6.2": at most 999.99; "@n3": three digits, no point).
std::string numberRule(const Picture& picture) {
    if (picture.decimals == 0)
        return "Type a whole number of at most " + std::to_string(picture.width) + " digits";
    const int wholeDigits = picture.width - picture.decimals - 1;  // the point takes a character
    const std::string wholePart = wholeDigits > 0 ? std::string(static_cast<std::size_t>(wholeDigits), '9') : "0";
    const std::string largest = wholePart + "." + std::string(static_cast<std::size_t>(picture.decimals), '9');
    const std::string decimals = picture.decimals == 1   ? "one decimal"
                                 : picture.decimals == 2 ? "two decimals"
                                                         : std::to_string(picture.decimals) + " decimals";
    return "Type a number of at most " + largest + ", with up to " + decimals;
}

// A 64-character string field under a picture 32 wide gives 64 with EntryWidth::Field and 32
// otherwise; a 10-character field there gives 10.
int maxLengthOf(const Picture& picture, FieldRef field, EntryWidth width) {
    const bool wholeField = width == EntryWidth::Field && picture.kind == PictureKind::String &&
                            field.type == FieldType::String && field.size > 0;
    return wholeField ? static_cast<int>(field.size) : picture.width;
}

}  // namespace

Entry::Entry(int row, int col, Picture picture, FieldRef field, EntryWidth width)
    : row_(row), col_(col), picture_(picture), field_(field),
      maxLength_(maxLengthOf(picture, field, width)) {}

std::string Entry::fieldText() const {
    // The whole of what may be typed, not just what the picture shows.
    Picture editing = picture_;
    editing.width = std::max(editing.width, maxLength_);
    const std::string text = formatField(editing, field_);
    // A string keeps its leading blanks (they may be part of the value); numbers and dates
    // are edited without their alignment.
    if (picture_.kind == PictureKind::String) return std::string{clip(text)};
    // A number that is zero starts empty, so that what is typed is the number, not digits
    // after "0.00".
    const std::string_view number = trim(text);
    // "0.00" has no character outside the set and becomes empty, while "0.50" is kept for its 5.
    // Zero-padded numbers and dates skip this test.
    if (picture_.kind == PictureKind::Number && number.find_first_not_of("0.,-") == std::string_view::npos) return {};
    return std::string{number};
}

void Entry::startEditing() {
    original_ = text_ = fieldText();
    cursor_ = static_cast<int>(text_.size());
    scroll_ = 0;
    scrollToCursor();
}

void Entry::focusGained() {
    // After a refused leave the entry is still editing; starting again here would replace the
    // typed text with the field's value.
    if (editing_) return;
    startEditing();
    editing_ = true;
}

void Entry::reload() {
    if (editing_) startEditing();
}

void Entry::scrollToCursor() {
    // A full entry shows the cursor on its last character, as there is no cell after it.
    const auto cell = [this](int at) { return std::min(at, maxLength_ - 1); };
    const int width = picture_.width;
    const int here = cell(cursor_);
    if (here < scroll_) scroll_ = here;
    // With width 10, maxLength_ 20 and 20 characters typed, a cursor at 20 counts as cell 19, so
    // scroll_ becomes 10 and characters 10 to 19 show.
    if (here >= scroll_ + width) scroll_ = here - width + 1;
    // After deleting near the end, text hidden on the left comes back into view.
    scroll_ = std::min(scroll_, std::max(0, cell(static_cast<int>(text_.size())) - width + 1));
}

LeaveOutcome Entry::leave() {
    if (!editing_) return LeaveOutcome::Unchanged;
    // Untouched text is never parsed, so passing through an entry does not rewrite its field.
    if (text_ == original_) {
        editing_ = false;
        return LeaveOutcome::Unchanged;
    }
    if (!parseInto(picture_, text_, field_)) return LeaveOutcome::Refused;
    editing_ = false;
    return LeaveOutcome::Changed;
}

std::string Entry::refusalReason() const {
    switch (picture_.kind) {
        case PictureKind::Date: return "Type the date as month/day/year, e.g. 3/15/2026";
        case PictureKind::Number:
        case PictureKind::ZeroPadded: return numberRule(picture_);
        case PictureKind::String: break;
    }
    return {};
}

// The field was not written while typing, so clearing the flag is enough; the next focusGained
// overwrites the leftover text.
void Entry::abandon() { editing_ = false; }

void Entry::draw(Canvas& canvas, bool focused) {
    if (!enabled()) {
        canvas.text(row_, col_, formatField(picture_, field_), colours::kUnavailable);
        return;
    }
    if (!focused || !editing_) {
        canvas.text(row_, col_, formatField(picture_, field_), colours::kEntry);
        return;
    }
    std::string shown = text_.substr(std::min(text_.size(), static_cast<std::size_t>(scroll_)));
    // Cuts text running past the picture and pads shorter text, so cells left by deleted
    // characters are overwritten with blanks.
    shown.resize(static_cast<std::size_t>(picture_.width), ' ');
    canvas.text(row_, col_, shown, colours::kEntryFocus);
    // In a full entry of width 10 the cursor can be 10 with scroll_ 0; the cap keeps it on the
    // last column.
    canvas.placeCursor(row_, col_ + std::min(cursor_ - scroll_, picture_.width - 1));
}

bool Entry::contains(int row, int col) const {
    return row == row_ && col >= col_ && col < col_ + picture_.width;
}

KeyOutcome Entry::key(KeyCode code) {
    const KeyOutcome outcome = edit(code);
    scrollToCursor();
    return outcome;
}

KeyOutcome Entry::edit(KeyCode code) {
    const int size = static_cast<int>(text_.size());
    if (key::isCharacter(code)) {
        const char c = static_cast<char>(code);
        // Overwriting at the end of the text has nothing to replace, so it falls through to the
        // insertion and its length check. A character that does not fit is dropped, yet still
        // counts as used.
        if (!insert_ && cursor_ < size) {
            text_[static_cast<std::size_t>(cursor_++)] = c;
        } else if (size < maxLength_) {
            text_.insert(static_cast<std::size_t>(cursor_++), 1, c);
        }
        return KeyOutcome::Used;
    }
    switch (code) {
        case key::Left: cursor_ = std::max(0, cursor_ - 1); return KeyOutcome::Used;
        case key::Right: cursor_ = std::min(size, cursor_ + 1); return KeyOutcome::Used;
        case key::Home: cursor_ = 0; return KeyOutcome::Used;
        case key::End: cursor_ = size; return KeyOutcome::Used;
        case key::Backspace:
            if (cursor_ > 0) text_.erase(static_cast<std::size_t>(--cursor_), 1);
            return KeyOutcome::Used;
        case key::Delete:
            if (cursor_ < size) text_.erase(static_cast<std::size_t>(cursor_), 1);
            return KeyOutcome::Used;
        case key::Insert: insert_ = !insert_; return KeyOutcome::Used;
        default: return KeyOutcome::Ignored;
    }
}

KeyOutcome Entry::click(const KeyEvent&, int, int col) {
    // With col_ 10 and scroll_ 5, a click in column 12 gives position 7; a click beyond the text
    // puts the cursor after its last character.
    cursor_ = std::clamp(scroll_ + col - col_, 0, static_cast<int>(text_.size()));
    scrollToCursor();
    return KeyOutcome::Used;
}

DisplayField::DisplayField(int row, int col, Picture picture, FieldRef field)
    : row_(row), col_(col), picture_(picture), field_(field) {}

void DisplayField::draw(Canvas& canvas, bool) {
    canvas.text(row_, col_, formatField(picture_, field_),
                enabled() ? canvas.windowAttr() : colours::kUnavailable);
}

bool DisplayField::contains(int row, int col) const {
    return row == row_ && col >= col_ && col < col_ + picture_.width;
}

}  // namespace zeb

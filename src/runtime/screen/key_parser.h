#pragma once
// Turns what a terminal sends into keys, for the keys its terminal description does not list
// (or lists differently from what the terminal really sends): the xterm, VT220 and Linux
// console sequences of the cursor and editing keys, F1-F12, Shift+Tab, Alt+letter as Escape
// and the letter, and bracketed paste. It knows nothing of curses, so it can be fed byte by
// byte.
//
// Input is one character at a time, as code points (a terminal's bytes below 0x80 are
// themselves). An Escape starts a sequence; the sequence ends with its final byte, or when the
// escape delay runs out (`expire`): a lone Escape is the Escape key, Escape and a letter is
// Alt+letter, and an unfinished or unknown sequence is dropped whole, never typed and never
// taken as Escape.
//
// A terminal sends Alt+letter as Escape and the letter together, in one write, so the caller
// says where the characters that arrived together end (`endOfRead`): an Escape that ends them
// is the Escape key at once, and a letter that comes in a later read is a letter typed after
// Escape, however soon it follows (Escape, then "c" 20 ms later, is no Alt+C).
//
// Between the start and the end of a bracketed paste, characters are typed text, a line break
// is key::PasteBreak (a new line in a text box, the end of the paste in an entry, never the
// default button) and a tab is a blank; the paste is framed by key::PasteStart and
// key::PasteEnd. A character that code page 437 lacks is key::NotStorable.
#include <string>
#include <vector>

#include "runtime/screen/keys.h"

namespace zeb {

class KeyParser {
public:
    // Feeds one character; the keys it completes are appended to `out`.
    void feed(char32_t ch, std::vector<KeyEvent>& out);
    // The characters that arrived together end here: an Escape alone is the Escape key. A
    // longer sequence begun goes on waiting for its end.
    void endOfRead(std::vector<KeyEvent>& out);
    // The escape delay ran out with no further character.
    void expire(std::vector<KeyEvent>& out);
    // True while a sequence has begun and is not finished: the caller waits for more input
    // only up to the escape delay, then calls expire.
    bool pending() const { return !sequence_.empty(); }
    // True while the Escape alone has come: the caller looks whether more came with it, without
    // waiting, and calls endOfRead when nothing did.
    bool loneEscape() const { return sequence_.size() == 1; }
    bool inPaste() const { return paste_; }

private:
    void character(char32_t ch, std::vector<KeyEvent>& out);
    // The key of a finished sequence (Escape included), or None for one to drop.
    KeyCode decode() const;
    void finish(std::vector<KeyEvent>& out);

    std::string sequence_;  // from the Escape on
    bool paste_ = false;
    bool lastWasReturn_ = false;  // CR LF in a paste is one line break
};

}  // namespace zeb

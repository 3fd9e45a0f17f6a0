#include "runtime/screen/key_parser.h"

#include <cstdlib>
#include <utility>

#include "runtime/core/cp437.h"

namespace zeb {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any sequence of a key; a longer one is noise and is dropped.
constexpr std::size_t kLongestSequence = 32;

bool isFinal(char32_t ch) { return ch >= 0x40 && ch <= 0x7E; }
bool isParameter(char32_t ch) { return ch >= 0x20 && ch <= 0x3F; }  // parameter or intermediate bytes

// The keys of a final letter shared by CSI and SS3 sequences (ESC [ A, ESC O A, ESC [ 1 ; 5 A).
KeyCode letterKey(char final) {
    switch (final) {
        case 'A': return key::Up;
        case 'B': return key::Down;
        case 'C': return key::Right;
        case 'D': return key::Left;
        case 'H': return key::Home;
        case 'F': return key::End;
        case 'P': return key::fn(1);
        case 'Q': return key::fn(2);
        case 'R': return key::fn(3);
        case 'S': return key::fn(4);
        default: return key::None;
    }
}

// ESC [ n ~ (VT220 editing keys and function keys, the paste brackets).
KeyCode tildeKey(int n) {
    switch (n) {
        case 1: case 7: return key::Home;
        case 2: return key::Insert;
        case 3: return key::Delete;
        case 4: case 8: return key::End;
        case 5: return key::PgUp;
        case 6: return key::PgDn;
        case 11: case 12: case 13: case 14: case 15: return key::fn(n - 10);
        case 17: case 18: case 19: case 20: case 21: return key::fn(n - 11);
        case 23: case 24: return key::fn(n - 12);
        case 200: return key::PasteStart;
        case 201: return key::PasteEnd;
        default: return key::None;
    }
}

}  // namespace

KeyCode KeyParser::decode() const {
    const std::string& s = sequence_;
    if (s.size() == 1) return key::Esc;
    if (s.size() == 2) return key::alt(s[1]);  // Escape and a letter; ESC O alone is Alt+O
    const char final = s.back();
    if (s[1] == 'O') {  // SS3: ESC O [modifier digits] final
        if (final == 'M') return key::Enter;  // Enter on the keypad
        return letterKey(final);
    }
    if (s[1] != '[') return key::None;
    if (s.size() == 4 && s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A .. E
        return final >= 'A' && final <= 'E' ? key::fn(final - 'A' + 1) : key::None;
    }
    const std::string params = s.substr(2, s.size() - 3);
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return key::None;  // private sequences
    if (final == 'Z') return key::ShiftTab;
    if (final == '~') return tildeKey(std::atoi(params.c_str()));
    return letterKey(final);  // ESC [ A, ESC [ 1 ; 2 P, ...; modifiers are not told apart
}

void KeyParser::finish(std::vector<KeyEvent>& out) {
    const KeyCode code = decode();
    sequence_.clear();
    const bool inPaste = paste_;
    if (code == key::PasteStart) paste_ = true;
    if (code == key::PasteEnd) paste_ = false;
    // Inside a paste only its end counts; any other sequence there is dropped, and so is the
    // end of a paste that never started.
    const bool counts = code == key::PasteStart || (code == key::PasteEnd ? inPaste : !inPaste);
    if (code != key::None && counts) out.push_back(KeyEvent{code});
}

void KeyParser::endOfRead(std::vector<KeyEvent>& out) {
    if (loneEscape()) finish(out);
}

void KeyParser::expire(std::vector<KeyEvent>& out) {
    if (!sequence_.empty()) {
        // Only Escape alone, or with a letter, is whole after a pause; the rest was cut short.
        if (sequence_.size() <= 2) {
            finish(out);
        } else {
            sequence_.clear();
        }
    }
}

void KeyParser::feed(char32_t ch, std::vector<KeyEvent>& out) {
    if (sequence_.empty()) {
        if (ch == static_cast<char32_t>(kEsc)) {
            sequence_ = kEsc;
        } else {
            character(ch, out);
        }
        return;
    }
    const std::size_t size = sequence_.size();
    if (size == 1) {  // after the Escape
        if (ch == static_cast<char32_t>(kEsc)) {  // Escape twice: the first one is the key
            finish(out);
            sequence_ = kEsc;
        } else if (ch == '[' || ch == 'O' || (ch > 0x20 && ch < 0x7F)) {
            sequence_ += static_cast<char>(ch);
            if (ch != '[' && ch != 'O') finish(out);  // Alt+letter, or dropped
        } else {
            sequence_.clear();  // Escape and a control or non-ASCII character: noise
        }
        return;
    }
    // An X10 mouse report, ESC [ M and three bytes of any value, is read to its end and dropped.
    if (sequence_.compare(0, 3, "\x1b[M") == 0) {
        sequence_ += 'x';
        if (sequence_.size() == 6) sequence_.clear();
        return;
    }
    if (ch >= 0x80 || ch < 0x20 || size >= kLongestSequence) {  // not part of any sequence
        sequence_.clear();
        return;
    }
    const char c = static_cast<char>(ch);
    const bool linuxFunction = size == 2 && sequence_[1] == '[' && c == '[';
    if (linuxFunction) {
        sequence_ += c;
        return;
    }
    if (size == 3 && sequence_[2] == '[' && sequence_[1] == '[') {
        sequence_ += c;
        finish(out);
        return;
    }
    sequence_ += c;
    if (isFinal(ch) && !(size == 2 && sequence_[1] == '[' && c == 'M')) {
        finish(out);
    } else if (!isParameter(ch) && !isFinal(ch)) {
        sequence_.clear();
    }
}

void KeyParser::character(char32_t ch, std::vector<KeyEvent>& out) {
    const bool afterReturn = std::exchange(lastWasReturn_, ch == '\r');
    switch (ch) {
        case '\r':
        case '\n':
            if (paste_) {
                if (!(ch == '\n' && afterReturn)) out.push_back(KeyEvent{key::PasteBreak});
            } else {
                out.push_back(KeyEvent{key::Enter});
            }
            return;
        case '\t': out.push_back(KeyEvent{paste_ ? KeyCode{' '} : key::Tab}); return;
        case 8:
        case 127: out.push_back(KeyEvent{key::Backspace}); return;
        default: break;
    }
    if (ch < 0x20) return;  // other control keys mean nothing here
    const int byte = cp437::byteOf(ch);
    out.push_back(KeyEvent{byte < 0 ? key::NotStorable : KeyCode{byte}});
}

}  // namespace zeb

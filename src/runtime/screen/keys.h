#pragma once
// Key codes of the screen services.
//
// A plain character arrives as its code page 437 byte (0x20..0xFF). Every other key has a code
// of 0x100 and above, so that a key code always fits an int and never collides with text.
//
// The commit key is F2 (`kCommitKey`): terminals send it without special set-up, no other
// function of the program uses it, and the screens with a Commit button show "F2" beside it.
#include <cstdint>

namespace zeb {

using KeyCode = int;

namespace key {

inline constexpr KeyCode None = 0;
inline constexpr KeyCode Esc = 0x100;
inline constexpr KeyCode Enter = 0x101;
inline constexpr KeyCode Tab = 0x102;
inline constexpr KeyCode ShiftTab = 0x103;
inline constexpr KeyCode Backspace = 0x104;
inline constexpr KeyCode Insert = 0x105;
inline constexpr KeyCode Delete = 0x106;
inline constexpr KeyCode Up = 0x107;
inline constexpr KeyCode Down = 0x108;
inline constexpr KeyCode Left = 0x109;
inline constexpr KeyCode Right = 0x10A;
inline constexpr KeyCode PgUp = 0x10B;
inline constexpr KeyCode PgDn = 0x10C;
inline constexpr KeyCode Home = 0x10D;
inline constexpr KeyCode End = 0x10E;
inline constexpr KeyCode F1 = 0x111;  // F1..F12 are F1 + 0 .. F1 + 11
inline constexpr KeyCode F2 = F1 + 1;
inline constexpr KeyCode F10 = F1 + 9;
inline constexpr KeyCode F12 = F1 + 11;
inline constexpr KeyCode AltA = 0x141;  // Alt+A..Alt+Z are AltA + 0 .. AltA + 25
// A bracketed paste: its start and end, and a line break inside it (a new line in a text box,
// the end of the paste in an entry; never the default button).
inline constexpr KeyCode PasteStart = 0xF01;
inline constexpr KeyCode PasteEnd = 0xF02;
inline constexpr KeyCode PasteBreak = 0xF03;
// A character typed that code page 437, and so a record buffer, cannot hold.
inline constexpr KeyCode NotStorable = 0xF04;
// The terminal became too small for the lines the screen shows, though not for 25 lines: a
// screen showing more may go back to 25. Nothing else acts on it.
inline constexpr KeyCode Resize = 0xF05;
inline constexpr KeyCode MouseClick = 0xFA1;        // left button, at the event's row/column
inline constexpr KeyCode MouseDoubleClick = 0xFA2;  // left button twice in quick succession

constexpr KeyCode fn(int n) { return F1 + (n - 1); }  // fn(1) == F1 ... fn(12) == F12

// Alt+letter for an ASCII letter of either case; None for anything else.
constexpr KeyCode alt(char letter) {
    if (letter >= 'a' && letter <= 'z') return AltA + (letter - 'a');
    if (letter >= 'A' && letter <= 'Z') return AltA + (letter - 'A');
    return None;
}
// The lower-case letter of an Alt+letter code, or 0.
constexpr char altLetter(KeyCode code) {
    return code >= AltA && code < AltA + 26 ? static_cast<char>('a' + (code - AltA)) : 0;
}
constexpr bool isCharacter(KeyCode code) { return code >= 0x20 && code <= 0xFF; }
constexpr bool isMouse(KeyCode code) { return code == MouseClick || code == MouseDoubleClick; }

}  // namespace key

inline constexpr KeyCode kCommitKey = key::F2;

// One input event. Mouse events carry the screen cell they happened on (1-based); other keys
// leave row and col 0.
struct KeyEvent {
    KeyCode code = key::None;
    int row = 0;
    int col = 0;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace zeb

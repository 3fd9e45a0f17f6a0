#pragma once
// How the colour scheme (colours.h) shows on a terminal without colours: every pair of
// colours that tells the user something must still differ, so reverse video, bold and
// underline stand in for them.
//
//   reverse    every background but black and blue: windows, buttons, the highlighted list
//              line (red) and the idle highlight, so that the blue list lines, the focused
//              button, the pointed radio and the entries show in normal video within them
//   bold       yellow text (the focused entry, headings, the focused button's hot letter),
//              the highlighted list line, bright text on black
//   underline  red text: the hot letters
#include <cstdint>

namespace zeb {

struct MonochromeStyle {
    bool reverse = false;
    bool bold = false;
    bool underline = false;
    friend bool operator==(const MonochromeStyle&, const MonochromeStyle&) = default;
};

constexpr MonochromeStyle monochrome(std::uint8_t attr) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    constexpr int kBlack = 0, kBlue = 1, kRed = 4, kYellow = 14;
    MonochromeStyle style;
    style.reverse = bg != kBlack && bg != kBlue;
    style.bold = fg == kYellow || bg == kRed || (bg == kBlack && fg >= 8);
    style.underline = (fg & 7) == kRed && bg != kRed;
    return style;
}

}  // namespace zeb

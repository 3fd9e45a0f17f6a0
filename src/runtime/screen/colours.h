#pragma once
// The colour scheme of windows and controls, as DOS attributes (high nibble background, low
// nibble foreground; a window's own frame and texts carry the attributes their screens give).
//
//   window background     0x70 black on grey
//   unavailable control   0x78 dark grey on grey (texts), entries the same
//   entry / text box      0x1F white on blue; the focused one 0x1E yellow on blue
//   display-only field    the window colour
//   button                0x30 black on cyan, hot letter 0x34 red on cyan;
//                         focused 0x1F white on blue, hot letter 0x1E yellow on blue
//   list lines            0x1F white on blue, heading lines 0x1E yellow on blue,
//                         highlight 0x4F white on red (0x71 blue on grey while the list
//                         does not have the focus)
//   radio / check box     the window colour; the chosen radio 0x71 blue on grey with the mark
//                         0x07 (a bullet) in the cell before its text; a focused group shows
//                         its pointed radio in 0x1F
#include <cstdint>

namespace zeb::colours {

inline constexpr std::uint8_t kWindow = 0x70;
inline constexpr std::uint8_t kUnavailable = 0x78;
inline constexpr std::uint8_t kEntry = 0x1F;
inline constexpr std::uint8_t kEntryFocus = 0x1E;
inline constexpr std::uint8_t kButton = 0x30;
inline constexpr std::uint8_t kButtonHot = 0x34;
inline constexpr std::uint8_t kButtonFocus = 0x1F;
inline constexpr std::uint8_t kButtonFocusHot = 0x1E;
inline constexpr std::uint8_t kListLine = 0x1F;
inline constexpr std::uint8_t kListHeading = 0x1E;
inline constexpr std::uint8_t kListHighlight = 0x4F;
inline constexpr std::uint8_t kListHighlightIdle = 0x71;
inline constexpr std::uint8_t kChosen = 0x71;
inline constexpr std::uint8_t kPointed = 0x1F;
inline constexpr unsigned char kRadioMark = 0x07;

}  // namespace zeb::colours

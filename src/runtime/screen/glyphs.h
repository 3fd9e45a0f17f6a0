#pragma once
// Code page 437 characters that the screens are drawn with.

namespace zeb::glyph {

// Single-line box drawing.
inline constexpr unsigned char kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
inline constexpr unsigned char kHorizontal = 0xC4, kVertical = 0xB3;
inline constexpr unsigned char kTeeLeft = 0xC3, kTeeUp = 0xC1, kTeeDown = 0xC2;

// Double-line box drawing.
inline constexpr unsigned char kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB;
inline constexpr unsigned char kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC;
inline constexpr unsigned char kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;

// Blocks.
inline constexpr unsigned char kFullBlock = 0xDB, kUpperHalf = 0xDF, kLowerHalf = 0xDC;

}  // namespace zeb::glyph

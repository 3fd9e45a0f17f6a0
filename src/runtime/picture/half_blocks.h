#pragma once
// Draws a picture on a text screen: every cell shows two pixels, one above the other, as the
// upper-half block character (0xDF) with the top pixel as foreground and the bottom pixel as
// background colour, each the nearest of the 16 DOS colours.
//
// Backgrounds use all 16 colours (attribute high nibble 8..15 included), so the screen must
// show bright backgrounds for those attributes rather than blinking text.
#include <vector>

#include "runtime/core/cell.h"
#include "runtime/picture/image.h"

namespace zeb {

// The DOS colour (0..15) nearest to an RGB colour.
int nearestDosColour(Rgb colour);

// The picture scaled to cols x (2 * rows) pixels (each pixel the average of the area it
// covers), as rows * cols cells, row by row. An empty picture gives black cells.
std::vector<Cell> renderHalfBlocks(const Image& image, int rows, int cols);

}  // namespace zeb

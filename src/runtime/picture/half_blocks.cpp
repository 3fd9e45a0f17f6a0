/*
 * Turns an image into text cells by shrinking or enlarging it to a grid of cols by 2 * rows
 * pixels, so that each cell stands for two pixels, one above the other. For each cell
 * renderHalfBlocks averages two areas of the source, maps both averages to colour numbers and
 * packs these into one attribute byte. Nothing is kept between calls.
 */
#include "runtime/picture/half_blocks.h"

#include <array>
#include <cstddef>
#include <limits>

namespace zeb {
namespace {

constexpr unsigned char kUpperHalfBlock = 0xDF;

// The colours of the PC text screen, in attribute order.
constexpr std::array<Rgb, 16> kDosColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The average colour of the source pixels that target pixel (tx, ty) of a tw x th grid covers;
// at least one source pixel, so that enlarging works too.
Rgb areaAverage(const Image& image, int tx, int ty, int tw, int th) {
    // Neighbouring ranges share their border, so shrinking skips no pixel: 5 source pixels on 2
    // targets give 0..2 and 2..5, ends excluded. The product is formed in long long because it
    // could overflow an int.
    const auto span = [](int t, int targetSize, int sourceSize, int& from, int& to) {
        from = static_cast<int>(static_cast<long long>(t) * sourceSize / targetSize);
        to = static_cast<int>(static_cast<long long>(t + 1) * sourceSize / targetSize);
        if (to <= from) to = from + 1;
    };
    int x0, x1, y0, y1;
    span(tx, tw, image.width, x0, x1);
    span(ty, th, image.height, y0, y1);
    unsigned long r = 0, g = 0, b = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb& p = image.at(x, y);
            r += p.r;
            g += p.g;
            b += p.b;
        }
    // At least 1, since span never leaves a range empty, so the divisions below are defined; they
    // round down.
    const unsigned long n = static_cast<unsigned long>(x1 - x0) * static_cast<unsigned long>(y1 - y0);
    return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n)};
}

}  // namespace

int nearestDosColour(Rgb c) {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < 16; ++i) {
        const Rgb& d = kDosColours[static_cast<std::size_t>(i)];
        const long dr = c.r - d.r, dg = c.g - d.g, db = c.b - d.b;
        // The eye is most sensitive to green and least to blue.
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // Strictly less, so on a tie the lower colour number wins. Grey 128,128,128 gives 15876
        // for colour 7 and 16641 for colour 8, hence 7.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

std::vector<Cell> renderHalfBlocks(const Image& image, int rows, int cols) {
    if (rows <= 0 || cols <= 0) return {};
    std::vector<Cell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), Cell{' ', 0x00});
    // Image::at checks no bounds, so a pixel vector too short for the stated size must stop here.
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return cells;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const int top = nearestDosColour(areaAverage(image, col, 2 * row, cols, 2 * rows));
            const int bottom = nearestDosColour(areaAverage(image, col, 2 * row + 1, cols, 2 * rows));
            // Bottom colour 1 under top colour 14 gives attribute 0x1E.
            cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col)] =
                Cell{kUpperHalfBlock, static_cast<std::uint8_t>(bottom << 4 | top)};
        }
    return cells;
}

}  // namespace zeb

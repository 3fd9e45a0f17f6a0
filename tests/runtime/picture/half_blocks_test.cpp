/*
 * Checks the rendering of an RGB picture as text cells that each show two pixel rows. The
 * nearest-colour lookup is tested by itself first. The later tests build small pictures row by row
 * and compare whole cells: the character 0xDF, and an attribute with the top pixel's colour in the
 * low four bits and the bottom pixel's in the high four.
 */
#include "runtime/picture/half_blocks.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

Image solidRows(int width, const std::vector<Rgb>& rowColours) {
    Image image;
    image.width = width;
    image.height = static_cast<int>(rowColours.size());
    for (const Rgb& c : rowColours) image.pixels.insert(image.pixels.end(), static_cast<std::size_t>(width), c);
    return image;
}

TEST(HalfBlocksTest, NearestDosColour) {
    struct Case { Rgb colour; int dos; };
    // The last case shows the choice at the dark end: 30 is 30 steps from black but 55 from the
    // dark grey 0x55, so it goes to 0.
    const Case cases[] = {
        {{0, 0, 0}, 0},          {{0, 0, 0xAA}, 1},       {{0xAA, 0x55, 0}, 6},   {{0xAA, 0xAA, 0xAA}, 7},
        {{0x55, 0x55, 0x55}, 8}, {{0xFF, 0xFF, 0x55}, 14}, {{255, 255, 255}, 15}, {{10, 5, 160}, 1},
        {{250, 250, 60}, 14},    {{200, 40, 40}, 4},      {{255, 90, 90}, 12},    {{30, 30, 30}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearestDosColour(c.colour), c.dos) << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
}

TEST(HalfBlocksTest, TopPixelIsForegroundAndBottomPixelBackground) {
    // 4 pixel rows -> 2 cell rows: white over blue, then yellow over bright white.
    const Image image = solidRows(3, {{255, 255, 255}, {0, 0, 0xAA}, {0xFF, 0xFF, 0x55}, {255, 255, 255}});
    const auto cells = renderHalfBlocks(image, 2, 3);
    ASSERT_EQ(cells.size(), 6u);
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(cells[col], (Cell{0xDF, 0x1F}));
        EXPECT_EQ(cells[3 + col], (Cell{0xDF, 0xFE}));  // a bright background
    }
}

TEST(HalfBlocksTest, ShrinkingAveragesTheCoveredArea) {
    // 8 x 8 pixels into 1 x 1 cell: the top half is half red, half black -> dark red (4);
    // the bottom half is all green.
    Image image = solidRows(8, std::vector<Rgb>(8, Rgb{0, 0xAA, 0}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.pixels[static_cast<std::size_t>(y * 8 + x)] = x < 4 ? Rgb{0xFF, 0x10, 0x10} : Rgb{0x50, 0, 0};
    // The top averages to about (167, 8, 8), closest to 0xAA red, so the attribute is 2 for green
    // above 4 for red: 0x24.
    const auto cells = renderHalfBlocks(image, 1, 1);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], (Cell{0xDF, 0x24}));
}

TEST(HalfBlocksTest, EnlargingRepeatsPixels) {
    const Image image = solidRows(1, {{0xFF, 0x55, 0x55}});
    const auto cells = renderHalfBlocks(image, 25, 80);
    ASSERT_EQ(cells.size(), 25u * 80u);
    for (const Cell& c : cells) ASSERT_EQ(c, (Cell{0xDF, 0xCC}));
}

TEST(HalfBlocksTest, EmptyPictureGivesBlackCells) {
    // Without pixels the cells are blanks with attribute 0, not half blocks. A zero or negative
    // grid side gives no cells, even for a picture that has pixels.
    const auto cells = renderHalfBlocks(Image{}, 2, 4);
    ASSERT_EQ(cells.size(), 8u);
    for (const Cell& c : cells) EXPECT_EQ(c, (Cell{' ', 0x00}));
    EXPECT_TRUE(renderHalfBlocks(Image{}, 0, 80).empty());
    EXPECT_TRUE(renderHalfBlocks(solidRows(2, {{1, 2, 3}}), 5, -1).empty());
}

}  // namespace
}  // namespace zeb

/*
 * Checks the PCX decoder on files built in memory and on files read from disk. Valid 8-bit and
 * 16-colour pictures must give back the indices they were written from, looked up in the palette.
 * Damaged, cut or random bytes must end in a refusal or a consistent picture. The last group
 * passes a bound for the decoded size and compares the result with what the half-block renderer
 * makes of the whole picture, so those tests depend on both units agreeing on how pixels are
 * averaged.
 */
#include "runtime/picture/pcx.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/pcx_writer.h"
#include "runtime/picture/half_blocks.h"
#include "support/temp_dir.h"

namespace zeb {
namespace {

// Red equals the index, so no two entries are alike and a pixel with a wrong index can't pass by
// chance. Index 200, for example, gives (200, 55, 100).
std::array<Rgb, 256> rampPalette() {
    std::array<Rgb, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
    return p;
}

std::array<Rgb, 16> sixteenColours() {
    std::array<Rgb, 16> p{};
    for (int i = 0; i < 16; ++i) p[i] = {std::uint8_t(i * 16), std::uint8_t(i * 8), std::uint8_t(255 - i * 16)};
    return p;
}

// A 7 x 3 picture with runs, a literal byte above 0xBF (which must itself be coded as a run)
// and an odd width (so each line carries a padding byte).
const std::vector<std::uint8_t> kIndices = {
    1, 1, 1, 1, 200, 7, 255,
    0, 0xC0, 0xC1, 3, 3, 3, 3,
    9, 8, 7, 6, 5, 4, 3,
};

// The size is asserted before any pixel is read, so the loops stay inside the picture. A failed
// ASSERT leaves only this helper; the calling test carries on after it.
void expectPixels(const Image& image, int width, const std::vector<std::uint8_t>& indices, auto palette) {
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, static_cast<int>(indices.size()) / width);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.at(x, y), palette[indices[static_cast<std::size_t>(y * width + x)]]) << x << "," << y;
}

TEST(PcxTest, DecodesAn8BitPaletteImage) {
    const auto palette = rampPalette();
    Image image;
    ASSERT_EQ(decodePcx(test::pcx8(7, 3, kIndices, palette), image), Status::Ok);
    expectPixels(image, 7, kIndices, palette);
}

TEST(PcxTest, DecodesA16ColourPlanarImage) {
    std::vector<std::uint8_t> indices;
    // As 7 and 16 share no factor, the indices run through all 16 values and use every colour
    // plane. A width of 19 is no multiple of 8, so the last byte of a plane's line is only partly
    // used.
    for (int i = 0; i < 19 * 2; ++i) indices.push_back(std::uint8_t(i * 7 % 16));
    const auto palette = sixteenColours();
    Image image;
    ASSERT_EQ(decodePcx(test::pcx16(19, 2, indices, palette), image), Status::Ok);
    expectPixels(image, 19, indices, palette);
}

TEST(PcxTest, AcceptsRunsThatGoOnIntoTheNextLine) {
    // 4 x 2 of colour 5 as one run of 8 bytes, as some writers code it.
    std::vector<std::byte> file = test::pcxHeader(4, 2, 8, 1, 4);
    // The two top bits mark a run and the low six hold its length: 0xC8 is a run of 8, which
    // covers both lines of 4.
    file.push_back(std::byte{0xC8});
    file.push_back(std::byte{5});
    // This marker byte stands directly before the 768 palette bytes.
    file.push_back(std::byte{0x0C});
    const auto palette = rampPalette();
    for (const Rgb& c : palette) file.insert(file.end(), {std::byte(c.r), std::byte(c.g), std::byte(c.b)});
    Image image;
    ASSERT_EQ(decodePcx(file, image), Status::Ok);
    expectPixels(image, 4, std::vector<std::uint8_t>(8, 5), palette);
}

TEST(PcxTest, RefusesDamagedHeaders) {
    const auto valid = test::pcx8(7, 3, kIndices, rampPalette());
    struct Case { const char* what; std::size_t at; std::uint8_t value; };
    // Each case changes one header byte of a valid file, so the refusal can only come from that
    // field. Values wider than a byte are stored low byte first: offset 11 is the high byte of the
    // last row's number, and 0xFF there puts it at 65280 or beyond.
    const Case cases[] = {
        {"not a PCX", 0, 0x0B},
        {"not run-length coded", 2, 0},
        {"24-bit colour", 65, 3},
        {"2 bits per pixel", 3, 2},
        {"line shorter than the width", 66, 2},
        {"xmax before xmin", 4, 200},
        {"huge height", 11, 0xFF},
    };
    for (const auto& c : cases) {
        auto file = valid;
        file[c.at] = std::byte(c.value);
        Image image;
        EXPECT_EQ(decodePcx(file, image), Status::NotADatabase) << c.what;
        EXPECT_TRUE(image.empty()) << c.what;
        // The refusal must also be recorded as the last status, not just returned.
        EXPECT_EQ(lastStatus(), Status::NotADatabase);
    }
}

TEST(PcxTest, RefusesAMissingPaletteMarker) {
    auto file = test::pcx8(7, 3, kIndices, rampPalette());
    // The file ends with 256 colours of 3 bytes, 768 in all, so the marker is the 769th byte from
    // the end.
    file[file.size() - 769] = std::byte{0};
    Image image;
    EXPECT_EQ(decodePcx(file, image), Status::NotADatabase);
}

TEST(PcxTest, EveryTruncationIsRefusedWithoutCrashing) {
    const auto file8 = test::pcx8(7, 3, kIndices, rampPalette());
    // The full length is left out, as it would decode. Even the longest cut file lacks one byte of
    // the palette.
    for (std::size_t length = 0; length < file8.size(); ++length) {
        Image image;
        EXPECT_EQ(decodePcx(std::span(file8).first(length), image), Status::NotADatabase) << length;
        EXPECT_TRUE(image.empty());
    }
    // A 16-colour picture has nothing after its pixels, so only cuts into them can be noticed.
    const auto file16 = test::pcx16(19, 2, std::vector<std::uint8_t>(38, 9), sixteenColours());
    for (std::size_t length = 0; length < file16.size(); ++length) {
        Image image;
        EXPECT_EQ(decodePcx(std::span(file16).first(length), image), Status::NotADatabase) << length;
    }
}

TEST(PcxTest, RandomDamageNeverCrashes) {
    // A fixed seed gives the same damage on each run, so the round number in a failure is enough
    // to reproduce it.
    std::mt19937 random(2024);
    const auto valid8 = test::pcx8(7, 3, kIndices, rampPalette());
    const auto valid16 = test::pcx16(19, 2, std::vector<std::uint8_t>(38, 9), sixteenColours());
    for (int round = 0; round < 3000; ++round) {
        auto file = round % 2 ? valid8 : valid16;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) file[random() % file.size()] = std::byte(random() & 0xFF);
        // The remainder is below the current size, so this always shortens the file, possibly to
        // nothing.
        if (round % 3 == 0) file.resize(random() % file.size());
        Image image;
        const Status s = decodePcx(file, image);
        ASSERT_TRUE(s == Status::Ok || s == Status::NotADatabase) << round;
        // Damage may hit only a pixel or a colour and still decode. The pixel count must then
        // match the stated size, or reading by position would leave the buffer.
        if (s == Status::Ok) {
            ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
        }
    }
    for (int round = 0; round < 500; ++round) {  // pure noise behind a plausible start
        std::vector<std::byte> file(128 + random() % 2000);
        for (auto& b : file) b = std::byte(random() & 0xFF);
        // With these four bytes set, the noise gets past the checks on identifier, coding, depth
        // and planes and reaches the sizes and the run data.
        file[0] = std::byte{0x0A};
        file[2] = std::byte{1};
        file[3] = std::byte(round % 2 ? 8 : 1);
        file[65] = std::byte(round % 2 ? 1 : 4);
        Image image;
        const Status s = decodePcx(file, image);
        ASSERT_TRUE(s == Status::Ok || s == Status::NotADatabase) << round;
    }
}

// An 8-bit picture of one colour in runs of 63, its lines `bytesPerLine` long.
std::vector<std::byte> solidPcx8(int width, int height, int bytesPerLine, std::uint8_t colour) {
    std::vector<std::byte> file = test::pcxHeader(width, height, 8, 1, bytesPerLine);
    const std::size_t plain = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
    // 0xFF codes the longest run, 63 bytes. The runs ignore line ends, and the last may go past
    // the pixel data: 100 bytes take two runs, which stand for 126.
    for (std::size_t done = 0; done < plain; done += 63) file.insert(file.end(), {std::byte{0xFF}, std::byte(colour)});
    file.push_back(std::byte{0x0C});
    for (const Rgb& c : rampPalette()) file.insert(file.end(), {std::byte(c.r), std::byte(c.g), std::byte(c.b)});
    return file;
}

TEST(PcxTest, RefusesPicturesPastTheLargestSide) {
    struct Case { int width, height; Status expected; };
    // Both sides are tried at the limit and one past it. The limit applies to the picture in the
    // file, so asking for a reduced size doesn't lift it.
    const Case cases[] = {
        {kMaxPictureSide, 1, Status::Ok},
        {1, kMaxPictureSide, Status::Ok},
        {kMaxPictureSide + 1, 1, Status::NotADatabase},
        {1, kMaxPictureSide + 1, Status::NotADatabase},
    };
    for (const auto& c : cases) {
        Image image;
        EXPECT_EQ(decodePcx(solidPcx8(c.width, c.height, c.width + c.width % 2, 3), image, {80, 100}), c.expected)
            << c.width << " x " << c.height;
    }
}

// A picture reduced while it is decoded shows exactly as the whole picture would.
TEST(PcxTest, ReducesToTheBoundAsTheScreenShowsIt) {
    std::mt19937 random(7);
    struct Case { int width, height; bool planar; int expectWidth, expectHeight; };
    // The bound of 80 x 100 is a screen of 80 columns and 50 rows with two pixels per cell. Each
    // side is cut to the bound separately and never enlarged, so 40 x 300 becomes 40 x 100.
    const Case cases[] = {
        {301, 257, false, 80, 100},  // reduced both ways
        {203, 150, true, 80, 100},
        {40, 300, false, 40, 100},   // only reduced in height: the width stays for enlarging
        {80, 100, true, 80, 100},    // exactly the grid
        {7, 3, false, 7, 3},         // smaller than the grid
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.width) * c.height);
        // Random neighbours differ strongly, so pixels averaged over the wrong area are likely to
        // change a cell.
        for (auto& i : indices) i = static_cast<std::uint8_t>(random() % (c.planar ? 16 : 256));
        const auto file = c.planar ? test::pcx16(c.width, c.height, indices, sixteenColours())
                                   : test::pcx8(c.width, c.height, indices, rampPalette());
        Image whole, reduced;
        ASSERT_EQ(decodePcx(file, whole), Status::Ok);
        ASSERT_EQ(decodePcx(file, reduced, {80, 100}), Status::Ok);
        EXPECT_EQ(reduced.width, c.expectWidth) << c.width;
        EXPECT_EQ(reduced.height, c.expectHeight) << c.width;
        EXPECT_EQ(reduced.pixels.size(), static_cast<std::size_t>(c.expectWidth) * c.expectHeight);
        EXPECT_TRUE(renderHalfBlocks(reduced, 50, 80) == renderHalfBlocks(whole, 50, 80)) << c.width;
    }
}

// The largest picture a file may hold, its lines padded to the most the header can claim,
// in a small file of long runs: decoded for the screen it takes the screen's size.
TEST(PcxTest, AHugeLogoIsDecodedToTheScreenSize) {
    test::TempDir dir;
    const auto file = solidPcx8(kMaxPictureSide, kMaxPictureSide, 0xFFFE, 9);
    {
        // The inner block closes the stream, so all bytes are written out before the file is read
        // back.
        std::ofstream out(dir / "Logo.pcx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    Image image;
    ASSERT_EQ(readPcx(dir / "Logo.pcx", image, {80, 100}), Status::Ok) << errorText();
    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 100);
    ASSERT_EQ(image.pixels.size(), 80u * 100u);
    // Averaging equal pixels must give exactly that colour, here (9, 246, 4), with no rounding
    // loss however many are merged.
    for (const Rgb& p : image.pixels) ASSERT_EQ(p, rampPalette()[9]);
}

TEST(PcxTest, ReadsFilesAndReportsMissingOnes) {
    test::TempDir dir;
    const auto palette = rampPalette();
    const auto bytes = test::pcx8(7, 3, kIndices, palette);
    {
        std::ofstream out(dir / "Logo.pcx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Image image;
    ASSERT_EQ(readPcx(dir / "Logo.pcx", image), Status::Ok);
    expectPixels(image, 7, kIndices, palette);

    // The picture still holds the 7 x 3 pixels of the read above, so finding it empty shows that a
    // failed read clears it.
    EXPECT_EQ(readPcx(dir / "missing.pcx", image), Status::FileNotFound);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(errorFile(), (dir / "missing.pcx").string());
    EXPECT_EQ(readPcx(dir.path(), image), Status::NotADatabase);  // a directory

    std::ofstream(dir / "empty.pcx").close();
    EXPECT_EQ(readPcx(dir / "empty.pcx", image), Status::NotADatabase);
    EXPECT_EQ(errorFile(), (dir / "empty.pcx").string());
}

TEST(PcxTest, TheShippedLogoDecodes) {
    Image image;
    // No bound is given, so the picture must keep its full size.
    ASSERT_EQ(readPcx(std::filesystem::path(ZEB_SOURCE_DIR) / "data" / "Logo.pcx", image), Status::Ok) << errorText();
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 400);
}

}  // namespace
}  // namespace zeb

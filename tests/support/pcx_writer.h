/*
 * Assembles a picture as a 128-byte header followed by run-length coded scan lines; the 8-bit form
 * adds its 256-colour palette at the end, while the 16-colour form keeps its palette in the
 * header. Both writers pad each line to the header's bytes per line and code it separately, so no
 * run crosses from one line to the next. The caller must pass at least width * height indices, as
 * the count isn't checked.
 */
#pragma once
// Builds PCX files in memory for the tests: the bytes a painting program would write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/picture/image.h"

namespace zeb::test {

// Run-length codes one stream of plain bytes the PCX way.
inline void appendRuns(std::vector<std::byte>& out, const std::vector<std::uint8_t>& plain) {
    for (std::size_t i = 0; i < plain.size();) {
        std::size_t run = 1;
        while (i + run < plain.size() && plain[i + run] == plain[i] && run < 63) ++run;
        // A byte with both top bits set would read as a run count, so it gets a count even when
        // single: 0xC5 becomes C1 C5. Three 05 bytes become C3 05, and a run of 100 is split into
        // 63 and 37.
        if (run > 1 || (plain[i] & 0xC0) == 0xC0) out.push_back(std::byte(0xC0 | run));
        out.push_back(std::byte(plain[i]));
        i += run;
    }
}

inline std::vector<std::byte> pcxHeader(int width, int height, int bitsPerPixel, int planes, int bytesPerLine,
                                        const std::array<Rgb, 16>& palette = {}) {
    std::vector<std::byte> h(128, std::byte{0});
    // Stores 16 bits with the low byte first.
    auto word = [&](std::size_t at, int v) {
        h[at] = std::byte(v & 0xFF);
        h[at + 1] = std::byte((v >> 8) & 0xFF);
    };
    h[0] = std::byte{0x0A};
    h[1] = std::byte{5};
    h[2] = std::byte{1};
    h[3] = std::byte(bitsPerPixel);
    // The header holds the last column and row, not the size: a width of 320 is stored as 319.
    word(8, width - 1);
    word(10, height - 1);
    for (std::size_t i = 0; i < 16; ++i) {
        h[16 + 3 * i] = std::byte(palette[i].r);
        h[17 + 3 * i] = std::byte(palette[i].g);
        h[18 + 3 * i] = std::byte(palette[i].b);
    }
    h[65] = std::byte(planes);
    word(66, bytesPerLine);
    h[68] = std::byte{1};
    return h;
}

// An 8-bit picture: colour numbers row by row, lines padded to an even length.
inline std::vector<std::byte> pcx8(int width, int height, const std::vector<std::uint8_t>& indices,
                                   const std::array<Rgb, 256>& palette) {
    const int bytesPerLine = width + width % 2;
    std::vector<std::byte> file = pcxHeader(width, height, 8, 1, bytesPerLine);
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> line(indices.begin() + y * width, indices.begin() + (y + 1) * width);
        line.resize(static_cast<std::size_t>(bytesPerLine), 0);
        appendRuns(file, line);
    }
    // This marker tells a reader that the 768 palette bytes follow.
    file.push_back(std::byte{0x0C});
    for (const Rgb& c : palette) {
        file.push_back(std::byte(c.r));
        file.push_back(std::byte(c.g));
        file.push_back(std::byte(c.b));
    }
    return file;
}

// A 16-colour picture of 4 bit planes.
inline std::vector<std::byte> pcx16(int width, int height, const std::vector<std::uint8_t>& indices,
                                    const std::array<Rgb, 16>& palette) {
    // Bytes for one plane, rounded up to whole 16-bit words: width 16 gives 2, width 17 gives 4.
    const int bytesPerLine = ((width + 15) / 16) * 2;
    std::vector<std::byte> file = pcxHeader(width, height, 1, 4, bytesPerLine, palette);
    for (int y = 0; y < height; ++y) {
        // The four planes of a row lie one after another, the lowest bit's plane first. Colour 5
        // at x = 10 sets bit 0x20 in byte 1 of planes 0 and 2.
        std::vector<std::uint8_t> line(static_cast<std::size_t>(4 * bytesPerLine), 0);
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < 4; ++p)
                if (indices[static_cast<std::size_t>(y * width + x)] >> p & 1)
                    line[static_cast<std::size_t>(p * bytesPerLine + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        appendRuns(file, line);
    }
    return file;
}

}  // namespace zeb::test

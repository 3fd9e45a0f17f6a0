#pragma once
// A decoded picture: rows of RGB pixels, top row first.
#include <cstdint>
#include <vector>

namespace zeb {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // width * height, row by row

    bool empty() const { return width <= 0 || height <= 0; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace zeb

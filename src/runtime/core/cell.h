#pragma once
// One character cell of the screen model: a code page 437 byte and a DOS colour attribute
// (high nibble background, low nibble foreground, e.g. 0x1f white on blue).
#include <cstdint>

namespace zeb {

struct Cell {
    unsigned char ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace zeb

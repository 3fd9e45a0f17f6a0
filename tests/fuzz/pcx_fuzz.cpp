// The PCX reader on any bytes: a status, never a crash, never more than the bound, and a
// picture reduced on the way shows exactly as the whole one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/picture/half_blocks.h"
#include "runtime/picture/pcx.h"

namespace {

bool within(const zeb::Image& image, zeb::ImageBound bound) {
    return image.width >= 1 && image.width <= bound.width && image.height >= 1 && image.height <= bound.height &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

// The pixels the header claims (0 for a file too short to say).
long claimedPixels(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    const auto word = [&](std::size_t i) { return data[i] | data[i + 1] << 8; };
    return static_cast<long>(word(8) - word(4) + 1) * (word(10) - word(6) + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> file{reinterpret_cast<const std::byte*>(data), size};
    zeb::Image screen;
    const zeb::Status s = zeb::decodePcx(file, screen, {80, 100});
    if (s != zeb::Status::Ok) {
        if (s != zeb::Status::NotADatabase || !screen.empty()) std::abort();
        return 0;
    }
    if (!within(screen, {80, 100})) std::abort();
    // Against the whole picture for the smaller ones only, reduced to a small screen: the whole
    // decode is what the bound spares the program.
    if (claimedPixels(data, size) > 256 * 256) return 0;
    zeb::Image whole, small;
    if (zeb::decodePcx(file, whole) != zeb::Status::Ok) std::abort();
    if (zeb::decodePcx(file, small, {20, 24}) != zeb::Status::Ok || !within(small, {20, 24})) std::abort();
    if (renderHalfBlocks(whole, 12, 20) != renderHalfBlocks(small, 12, 20)) std::abort();
    if (renderHalfBlocks(whole, 50, 80) != renderHalfBlocks(screen, 50, 80)) std::abort();
    return 0;
}

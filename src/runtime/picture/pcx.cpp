#include "runtime/picture/pcx.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <new>
#include <system_error>
#include <vector>

namespace zeb {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 768;  // 256 * RGB
constexpr std::uint8_t kPaletteMarker = 0x0C;
// Far above any screen picture; keeps a damaged header from asking for gigabytes.
constexpr long kMaxPixels = 16L * 1024 * 1024;
constexpr int kMaxSide = 16384;
constexpr std::uintmax_t kMaxFileSize = 64u * 1024 * 1024;

struct Header {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int planes = 0;
    std::size_t bytesPerLine = 0;
    std::array<Rgb, 16> palette{};
};

std::uint8_t byteAt(std::span<const std::byte> file, std::size_t i) { return std::to_integer<std::uint8_t>(file[i]); }
int wordAt(std::span<const std::byte> file, std::size_t i) { return byteAt(file, i) | byteAt(file, i + 1) << 8; }

// Why a picture could not be decoded; nullptr when it could.
using Problem = const char*;
constexpr Problem kOutOfMemory = "out of memory";

Problem readHeader(std::span<const std::byte> file, Header& h) {
    if (file.size() < kHeaderSize || byteAt(file, 0) != 0x0A) return "not a PCX picture";
    if (byteAt(file, 2) != 1) return "PCX picture without run-length coding";
    const int xMin = wordAt(file, 4), yMin = wordAt(file, 6), xMax = wordAt(file, 8), yMax = wordAt(file, 10);
    if (xMax < xMin || yMax < yMin) return "PCX picture with a negative size";
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    if (h.width > kMaxSide || h.height > kMaxSide || static_cast<long>(h.width) * h.height > kMaxPixels)
        return "PCX picture too large";
    h.bitsPerPixel = byteAt(file, 3);
    h.planes = byteAt(file, 65);
    h.bytesPerLine = static_cast<std::size_t>(wordAt(file, 66));
    const bool paletted8 = h.bitsPerPixel == 8 && h.planes == 1;
    const bool planar16 = h.bitsPerPixel == 1 && h.planes == 4;
    if (!paletted8 && !planar16) return "kind of PCX picture not supported";
    if (h.bytesPerLine * 8 < static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.bitsPerPixel))
        return "PCX line shorter than the picture width";
    for (std::size_t i = 0; i < 16; ++i)
        h.palette[i] = {byteAt(file, 16 + 3 * i), byteAt(file, 17 + 3 * i), byteAt(file, 18 + 3 * i)};
    return nullptr;
}

// Expands the run-length coded lines into `plain` (height * planes * bytesPerLine bytes).
// Runs may go on from one line into the next, as some writers produce them.
Problem decodeRuns(std::span<const std::byte> data, std::vector<std::uint8_t>& plain) {
    std::size_t in = 0, out = 0;
    while (out < plain.size()) {
        if (in >= data.size()) return "PCX picture is truncated";
        const std::uint8_t b = byteAt(data, in++);
        if ((b & 0xC0) == 0xC0) {
            if (in >= data.size()) return "PCX picture is truncated";
            const std::uint8_t value = byteAt(data, in++);
            const std::size_t run = std::min<std::size_t>(b & 0x3F, plain.size() - out);
            std::fill_n(plain.begin() + static_cast<std::ptrdiff_t>(out), run, value);
            out += run;
        } else {
            plain[out++] = b;
        }
    }
    return nullptr;
}

Problem decode(std::span<const std::byte> file, Image& out) {
    Header h;
    if (const Problem p = readHeader(file, h)) return p;

    std::span<const std::byte> data = file.subspan(kHeaderSize);
    std::array<Rgb, 256> palette{};
    if (h.bitsPerPixel == 8) {
        if (data.size() < kPaletteSize + 1 || byteAt(file, file.size() - kPaletteSize - 1) != kPaletteMarker)
            return "PCX picture without its 256-colour palette";
        const std::size_t start = file.size() - kPaletteSize;
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = {byteAt(file, start + 3 * i), byteAt(file, start + 3 * i + 1), byteAt(file, start + 3 * i + 2)};
        data = data.first(data.size() - kPaletteSize - 1);
    } else {
        std::copy(h.palette.begin(), h.palette.end(), palette.begin());
    }

    const std::size_t lineBytes = h.bytesPerLine * static_cast<std::size_t>(h.planes);
    const std::size_t plainBytes = lineBytes * static_cast<std::size_t>(h.height);
    // A run of two bytes expands to at most 63: a header asking for more than the data can
    // hold is damaged, and must not make us allocate for it.
    if (plainBytes > data.size() * 32) return "PCX picture is truncated";
    Image image;
    try {
        std::vector<std::uint8_t> plain(plainBytes);
        if (const Problem p = decodeRuns(data, plain)) return p;
        image.width = h.width;
        image.height = h.height;
        image.pixels.resize(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height));
        for (int y = 0; y < h.height; ++y) {
            const std::uint8_t* line = plain.data() + static_cast<std::size_t>(y) * lineBytes;
            Rgb* row = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width);
            for (int x = 0; x < h.width; ++x) {
                int index = 0;
                if (h.bitsPerPixel == 8) {
                    index = line[x];
                } else {
                    // One bit of the colour number in each plane, plane 0 the lowest bit.
                    for (int p = 0; p < 4; ++p) {
                        const std::uint8_t byte = line[static_cast<std::size_t>(p) * h.bytesPerLine + x / 8];
                        index |= ((byte >> (7 - x % 8)) & 1) << p;
                    }
                }
                row[x] = palette[static_cast<std::size_t>(index)];
            }
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    out = std::move(image);
    return nullptr;
}

Status outcome(Problem p, std::string_view file) {
    if (p == nullptr) return setStatus(Status::Ok);
    if (p == kOutOfMemory) return setStatus(Status::NoMemory, file);
    return setStatus(Status::NotADatabase, file, p);
}

}  // namespace

Status decodePcx(std::span<const std::byte> file, Image& out) {
    out = Image{};
    return outcome(decode(file, out), {});
}

Status readPcx(const std::filesystem::path& path, Image& out) {
    out = Image{};
    const std::string name = path.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return setStatus(std::filesystem::exists(path, ec) ? Status::NotADatabase : Status::FileNotFound, name);
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return setStatus(Status::IoError, name, ec.message());
    if (size > kMaxFileSize) return setStatus(Status::NotADatabase, name, "picture file too large");
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return setStatus(Status::IoError, name);
    return outcome(decode(bytes, out), name);
}

}  // namespace zeb

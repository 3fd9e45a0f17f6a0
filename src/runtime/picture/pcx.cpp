#include "runtime/picture/pcx.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/system/unique_fd.h"

namespace zeb {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 768;  // 256 * RGB
constexpr std::uint8_t kPaletteMarker = 0x0C;
// Room for the largest picture read here even when every byte is coded as a run of one.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024 * 1024;

struct Header {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int planes = 0;
    std::size_t bytesPerLine = 0;
    std::size_t usedPerLine = 0;  // the bytes of each plane's line that hold pixels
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
    if (h.width > kMaxPictureSide || h.height > kMaxPictureSide) return "PCX picture too large";
    h.bitsPerPixel = byteAt(file, 3);
    h.planes = byteAt(file, 65);
    h.bytesPerLine = static_cast<std::size_t>(wordAt(file, 66));
    const bool paletted8 = h.bitsPerPixel == 8 && h.planes == 1;
    const bool planar16 = h.bitsPerPixel == 1 && h.planes == 4;
    if (!paletted8 && !planar16) return "kind of PCX picture not supported";
    h.usedPerLine = (static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.bitsPerPixel) + 7) / 8;
    if (h.bytesPerLine < h.usedPerLine) return "PCX line shorter than the picture width";
    for (std::size_t i = 0; i < 16; ++i)
        h.palette[i] = {byteAt(file, 16 + 3 * i), byteAt(file, 17 + 3 * i), byteAt(file, 18 + 3 * i)};
    return nullptr;
}

// The plain bytes behind the run-length code, in order. Runs may go on from one line into the
// next, as some writers produce them.
class RunReader {
public:
    explicit RunReader(std::span<const std::byte> data) : data_(data) {}

    // The next n bytes into `to`, or past them when `to` is null; false when the data ends first.
    bool take(std::uint8_t* to, std::size_t n) {
        while (n > 0) {
            if (left_ == 0) {
                if (in_ >= data_.size()) return false;
                const std::uint8_t b = byteAt(data_, in_++);
                if ((b & 0xC0) == 0xC0) {
                    if (in_ >= data_.size()) return false;
                    left_ = b & 0x3F;
                    value_ = byteAt(data_, in_++);
                } else {
                    left_ = 1;
                    value_ = b;
                }
                continue;
            }
            const std::size_t k = std::min(left_, n);
            if (to != nullptr) to = std::fill_n(to, k, value_);
            left_ -= k;
            n -= k;
        }
        return true;
    }

private:
    std::span<const std::byte> data_;
    std::size_t in_ = 0;
    std::size_t left_ = 0;
    std::uint8_t value_ = 0;
};

// Source pixel s of a side of `source` pixels falls into target pixel t of `target` (no more
// than source): the t whose area [t*source/target, (t+1)*source/target) holds s.
int targetOf(int s, int source, int target) {
    return static_cast<int>((static_cast<long long>(s + 1) * target - 1) / source);
}

Problem decode(std::span<const std::byte> file, Image& out, ImageBound bound) {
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

    const auto planes = static_cast<std::size_t>(h.planes);
    // A run of two bytes expands to at most 63: a header asking for more than the data can
    // hold is damaged, and is refused before any work is done for it.
    if (h.bytesPerLine * planes * static_cast<std::size_t>(h.height) > data.size() * 32)
        return "PCX picture is truncated";

    const int tw = std::clamp(bound.width, 1, h.width);
    const int th = std::clamp(bound.height, 1, h.height);
    Image image;
    try {
        image.width = tw;
        image.height = th;
        image.pixels.resize(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
        std::vector<std::uint8_t> line(h.usedPerLine * planes);
        // The colour sums of the target row being gathered, and how many source rows it has.
        std::vector<std::uint64_t> sums(static_cast<std::size_t>(tw) * 3, 0);
        std::vector<std::uint32_t> columnPixels(static_cast<std::size_t>(tw), 0);
        for (int x = 0; x < h.width; ++x) ++columnPixels[static_cast<std::size_t>(targetOf(x, h.width, tw))];
        std::uint64_t rowsGathered = 0;

        RunReader runs(data);
        for (int y = 0; y < h.height; ++y) {
            for (std::size_t p = 0; p < planes; ++p) {
                if (!runs.take(line.data() + p * h.usedPerLine, h.usedPerLine) ||
                    !runs.take(nullptr, h.bytesPerLine - h.usedPerLine))
                    return "PCX picture is truncated";
            }
            for (int x = 0; x < h.width; ++x) {
                int index = 0;
                if (h.bitsPerPixel == 8) {
                    index = line[static_cast<std::size_t>(x)];
                } else {
                    // One bit of the colour number in each plane, plane 0 the lowest bit.
                    for (std::size_t p = 0; p < 4; ++p) {
                        const std::uint8_t byte = line[p * h.usedPerLine + static_cast<std::size_t>(x / 8)];
                        index |= ((byte >> (7 - x % 8)) & 1) << p;
                    }
                }
                const Rgb& c = palette[static_cast<std::size_t>(index)];
                std::uint64_t* sum = &sums[static_cast<std::size_t>(targetOf(x, h.width, tw)) * 3];
                sum[0] += c.r;
                sum[1] += c.g;
                sum[2] += c.b;
            }
            ++rowsGathered;
            const int ty = targetOf(y, h.height, th);
            if (y + 1 < h.height && targetOf(y + 1, h.height, th) == ty) continue;
            Rgb* row = image.pixels.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(tw);
            for (std::size_t tx = 0; tx < static_cast<std::size_t>(tw); ++tx) {
                const std::uint64_t n = columnPixels[tx] * rowsGathered;
                row[tx] = {static_cast<std::uint8_t>(sums[3 * tx] / n), static_cast<std::uint8_t>(sums[3 * tx + 1] / n),
                           static_cast<std::uint8_t>(sums[3 * tx + 2] / n)};
            }
            std::fill(sums.begin(), sums.end(), 0);
            rowsGathered = 0;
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

// A file mapped read-only for the time it is decoded.
class MappedFile {
public:
    MappedFile(void* start, std::size_t size) : start_(start), size_(size) {}
    ~MappedFile() {
        if (start_ != nullptr) ::munmap(start_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::span<const std::byte> bytes() const { return {static_cast<const std::byte*>(start_), size_}; }

private:
    void* start_;
    std::size_t size_;
};

}  // namespace

Status decodePcx(std::span<const std::byte> file, Image& out, ImageBound bound) {
    out = Image{};
    return outcome(decode(file, out, bound), {});
}

Status readPcx(const std::filesystem::path& path, Image& out, ImageBound bound) {
    out = Image{};
    const std::string name = path.string();
    UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (!fd) return setStatus(errno == ENOENT || errno == ENOTDIR ? Status::FileNotFound : Status::IoError, name);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return setStatus(Status::IoError, name, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return setStatus(Status::NotADatabase, name);
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > kMaxFileSize) return setStatus(Status::NotADatabase, name, "picture file too large");
    if (size == 0) return outcome(decode({}, out, bound), name);
    void* start = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (start == MAP_FAILED) return setStatus(Status::IoError, name, std::strerror(errno));
    const MappedFile mapped{start, static_cast<std::size_t>(size)};
    return outcome(decode(mapped.bytes(), out, bound), name);
}

}  // namespace zeb

#pragma once
// Reader for PCX pictures, the format of the start-up logo: run-length coded images with
// either 8 bits per pixel and a 256-colour palette at the end of the file, or 4 planes of
// 1 bit (16 colours) with the palette in the header.
//
// A missing, truncated or damaged file is a status, never a crash: every count and size in
// the file is checked against the bytes that are really there. Pictures are at most
// kMaxPictureSide pixels each way; the decoder reads one line at a time and reduces the
// picture on the way to the size it will be shown at, so that memory follows what is shown,
// never what the file claims.
//   FileNotFound (2)  no such file
//   IoError (91)      the file could not be read
//   NotADatabase (90) not a PCX picture, damaged or truncated, or a kind of PCX not read here
#include <cstddef>
#include <filesystem>
#include <span>

#include "runtime/core/status.h"
#include "runtime/picture/image.h"

namespace zeb {

constexpr int kMaxPictureSide = 4096;

// The largest image wanted. A picture wider or taller is reduced to this width or height, each
// pixel the average of the area it covers, as renderHalfBlocks() averages (so reducing first
// to the grid it draws changes nothing it shows); a smaller side stays as it is.
struct ImageBound {
    int width = kMaxPictureSide;
    int height = kMaxPictureSide;
};

// Decodes a whole PCX file held in memory into `out` (left empty on failure).
Status decodePcx(std::span<const std::byte> file, Image& out, ImageBound bound = {});

// Reads and decodes the file (mapped, not copied).
Status readPcx(const std::filesystem::path& path, Image& out, ImageBound bound = {});

}  // namespace zeb

#pragma once
// Reader for PCX pictures, the format of the start-up logo: run-length coded images with
// either 8 bits per pixel and a 256-colour palette at the end of the file, or 4 planes of
// 1 bit (16 colours) with the palette in the header.
//
// A missing, truncated or damaged file is a status, never a crash: every count and size in
// the file is checked against the bytes that are really there.
//   FileNotFound (2)  no such file
//   IoError (91)      the file could not be read
//   NotADatabase (90) not a PCX picture, damaged or truncated, or a kind of PCX not read here
#include <cstddef>
#include <filesystem>
#include <span>

#include "runtime/core/status.h"
#include "runtime/picture/image.h"

namespace zeb {

// Decodes a whole PCX file held in memory into `out` (left empty on failure).
Status decodePcx(std::span<const std::byte> file, Image& out);

// Reads and decodes the file.
Status readPcx(const std::filesystem::path& path, Image& out);

}  // namespace zeb

#pragma once
// ASTC (adaptive scalable texture compression, low dynamic range profile) for the engine's
// block footprints (4x4, 5x5, 6x6, 8x8, 10x10, 12x12; any other 2D footprint libastcenc takes
// works too): every block is 16 bytes, blocks run row by row, and an image whose size is not a
// multiple of the footprint keeps whole blocks at its right and bottom edges, of which only the
// covered texels count. Pixels are 8-bit red, green, blue, alpha. Failures come back as a
// message; nothing is read past the data given nor written past the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ASTC
{
constexpr size_t kBlockBytes = 16;

// Bytes of the blocks of a width x height image; 0 for a size or footprint below 1.
size_t CompressedSize(int width, int height, int blockWidth, int blockHeight);

// Decodes width x height texels from `dataSize` bytes of blocks into `rgba`, whose rows are
// `rowBytes` apart (at least width x 4). False with `error` set for short data, a footprint the
// library refuses or a size below 1; `rgba` is then untouched. Blocks that are not valid ASTC
// decode to the format's error colour (magenta), as a GPU shows them.
bool Decode(const uint8_t* data, size_t dataSize, int width, int height, int blockWidth, int blockHeight, uint8_t* rgba,
            size_t rowBytes, std::string& error);

// Encodes width x height tightly packed RGBA texels into `blocks` (resized to CompressedSize).
// False with `error` set for a size or footprint the library refuses.
bool Encode(const uint8_t* rgba, int width, int height, int blockWidth, int blockHeight, std::vector<uint8_t>& blocks,
            std::string& error);
} // namespace ASTC

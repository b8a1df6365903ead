#pragma once
// Block compression of 32-bit images into S3TC blocks, and the software ETC2 and EAC decoders.
//
// The compressor walks 4 x 4 tiles from the top of the source, left to right, and pads a tile cut
// by the right or bottom edge by repeating its first columns and rows, so every block is made
// from real pixels. The block encoder itself is the stb_dxt library.
//
// The ETC2 decoders read each 8-byte half of a block as a big-endian 64-bit value.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"

// Compresses an RGBA32 image (pitch width x 4, top row first in memory) into DXT5 blocks with
// `alpha`, else DXT1 blocks, row-major, (width + 3) / 4 blocks per row. Nothing for a height of 0
// or less.
void CompressImageDXT(int width, int height, const uint8_t* source, uint8_t* destination, bool alpha, bool dither);

// Compresses an RGBA32 image (the same layout as CompressImageDXT) into ETC2_RGB blocks written
// in the individual mode every ETC decoder reads (two 4-bit base colours, one per half, split
// side by side or one above the other, whichever fits better; per half the modifier table of the
// least squared error), 8 bytes a block, big-endian. Alpha is dropped.
void CompressImageETC2RGB(int width, int height, const uint8_t* source, uint8_t* destination);

// One ETC2 colour block: 16 texels, row by row, as RGB bytes and alpha bytes. With
// `punchThrough` the block is ETC2_RGBA1's: the differential bit is the opaque bit.
void DecodeETC2ColorBlock(uint64_t block, uint8_t rgb[48], uint8_t alpha[16], bool punchThrough);
// One 8-bit EAC alpha block: 16 alphas, row by row.
void DecodeEACAlphaBlock(uint8_t alpha[16], uint64_t block);

// Decode width x height texels ((width + 3) / 4 by (height + 3) / 4 blocks) into `destination`,
// whose rows are destinationWidth pixels apart and which holds destinationRows rows; texels past
// the destination's width or rows are dropped.
void DecodeETC2RGBImage(ColorRGBA32* destination, const uint8_t* source, int width, int height, int destinationWidth,
                        int destinationRows);
void DecodeETC2RGBA1Image(ColorRGBA32* destination, const uint8_t* source, int width, int height, int destinationWidth,
                          int destinationRows);
void DecodeETC2RGBA8Image(ColorRGBA32* destination, const uint8_t* source, int width, int height, int destinationWidth,
                          int destinationRows);

#pragma once
// Software decoding of block-compressed images into 32-bit colours, for reading pixels of
// compressed textures on the CPU and for devices whose drivers lack a format. The S3TC formats
// (DXT1, DXT3, DXT5) are decoded here, the ETC2 ones (ETC2_RGB, ETC2_RGBA1, ETC2_RGBA8) by
// BlockCompression.h, ATC and PVRTC by MobileBlockDecoders.h, ASTC (every footprint) by our
// libastcenc layer (External/ASTC); every other format answers false with nothing written.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"

// Decodes width x height texels ((width + 3) / 4 by (height + 3) / 4 blocks, row by row) into
// `destination`, whose rows are destinationWidth pixels apart and which holds whole blocks.
// ASTC counts blocks of its own footprint (ASTCBlockSizeForFormat) and writes only the width x
// height texels, so any destination of at least that size serves; a failure of its decoder is
// logged.
bool DecompressTextureBlocks(int format, int width, int height, const uint8_t* source, int destinationWidth,
                             int destinationHeight, ColorRGBA32* destination);
// The same for one mip level; the level does not change the decoding.
bool DecompressTextureBlocksForLevel(int format, int width, int height, int mipLevel, const uint8_t* source,
                                     int destinationWidth, int destinationHeight, ColorRGBA32* destination);

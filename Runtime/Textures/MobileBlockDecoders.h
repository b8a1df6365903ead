#pragma once
// Software decoders of the mobile compressed families for devices whose drivers lack them
// (TextureDecompression.h dispatches to them):
// - ATC: 4 x 4 blocks; RGB in 8 bytes, RGBA in 16 (an interpolated alpha block as DXT5's, then the
//   colour block). The colour block is two endpoints, the first 1:5:5:5 whose top bit picks the
//   palette, the second 5:6:5, and 2-bit indices: top bit clear, the palette is c0, 5/8 c0 + 3/8
//   c1, 3/8 c0 + 5/8 c1, c1; set, it is black, c0 - c1 / 4, c0, c1.
// - PVRTC (version 1): 4 bits a texel in 4 x 4 blocks or 2 bits in 8 x 4 blocks, blocks in
//   Morton order. Each block holds two colours, each either opaque (5:5:5, the first with 4 bits
//   of blue) or translucent (3 bits of alpha and 4:4:4, the first with 3 bits of blue); the two
//   colour images are stretched bilinearly between block centres (wrapping at the edges) and
//   each texel mixes them by its modulation value. Images are powers of two, at least 8 x 8 (4
//   bits) or 16 x 8 (2 bits); a smaller level is stored at that size and cropped.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"

// Writes the 4 x 4 colours (alpha 255) of an 8-byte ATC colour block; rows `pitch` apart.
void DecodeATCColorBlock(const uint8_t* block, ColorRGBA32* out, int pitch);

// Decodes width x height texels of PVRTC (twoBits: 2 bits a texel) into `destination`, whose
// rows are destinationWidth apart. False when the stored size is not a power of two.
bool DecodePVRTCImage(const uint8_t* source, int width, int height, bool twoBits, int destinationWidth,
                      ColorRGBA32* destination);

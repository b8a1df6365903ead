#pragma once
// Whole-image operations on raw texture data: mip-chain generation, border padding, copying and
// widening compressed blocks, float channel reordering, half conversion, the decode vector of
// HDR-encoded textures, and the area check that image decoders run before allocating.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector4.h"

class ImageReference;
struct PixelFormat;

// Fills levels 1 and up of a complete chain (levels stored one after another, largest first)
// from level 0 by bilinear halving; volumes average two bilinear-halved slices. Only
// pixel-carrying formats; others are left as they are.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int format);
// Repeats the last used column rightwards and then the last used row downwards.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);
// Copies the block rows of a compressed image to the start of the rows of a larger one; with
// zeroFill the rest of the destination is zeroed.
void CopyCompressedImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroFill);
// Each 8-byte colour block becomes an opaque alpha block followed by it; answers the
// destination row pitch.
int ExpandDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
// Turns red-green-blue-alpha float pixels into alpha-red-green-blue ones in place.
void SwapFloatRGBAToARGB(uint8_t* data, int byteCount);
// Unpacks RGBM-encoded 32-bit pixels (colour times alpha times `scale`) into colours at half
// intensity, so that doubling them in the shader restores the range; alpha becomes opaque.
void DecodeRGBMToDoubleLDR(int width, int height, uint8_t* data, int rowBytes, const PixelFormat& format, int scale);
void ConvertFloatsToHalfs(int count, const float* floats, uint16_t* halfs);
// The decode vector a material's HDR companion property receives for a texture's usage mode.
Vector4f GetTextureDecodeValues(int usageMode, bool linear, float intensity);
// False when either dimension is 0xFFFFFFFD or more (as unsigned), the area overflows, or it
// does not fit in 28 bits.
bool IsImageAreaAllowed(uint32_t width, uint32_t height);

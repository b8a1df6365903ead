/*
 * Turns pixels handed over by a device callback, and block-compressed levels, into plain image
 * rows. Both functions work through a temporary array: one has the callback fill it and blits the
 * result into the image, the other decodes whole blocks into it and copies out the visible part. A
 * step that fails returns false before the destination is written.
 */
#include "Runtime/Textures/ImageReadback.h"
#include <cstring>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/TextureDecompression.h"

namespace
{
bool IsFloatImageFormat(int format)
{
    return format == kTexFormatARGBFloat || format == kTexFormatRGBAFloat || format == kTexFormatRGBAHalf ||
           format == kTexFormatRHalf || format == kTexFormatRGHalf || format == kTexFormatRFloat ||
           format == kTexFormatRGFloat;
}
}

bool ReadPixelsIntoImage(ImageReference& image, int destX, int destY, int width, int height, void* context,
                         bool (*read)(void* context, int format, void* pixels))
{
    if (!image.HasPixels() || width <= 0 || height <= 0 || read == nullptr)
        return false;
    const bool floats = IsFloatImageFormat(image.GetFormat());
    // Sized for the first request; the 16 bytes a pixel of a float request also leave room for the
    // 4-byte retry.
    dynamic_array<uint8_t> pixels(size_t(width) * size_t(height) * (floats ? 16 : 4), kMemTempAlloc);
    int format = floats ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    if (!read(context, format, pixels.data()))
    {
        if (!floats)
            return false;
        format = kTexFormatRGBA32;
        if (!read(context, format, pixels.data()))
            return false;
    }
    const int pixelBytes = format == kTexFormatRGBAFloat ? 16 : 4;
    // Rows arrive bottom first, the order an image keeps them in: row i lands on row destY + i.
    const ImageReference source(width, height, width * pixelBytes, format, pixels.data());
    image.BlitImageAt(destX, destY, source);
    return true;
}

bool DecompressTextureLevelToRGBA32(int format, int width, int height, const uint8_t* source, uint8_t* rgba32)
{
    if (source == nullptr || rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    // ETC1 blocks decode as ETC2 colour blocks: ETC2 keeps every ETC1 block's meaning.
    if (format == kTexFormatETC_RGB4)
        format = kTexFormatETC2_RGB;
    // The decoder fills whole 4 x 4 blocks, so a 5 x 3 level is decoded into 8 x 4 texels.
    const int blockWidth = (width + 3) / 4 * 4, blockHeight = (height + 3) / 4 * 4;
    dynamic_array<ColorRGBA32> blocks(size_t(blockWidth) * size_t(blockHeight), kMemTempAlloc);
    if (!DecompressTextureBlocks(format, width, height, source, blockWidth, blockHeight, blocks.data()))
        return false;
    // Copied row by row because decoded rows are blockWidth apart while the output is packed.
    for (int y = 0; y < height; ++y)
        memcpy(rgba32 + size_t(y) * size_t(width) * 4, blocks.data() + size_t(y) * size_t(blockWidth),
               size_t(width) * 4);
    return true;
}

#include "Runtime/Textures/ImageReadback.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Textures/Image.h"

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

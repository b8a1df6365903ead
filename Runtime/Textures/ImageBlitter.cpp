#include "Runtime/Textures/ImageBlitter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
uint64_t LoadWord(const uint8_t* pixel, int bytes)
{
    uint64_t word = 0;
    for (int i = 0; i < bytes; ++i)
        word |= static_cast<uint64_t>(pixel[i]) << (8 * i);
    return word;
}

void StoreWord(uint8_t* pixel, int bytes, uint64_t word)
{
    for (int i = 0; i < bytes; ++i)
        pixel[i] = static_cast<uint8_t>(word >> (8 * i));
}

float ReadIntegerChannel(uint64_t word, uint32_t mask)
{
    const int low = LowestBit(mask);
    const int width = HighestBit(mask) - low + 1;
    const uint64_t maximum = (uint64_t(1) << width) - 1;
    return static_cast<float>((word >> low) & maximum) / static_cast<float>(maximum);
}

uint64_t WriteIntegerChannel(float value, uint32_t mask)
{
    const int low = LowestBit(mask);
    const int width = HighestBit(mask) - low + 1;
    const uint64_t maximum = (uint64_t(1) << width) - 1;
    const float clamped = value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
    const uint64_t stored = static_cast<uint64_t>(clamped * static_cast<float>(maximum) + 0.5f);
    return (stored & maximum) << low;
}

float ReadComponent(const PixelFormat& format, const uint8_t* pixel, uint32_t component)
{
    if (format.type == kPixelFormatHalf)
    {
        uint16_t half = 0;
        std::memcpy(&half, pixel + 2 * (component - 1), sizeof(half));
        return HalfToFloat(half);
    }
    float value = 0.0f;
    std::memcpy(&value, pixel + 4 * (component - 1), sizeof(value));
    return value;
}

void WriteComponent(const PixelFormat& format, uint8_t* pixel, uint32_t component, float value)
{
    if (format.type == kPixelFormatHalf)
    {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(pixel + 2 * (component - 1), &half, sizeof(half));
        return;
    }
    std::memcpy(pixel + 4 * (component - 1), &value, sizeof(value));
}

bool IsAlphaOnly(const PixelFormat& format) { return (format.masks[0] | format.masks[1] | format.masks[2]) == 0; }

bool CanBlit(const BlitSurface& source, const BlitSurface& destination)
{
    return source.pixels != nullptr && destination.pixels != nullptr && source.format.IsConvertible() &&
           destination.format.IsConvertible();
}

uint8_t* PixelAt(const BlitSurface& surface, int x, int y)
{
    return surface.pixels + static_cast<intptr_t>(y) * surface.pitch +
           static_cast<intptr_t>(x) * surface.format.BytesPerPixel();
}
} // namespace

PixelFormat GetPixelFormatForTextureFormat(int format)
{
    PixelFormat out;
    switch (format)
    {
        case kTexFormatAlpha8: InitPixelFormatFromMasks(out, 8, 0, 0, 0, 0xFF, kPixelFormatInteger); break;
        case kTexFormatARGB4444:
            InitPixelFormatFromMasks(out, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelFormatInteger);
            break;
        case kTexFormatRGB24:
            InitPixelFormatFromMasks(out, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0, kPixelFormatInteger);
            break;
        case kTexFormatRGBA32:
            InitPixelFormatFromMasks(out, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, kPixelFormatInteger);
            break;
        case kTexFormatARGB32:
            InitPixelFormatFromMasks(out, 32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, kPixelFormatInteger);
            break;
        case kTexFormatARGBFloat: InitPixelFormatFromMasks(out, 128, 2, 3, 4, 1, kPixelFormatFloat); break;
        case kTexFormatRGB565: InitPixelFormatFromMasks(out, 16, 0xF800, 0x07E0, 0x001F, 0, kPixelFormatInteger); break;
        case kTexFormatBGR24:
            InitPixelFormatFromMasks(out, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, kPixelFormatInteger);
            break;
        case kTexFormatRGBA4444:
            InitPixelFormatFromMasks(out, 16, 0xF000, 0x0F00, 0x00F0, 0x000F, kPixelFormatInteger);
            break;
        case kTexFormatBGRA32:
            InitPixelFormatFromMasks(out, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, kPixelFormatInteger);
            break;
        case kTexFormatRHalf: InitPixelFormatFromMasks(out, 16, 1, 0, 0, 0, kPixelFormatHalf); break;
        case kTexFormatRGHalf: InitPixelFormatFromMasks(out, 32, 1, 2, 0, 0, kPixelFormatHalf); break;
        case kTexFormatRGBAHalf: InitPixelFormatFromMasks(out, 64, 1, 2, 3, 4, kPixelFormatHalf); break;
        case kTexFormatRFloat: InitPixelFormatFromMasks(out, 32, 1, 0, 0, 0, kPixelFormatFloat); break;
        case kTexFormatRGFloat: InitPixelFormatFromMasks(out, 64, 1, 2, 0, 0, kPixelFormatFloat); break;
        case kTexFormatRGBAFloat: InitPixelFormatFromMasks(out, 128, 1, 2, 3, 4, kPixelFormatFloat); break;
        default: break;
    }
    return out;
}

void InitPixelFormatFromMasks(PixelFormat& out, int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                              int type)
{
    out.bits = bits;
    out.type = type;
    out.masks[0] = red;
    out.masks[1] = green;
    out.masks[2] = blue;
    out.masks[3] = alpha;
}

void InitLuminancePixelFormat(PixelFormat& out, int bits, uint32_t luminance, uint32_t alpha, int type)
{
    InitPixelFormatFromMasks(out, bits, luminance, luminance, luminance, alpha, type);
}

ColorRGBAf ReadBlitPixel(const PixelFormat& format, const uint8_t* pixel)
{
    const float missingColour = IsAlphaOnly(format) ? 1.0f : 0.0f;
    float channels[4] = {missingColour, missingColour, missingColour, 1.0f};
    if (format.type == kPixelFormatInteger)
    {
        const uint64_t word = LoadWord(pixel, format.BytesPerPixel());
        for (int c = 0; c < 4; ++c)
            if (format.masks[c] != 0)
                channels[c] = ReadIntegerChannel(word, format.masks[c]);
    }
    else
    {
        for (int c = 0; c < 4; ++c)
            if (format.masks[c] != 0)
                channels[c] = ReadComponent(format, pixel, format.masks[c]);
    }
    return ColorRGBAf(channels[0], channels[1], channels[2], channels[3]);
}

void WriteBlitPixel(const PixelFormat& format, uint8_t* pixel, const ColorRGBAf& colour)
{
    const float channels[4] = {colour.r, colour.g, colour.b, colour.a};
    if (format.type == kPixelFormatInteger)
    {
        const int bytes = format.BytesPerPixel();
        uint64_t word = 0;
        // Luminance records share one mask among red, green and blue: red wins, as on reading.
        for (int c = 3; c >= 0; --c)
            if (format.masks[c] != 0)
                word = (word & ~static_cast<uint64_t>(format.masks[c])) |
                       WriteIntegerChannel(channels[c], format.masks[c]);
        StoreWord(pixel, bytes, word);
        return;
    }
    for (int c = 0; c < 4; ++c)
        if (format.masks[c] != 0)
            WriteComponent(format, pixel, format.masks[c], channels[c]);
}

void BlitCopy(const BlitSurface& source, const BlitSurface& destination)
{
    if (!CanBlit(source, destination))
        return;
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    const bool sameFormat = std::memcmp(&source.format, &destination.format, sizeof(PixelFormat)) == 0;
    for (int y = 0; y < height; ++y)
    {
        if (sameFormat)
        {
            std::memmove(PixelAt(destination, 0, y), PixelAt(source, 0, y),
                         static_cast<size_t>(width) * source.format.BytesPerPixel());
            continue;
        }
        for (int x = 0; x < width; ++x)
            WriteBlitPixel(destination.format, PixelAt(destination, x, y),
                           ReadBlitPixel(source.format, PixelAt(source, x, y)));
    }
}

void BlitScaleNearest(const BlitSurface& source, const BlitSurface& destination)
{
    if (!CanBlit(source, destination))
        return;
    for (int y = 0; y < destination.height; ++y)
    {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / destination.height);
        for (int x = 0; x < destination.width; ++x)
        {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * source.width / destination.width);
            WriteBlitPixel(destination.format, PixelAt(destination, x, y),
                           ReadBlitPixel(source.format, PixelAt(source, sx, sy)));
        }
    }
}

namespace
{
// Source position of a destination pixel centre, split into the lower texel and the weight of
// the upper one, clamped to the source.
void BilinearTap(int index, int sourceSize, int destinationSize, int& low, int& high, float& weight)
{
    const float position = (static_cast<float>(index) + 0.5f) * sourceSize / destinationSize - 0.5f;
    const float clamped = std::clamp(position, 0.0f, static_cast<float>(sourceSize - 1));
    low = static_cast<int>(std::floor(clamped));
    high = std::min(low + 1, sourceSize - 1);
    weight = clamped - static_cast<float>(low);
}
} // namespace

void BlitScaleBilinear(const BlitSurface& source, const BlitSurface& destination)
{
    if (!CanBlit(source, destination))
        return;
    for (int y = 0; y < destination.height; ++y)
    {
        int y0, y1;
        float ty;
        BilinearTap(y, source.height, destination.height, y0, y1, ty);
        for (int x = 0; x < destination.width; ++x)
        {
            int x0, x1;
            float tx;
            BilinearTap(x, source.width, destination.width, x0, x1, tx);
            const ColorRGBAf top = Lerp(ReadBlitPixel(source.format, PixelAt(source, x0, y0)),
                                        ReadBlitPixel(source.format, PixelAt(source, x1, y0)), tx);
            const ColorRGBAf bottom = Lerp(ReadBlitPixel(source.format, PixelAt(source, x0, y1)),
                                           ReadBlitPixel(source.format, PixelAt(source, x1, y1)), tx);
            WriteBlitPixel(destination.format, PixelAt(destination, x, y), Lerp(top, bottom, ty));
        }
    }
}

void BlitFlipY(const BlitSurface& surface)
{
    if (surface.pixels == nullptr || !surface.format.IsConvertible())
        return;
    const size_t rowBytes = static_cast<size_t>(surface.width) * surface.format.BytesPerPixel();
    for (int top = 0, bottom = surface.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(PixelAt(surface, 0, top), PixelAt(surface, 0, top) + rowBytes, PixelAt(surface, 0, bottom));
}

void BlitClear(const BlitSurface& surface, const ColorRGBAf& colour)
{
    if (surface.pixels == nullptr || !surface.format.IsConvertible())
        return;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            WriteBlitPixel(surface.format, PixelAt(surface, x, y), colour);
}

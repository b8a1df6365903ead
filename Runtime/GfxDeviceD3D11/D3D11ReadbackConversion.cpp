/*
 * Copies a rectangle of mapped texture rows into an image, converting each pixel and reversing the
 * row order. The entry point works out the image's pixel size and each row's place, then a row
 * converter picks the channel order and number type by image format.
 */
#include "Runtime/GfxDeviceD3D11/D3D11ReadbackConversion.h"
#include <cstring>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// The four channels R, G, B, A of source pixel i as floats.
void ReadFloatPixel(const uint8_t* row, int i, bool half, float out[4])
{
    if (half)
    {
        // A half pixel is 8 bytes and a float pixel 16. Copying with memcpy puts no alignment
        // demand on the mapped row.
        Half h[4];
        std::memcpy(h, row + size_t(i) * 8, sizeof(h));
        for (int c = 0; c < 4; ++c)
            out[c] = HalfToFloat(h[c]);
    }
    else
        std::memcpy(out, row + size_t(i) * 16, 16);
}

void ConvertRow(int format, uint8_t* out, const uint8_t* in, int width, bool bgra, bool half)
{
    for (int i = 0; i < width; ++i)
    {
        switch (format)
        {
            case kTexFormatRGB24:
            {
                // The source steps 4 bytes a pixel although the image steps 3; the source alpha is
                // dropped.
                const uint8_t* p = in + size_t(i) * 4;
                out[i * 3 + 0] = bgra ? p[2] : p[0];
                out[i * 3 + 1] = p[1];
                out[i * 3 + 2] = bgra ? p[0] : p[2];
                break;
            }
            case kTexFormatARGB32:
            {
                const uint8_t* p = in + size_t(i) * 4;
                uint8_t* q = out + size_t(i) * 4;
                // Alpha goes first in memory. For BGRA input, bytes B, G, R, A come out as A, R,
                // G, B.
                q[0] = p[3];
                q[1] = bgra ? p[2] : p[0];
                q[2] = p[1];
                q[3] = bgra ? p[0] : p[2];
                break;
            }
            case kTexFormatARGBFloat:
            {
                float rgba[4];
                ReadFloatPixel(in, i, half, rgba);
                const float argb[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
                std::memcpy(out + size_t(i) * 16, argb, sizeof(argb));
                break;
            }
            case kTexFormatRGBAHalf:
            {
                Half h[4];
                // Half input is copied bit for bit, and only float input is rounded down to half
                // precision.
                if (half)
                    std::memcpy(h, in + size_t(i) * 8, sizeof(h));
                else
                {
                    float rgba[4];
                    ReadFloatPixel(in, i, false, rgba);
                    for (int c = 0; c < 4; ++c)
                        h[c] = FloatToHalf(rgba[c]);
                }
                std::memcpy(out + size_t(i) * 8, h, sizeof(h));
                break;
            }
            case kTexFormatRGBAFloat:
            {
                float rgba[4];
                ReadFloatPixel(in, i, half, rgba);
                std::memcpy(out + size_t(i) * 16, rgba, sizeof(rgba));
                break;
            }
            default: return;
        }
    }
}
}

void ConvertReadbackRows(const ReadbackImageView& image, int width, int height, int x, int y, const uint8_t* source,
                         size_t sourcePitch, bool sourceIsBGRA, bool sourceIsHalf)
{
    // This is the size of an image pixel, not a source pixel. An unlisted format returns here,
    // before anything is written.
    int pixelBytes = 0;
    switch (image.format)
    {
        case kTexFormatRGB24: pixelBytes = 3; break;
        case kTexFormatARGB32: pixelBytes = 4; break;
        case kTexFormatRGBAHalf: pixelBytes = 8; break;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat: pixelBytes = 16; break;
        default: return;
    }
    for (int r = 0; r < height; ++r)
    {
        // With y = 10 and height = 4, source row 0 lands in image row 13 and row 3 in image row
        // 10.
        uint8_t* out = image.pixels + size_t(y + height - 1 - r) * image.rowBytes + size_t(x) * size_t(pixelBytes);
        ConvertRow(image.format, out, source + size_t(r) * sourcePitch, width, sourceIsBGRA, sourceIsHalf);
    }
}

#pragma once
// The pixel blitter: converts, scales, flips and clears rectangles of pixels described by a
// PixelFormat record. Every conversion goes through one float colour per pixel, so any pair of
// described formats converts; an all-zero record means "not convertible" and makes every
// operation on it do nothing.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"

enum PixelFormatType : int32_t
{
    kPixelFormatInteger = 0, // channels are bit fields given by masks
    kPixelFormatHalf = 1,    // channels are 16-bit floats; masks hold 1-based component indices
    kPixelFormatFloat = 2    // channels are 32-bit floats; masks hold 1-based component indices
};

// 24 bytes. Integer channels are masks of a little-endian word of `bits` bits; a luminance
// record has its one mask in red, green and blue alike (read back as red).
struct PixelFormat
{
    int32_t bits = 0;
    int32_t type = kPixelFormatInteger;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha

    bool IsConvertible() const { return bits != 0; }
    int BytesPerPixel() const { return bits / 8; }
};

// The record for a TextureFormat; all-zero for formats the blitter cannot convert.
PixelFormat GetPixelFormatForTextureFormat(int format);
void InitPixelFormatFromMasks(PixelFormat& out, int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                              int type);
void InitLuminancePixelFormat(PixelFormat& out, int bits, uint32_t luminance, uint32_t alpha, int type);

// One rectangle of pixels as the blitter sees it.
struct BlitSurface
{
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next
    PixelFormat format;
    uint8_t* pixels = nullptr;
};

// One pixel as floats: integer channels scaled to 0..1; missing colour channels read 0 (1 for an
// alpha-only format, whose colour is white), a missing alpha 1.
ColorRGBAf ReadBlitPixel(const PixelFormat& format, const uint8_t* pixel);
// Integer channels clamped to 0..1 and rounded to their width; float channels stored as given.
void WriteBlitPixel(const PixelFormat& format, uint8_t* pixel, const ColorRGBAf& colour);

// Copies the overlapping top-left area, converting.
void BlitCopy(const BlitSurface& source, const BlitSurface& destination);
// Scales the whole source to the whole destination; bilinear samples at pixel centres with
// edge clamping, so halving a size averages 2 x 2 blocks.
void BlitScaleNearest(const BlitSurface& source, const BlitSurface& destination);
void BlitScaleBilinear(const BlitSurface& source, const BlitSurface& destination);
void BlitFlipY(const BlitSurface& surface);
void BlitClear(const BlitSurface& surface, const ColorRGBAf& colour);

#pragma once
// Turns the mapped rows of a read-back staging texture (8-bit RGBA or BGRA, half-float RGBA or
// float RGBA) into an image's own pixel format, upside down: images store their bottom row
// first, the staging texture its top row.
#include <cstddef>
#include <cstdint>

// The part of an image the conversion writes: its TextureFormat, row bytes and first pixel.
struct ReadbackImageView
{
    int format = 0;
    size_t rowBytes = 0;
    uint8_t* pixels = nullptr;
};

// Source row r (0 <= r < height) goes to image row y + height - 1 - r, source pixel i to image
// pixel x + i. 8-bit sources go to RGB24 (3) and ARGB32 (5) images, half and float sources to
// alpha-first floats (6), RGBAHalf (17) and RGBAFloat (20); other image formats are left as they
// are. The caller keeps the rectangle inside the image and the source.
void ConvertReadbackRows(const ReadbackImageView& image, int width, int height, int x, int y, const uint8_t* source,
                         size_t sourcePitch, bool sourceIsBGRA, bool sourceIsHalf);

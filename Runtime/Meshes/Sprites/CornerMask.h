#pragma once
// The grid of pixel corners a sprite's outlines are traced on (x right, y up, row 0 the first
// row of the pixel data): a pixel is in when it lies within the Manhattan distance of the
// extrusion from a pixel whose alpha is above the tolerance, and the four corners of every pixel
// in are set.
#include "Runtime/Foundation/Containers/dynamic_bitset.h"

struct ColorRGBA32;

// One bit per pixel corner: (pixel width + 1) x (pixel height + 1), bit x + y * width.
struct CornerMask
{
    int width = 0;
    int height = 0;
    dynamic_bitset bits;

    bool Test(int x, int y) const { return bits.test(size_t(x) + size_t(y) * size_t(width)); }
};

// Fills the mask for width x height pixels (reusing its bits when the size is unchanged). The
// alpha bytes are compared 16 at a time where SSE2 is there and the pixels kept one bit each;
// extrusions up to 64 grow them a step at a time, wider ones go through a distance transform.
// The scratch is kept per thread between calls, up to 8 MB.
void BuildCornerMask(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, unsigned extrude,
                     CornerMask& mask);

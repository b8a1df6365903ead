#pragma once
// Tracing the outlines of a corner mask one after another: each outline found is cleared from a
// working copy of the mask, the inside of its area inverted, so that the holes inside a filled
// area appear as areas of their own, traced next.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Meshes/Sprites/OutlinePath.h"

struct CornerMask;

struct TracedOutline
{
    std::vector<OutlinePoint> points;   // every corner passed, outer outlines counter-clockwise
    int32_t kind = OutlinePath::kOuter; // a hole where the reference mask is clear at the start
    float area = 0;                     // absolute, in square pixels
};

// The next outline of at least 4 square pixels in `working`, from the first set corner at or
// after `cursor` (moved on to it); false when none is left. `reference` is the mask as built.
bool FindNextOutline(CornerMask& working, const CornerMask& reference, size_t& cursor, TracedOutline& out);

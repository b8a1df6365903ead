#pragma once
// The generator nodes: each fills a float RGBA image of the render size from its parameters and
// its source images. Pixel (x, y) has its centre at ((x + 0.5) / width, (y + 0.5) / height); every
// node that reads a neighbour or a lattice wraps around, so every output tiles.
//
// Parameters by kind (p0 to p11; colours are four floats, "grey" writes v into red, green and
// blue and 1 into alpha):
//   Constant        p0-3 colour
//   Gradient        p0-3 colour A, p4-7 colour B, p8 direction (0 along x, 1 along y, 2 radial
//                   from the centre, reaching B at half the width)
//   ValueNoise      p0 cells per side (at least 1), p1 seed; grey, smoothstep between lattice values
//   PerlinNoise     p0 cells per side, p1 seed; grey 0.5 + 0.5 n, n from four diagonal gradients
//                   and the quintic fade, clamped to [0, 1]
//   CellularNoise   p0 cells per side, p1 seed; grey distance to the nearest feature point, in
//                   cells, clamped to 1
//   Shape           p0 kind (0 disc, 1 square), p1 size (radius as a fraction of the half side);
//                   grey 1 inside, 0 outside, alpha 1
//   Tile            source 0; p0, p1 repeats along x and y (at least 1)
//   Blend           source 0 foreground, source 1 background; p0 mode (BlendMode), p1 opacity;
//                   result bg + (f(fg, bg) - bg) x opacity on all four channels, clamped to [0, 1]
//   Levels          source 0; p0, p1 input low and high, p2, p3 output low and high; on red,
//                   green and blue (alpha kept)
//   Blur            source 0; p0 radius in pixels (0 to 64): a box of 2r + 1, across then down
//   Warp            source 0, source 1 the warp map; p0 intensity: source read at the pixel moved
//                   by ((red - 0.5) x width, (green - 0.5) x height) x intensity, rounded
//   HeightToNormal  source 0 (its red); p0 intensity: the unit normal of (-dx k, -dy k, 1), dx and
//                   dy the central differences, written as n x 0.5 + 0.5, alpha 1
//   ChannelShuffle  sources 0 and 1; p0-3 for red, green, blue, alpha: 0-3 a channel of source 0,
//                   4-7 one of source 1, 8 zero, 9 one
//   ImageInput      the image input's RGBA bytes / 255, read at the nearest pixel (its first row
//                   at y = 0); transparent black without an image
// A missing source reads as transparent black.
#include <array>
#include <cstdint>
#include <vector>
#include "External/ProceduralKit/ProceduralPackage.h"

namespace ProceduralKit
{
enum class BlendMode : uint8_t
{
    Normal,
    Add,
    Subtract, // background - foreground
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    Difference,
};

struct FloatImage
{
    int width = 0;
    int height = 0;
    std::vector<float> pixels; // width x height x 4, rows from y = 0

    // Keeps what the pixels held: every node writes every channel of every pixel, so an image
    // reused from the pool is not cleared first (clearing cost as much as the nodes' own work).
    void Resize(int w, int h)
    {
        width = w;
        height = h;
        pixels.resize(size_t(w) * size_t(h) * 4);
    }
    float* At(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const float* At(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// An image handed in through an image input: RGBA8, rows from y = 0.
struct ImageView
{
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct NodeContext
{
    int width = 1;
    int height = 1;
    uint32_t randomSeed = 0;
    std::array<const FloatImage*, kNodeSources> sources{};
    ImageView image;
};

void EvaluateNode(NodeKind kind, const std::array<float, kNodeParams>& params, const NodeContext& context,
                  FloatImage& out);

// The lattice hash every noise uses: the same 32 bits for the same cell and seed on every machine.
uint32_t HashCell(int32_t x, int32_t y, uint32_t seed);
} // namespace ProceduralKit

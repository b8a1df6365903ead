/*
 * Checks the generator nodes on tiny images whose pixels can be worked out by hand. Evaluate runs
 * a single node without a package or renderer, Cases builds a table of rendered images with one
 * expected pixel apiece, and the parameterised test compares the four channels. Separate tests
 * cover noise that tiles, noise that depends on its seed, and parameters far outside their ranges.
 * Expected noise values are rebuilt from HashCell, so they follow the node's own seed and lattice
 * layout and must change together with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include "External/ProceduralKit/GeneratorNodes.h"

using namespace ProceduralKit;

namespace
{
using Params = std::array<float, kNodeParams>;

// Parameters left out of a braced list are zero, so {1} sets the first and clears the other
// eleven. The context seed of 7 is repeated in the seeds the noise tests compute.
FloatImage Evaluate(NodeKind kind, Params params, int width, int height, std::array<const FloatImage*, 4> sources = {},
                    ImageView image = {})
{
    NodeContext context;
    context.width = width;
    context.height = height;
    context.randomSeed = 7;
    context.sources = sources;
    context.image = image;
    // Into an image of the same size reused from an earlier render: a node must write every
    // channel of every pixel, so nothing of the old content may show.
    FloatImage out;
    out.width = width;
    out.height = height;
    // An unwritten channel stays NaN, which fails EXPECT_NEAR and also makes two pixel vectors
    // unequal, because no comparison with NaN holds.
    out.pixels.assign(size_t(width) * size_t(height) * 4, std::nanf(""));
    EvaluateNode(kind, params, context, out);
    return out;
}

FloatImage Solid(float r, float g, float b, float a, int width = 4, int height = 4)
{
    return Evaluate(NodeKind::Constant, {r, g, b, a}, width, height);
}

// Red runs 0.125, 0.375, 0.625, 0.875 along x; alpha 1.
const FloatImage& RampAcross()
{
    // The first four parameters are colour A, the next four colour B, and the ninth picks the
    // direction, 0 being x. Pixel centres lie at (x + 0.5) / 4, so pixel 2 gets 0.625.
    static const FloatImage ramp = Evaluate(NodeKind::Gradient, {0, 0, 0, 1, 1, 1, 1, 1, 0}, 4, 4);
    return ramp;
}

// Keeps the top 24 bits of the hash, which a float holds exactly, and divides by 2^24, so the
// result lies in [0, 1).
float LatticeValue(int x, int y, uint32_t seed) { return float(HashCell(x, y, seed) >> 8) / 16777216.0f; }

struct PixelCase
{
    const char* what;
    FloatImage image;
    int x, y;
    std::array<float, 4> expected;
};

class GeneratorNodes : public testing::TestWithParam<PixelCase>
{
};

TEST_P(GeneratorNodes, GiveTheHandComputedPixel)
{
    const PixelCase& c = GetParam();
    const float* p = c.image.At(c.x, c.y);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(p[i], c.expected[i], 1e-5f) << c.what << " channel " << i;
}

// Unsigned arithmetic wraps modulo 2^32 here by design of the type. The 3 matches the second
// parameter of the noise cases in the table.
const uint32_t kNoiseSeed = 7u * 0x9E3779B9u + 3u; // context seed 7, node seed 3

std::vector<PixelCase> Cases()
{
    const FloatImage& ramp = RampAcross();
    // With foreground 0.25 and background 0.5, screen gives 1 - 0.75 * 0.5 = 0.625 and half
    // opacity gives the midpoint 0.375. Alpha is mixed like the colours and does not weight them:
    // normal mode at full opacity returns the foreground unchanged.
    static const FloatImage fg = Solid(0.25f, 0.25f, 0.25f, 0.25f), bg = Solid(0.5f, 0.5f, 0.5f, 0.5f);
    static const FloatImage shuffleA = Solid(0.1f, 0.2f, 0.3f, 0.4f), shuffleB = Solid(0.5f, 0.6f, 0.7f, 0.8f);
    // Red 0.75 lies 0.25 above the neutral 0.5, a shift of one pixel at width 4, and green 0.5
    // gives no shift in y. Pixel 3 therefore reads pixel 4, which wraps to pixel 0 and its 0.125.
    static const FloatImage warpMap = Solid(0.75f, 0.5f, 0, 1);
    // Four RGBA texels in two rows. Scaled to 4 by 4, pixel (3, 3) falls in texel (1, 1), whose
    // bytes are 130 to 160.
    static const uint8_t kImage[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    // The low 16 bits of the hash place the cell's point in x, the high 16 bits in y. With a
    // single wrapping cell the neighbours repeat that point one unit away, and no copy is closer
    // to the centre than the point itself.
    float cellX = float(HashCell(0, 0, kNoiseSeed) & 0xFFFFu) / 65536.0f;
    float cellY = float(HashCell(0, 0, kNoiseSeed) >> 16) / 65536.0f;
    // Four cells over four pixels put each pixel centre in the middle of a cell, where the four
    // corners weigh the same.
    float valueCorners = (LatticeValue(0, 0, kNoiseSeed) + LatticeValue(1, 0, kNoiseSeed) +
                          LatticeValue(0, 1, kNoiseSeed) + LatticeValue(1, 1, kNoiseSeed)) /
                         4.0f;
    auto blend = [&](float mode, float opacity) {
        return Evaluate(NodeKind::Blend, {mode, opacity}, 4, 4, {&fg, &bg});
    };
    // Alpha is 1 even for inverted levels, where 0.875 becomes 0.125 but the ramp's alpha stays as
    // it was.
    auto grey = [](float v) { return std::array<float, 4>{v, v, v, 1}; };
    auto flat = [](float v) { return std::array<float, 4>{v, v, v, v}; };
    // Some rows worked through. Tile multiplies the pixel index: 3 * 2 = 6 wraps to 2. Levels maps
    // 0.375 to (0.375 - 0.25) / 0.5 = 0.25. The radial corner lies 0.53 from the centre; doubled,
    // that is 1.06 and clamps to 1. The rising slope at pixel 1 is 0.625 - 0.125 = 0.5, while
    // pixel 0 wraps to pixel 3 and gets 0.375 - 0.875 = -0.5, which flips the normal's x. Shuffle
    // selectors 3 and 4 take A's alpha and B's red; 8 and 9 give constant 0 and 1.
    return {
        {"constant", Solid(0.25f, 0.5f, 0.75f, 1), 3, 2, {0.25f, 0.5f, 0.75f, 1}},
        {"gradient along x, third pixel", RampAcross(), 2, 0, {0.625f, 0.625f, 0.625f, 1}},
        {"gradient along y", Evaluate(NodeKind::Gradient, {0, 0, 0, 0, 1, 1, 1, 1, 1}, 4, 4), 0, 1, flat(0.375f)},
        {"radial gradient, corner reaches B", Evaluate(NodeKind::Gradient, {0, 0, 0, 0, 1, 1, 1, 1, 2}, 4, 4), 0, 0,
         flat(1)},
        {"radial gradient, inner pixel", Evaluate(NodeKind::Gradient, {0, 0, 0, 0, 1, 1, 1, 1, 2}, 4, 4), 1, 1,
         flat(2.0f * std::sqrt(2.0f * 0.125f * 0.125f))},
        {"value noise, a cell per pixel: the mean of its corners", Evaluate(NodeKind::ValueNoise, {4, 3}, 4, 4), 0, 0,
         grey(valueCorners)},
        {"Perlin noise, one cell: the centre is 0.5", Evaluate(NodeKind::PerlinNoise, {1, 3}, 1, 1), 0, 0, grey(0.5f)},
        {"cellular noise, one cell: distance to its point", Evaluate(NodeKind::CellularNoise, {1, 3}, 1, 1), 0, 0,
         grey(std::sqrt((cellX - 0.5f) * (cellX - 0.5f) + (cellY - 0.5f) * (cellY - 0.5f)))},
        {"disc, inside", Evaluate(NodeKind::Shape, {0, 0.5f}, 4, 4), 1, 1, grey(1)},
        {"disc, outside", Evaluate(NodeKind::Shape, {0, 0.5f}, 4, 4), 0, 1, grey(0)},
        {"square, inside", Evaluate(NodeKind::Shape, {1, 0.5f}, 4, 4), 1, 2, grey(1)},
        {"square, outside", Evaluate(NodeKind::Shape, {1, 0.5f}, 4, 4), 0, 1, grey(0)},
        {"tile twice: pixel 1 reads pixel 2", Evaluate(NodeKind::Tile, {2, 2}, 4, 4, {&ramp}), 1, 0, grey(0.625f)},
        {"tile twice: pixel 3 wraps to pixel 2", Evaluate(NodeKind::Tile, {2, 2}, 4, 4, {&ramp}), 3, 3, grey(0.625f)},
        {"blend normal", blend(0, 1), 0, 0, flat(0.25f)},
        {"blend normal at half opacity", blend(0, 0.5f), 0, 0, flat(0.375f)},
        {"blend add", blend(1, 1), 0, 0, flat(0.75f)},
        {"blend subtract", blend(2, 1), 0, 0, flat(0.25f)},
        {"blend multiply", blend(3, 1), 0, 0, flat(0.125f)},
        {"blend screen", blend(4, 1), 0, 0, flat(0.625f)},
        {"blend overlay on a light background", blend(5, 1), 0, 0, flat(0.25f)},
        {"blend darken", blend(6, 1), 0, 0, flat(0.25f)},
        {"blend lighten", blend(7, 1), 0, 0, flat(0.5f)},
        {"blend difference", blend(8, 1), 0, 0, flat(0.25f)},
        {"blend add clamps", Evaluate(NodeKind::Blend, {1, 1}, 4, 4, {&bg, &warpMap}), 0, 0, {1, 1, 0.5f, 1}},
        {"levels below the input low", Evaluate(NodeKind::Levels, {0.25f, 0.75f, 0, 1}, 4, 4, {&ramp}), 0, 0, grey(0)},
        {"levels inside the range", Evaluate(NodeKind::Levels, {0.25f, 0.75f, 0, 1}, 4, 4, {&ramp}), 1, 0, grey(0.25f)},
        {"levels to an inverted output", Evaluate(NodeKind::Levels, {0, 1, 1, 0}, 4, 4, {&ramp}), 3, 0, grey(0.125f)},
        {"blur of radius 1 wraps", Evaluate(NodeKind::Blur, {1}, 4, 4, {&ramp}), 0, 2,
         grey((0.875f + 0.125f + 0.375f) / 3.0f)},
        {"blur of radius 0 keeps", Evaluate(NodeKind::Blur, {0}, 4, 4, {&ramp}), 1, 0, grey(0.375f)},
        {"warp by a quarter moves one pixel", Evaluate(NodeKind::Warp, {1}, 4, 4, {&ramp, &warpMap}), 3, 0,
         grey(0.125f)},
        {"height to normal on a rising slope",
         Evaluate(NodeKind::HeightToNormal, {1}, 4, 4, {&ramp}),
         1,
         0,
         {-0.5f / std::sqrt(1.25f) * 0.5f + 0.5f, 0.5f, 1.0f / std::sqrt(1.25f) * 0.5f + 0.5f, 1}},
        {"height to normal across the wrap",
         Evaluate(NodeKind::HeightToNormal, {1}, 4, 4, {&ramp}),
         0,
         0,
         {0.5f / std::sqrt(1.25f) * 0.5f + 0.5f, 0.5f, 1.0f / std::sqrt(1.25f) * 0.5f + 0.5f, 1}},
        {"channel shuffle",
         Evaluate(NodeKind::ChannelShuffle, {3, 4, 8, 9}, 4, 4, {&shuffleA, &shuffleB}),
         2,
         2,
         {0.4f, 0.5f, 0, 1}},
        {"image input scaled up",
         Evaluate(NodeKind::ImageInput, {}, 4, 4, {}, ImageView{kImage, 2, 2}),
         3,
         3,
         {130 / 255.0f, 140 / 255.0f, 150 / 255.0f, 160 / 255.0f}},
        {"image input without an image", Evaluate(NodeKind::ImageInput, {}, 2, 2), 1, 1, flat(0)},
        {"missing source reads black", Evaluate(NodeKind::Tile, {1, 1}, 2, 2), 0, 0, flat(0)},
    };
}

INSTANTIATE_TEST_SUITE_P(EachNode, GeneratorNodes, testing::ValuesIn(Cases()));

TEST(GeneratorNodes, NoiseTilesAcrossTheImageEdges)
{
    // Wrapping the lattice makes the last column's right corners those of the first: on one row
    // of eight cells the pixel centre lies at v = 4, halfway between lattice columns 7 and 0.
    uint32_t seed = 7u * 0x9E3779B9u + 1u;
    // Row 4 is hit exactly, so row 5 has no weight and two lattice values are enough for the
    // expected mean.
    FloatImage noise = Evaluate(NodeKind::ValueNoise, {8, 1}, 8, 1);
    EXPECT_FLOAT_EQ(noise.At(7, 0)[0], (LatticeValue(7, 4, seed) + LatticeValue(0, 4, seed)) / 2.0f);
}

TEST(GeneratorNodes, TheSeedChangesTheNoise)
{
    FloatImage a = Evaluate(NodeKind::CellularNoise, {4, 1}, 8, 8);
    FloatImage b = Evaluate(NodeKind::CellularNoise, {4, 2}, 8, 8);
    EXPECT_NE(a.pixels, b.pixels);
    // Rendering again with the first seed must match bit for bit, so the difference above comes
    // from the seed alone.
    EXPECT_EQ(a.pixels, Evaluate(NodeKind::CellularNoise, {4, 1}, 8, 8).pixels);
}
} // namespace

namespace
{
// Parameters of hostile packages: every one is read within its range, never converted out of it.
TEST(GeneratorNodes, ReadHugeAndNaNParametersWithinTheirRanges)
{
    // The huge value is near 2^66, beyond even a 64-bit int, and converting such a float or a NaN
    // to an integer type is undefined behaviour in C++.
    const float huge = 7.3787e19f, nan = std::nanf("");
    static const FloatImage a = Solid(0.1f, 0.2f, 0.3f, 0.4f);
    for (float v : {huge, -huge, nan})
    {
        for (NodeKind kind :
             {NodeKind::ValueNoise, NodeKind::PerlinNoise, NodeKind::CellularNoise, NodeKind::Tile, NodeKind::Blend,
              NodeKind::Blur, NodeKind::Warp, NodeKind::ChannelShuffle, NodeKind::Gradient, NodeKind::Shape})
        {
            Params params;
            params.fill(v);
            FloatImage out = Evaluate(kind, params, 2, 2, {&a, &a});
            // Only the size is compared, 2 * 2 pixels of 4 channels; the point is that each node
            // returns at all.
            EXPECT_EQ(out.pixels.size(), 16u) << NodeKindName(kind);
        }
        // Huge gives the upper bound 12, while minus huge and NaN both give 0.
        EXPECT_EQ(ParamToInt(v, 0, 12), v > 0 ? 12 : 0);
    }
    EXPECT_EQ(ParamToInt(-2.9f, -5, 5), -2);
}
} // namespace

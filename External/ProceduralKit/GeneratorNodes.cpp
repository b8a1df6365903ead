/*
 * Computes the pixels of one node of a procedural image graph. EvaluateNode uses the node kind as
 * an index into a table of functions, which share one signature: parameters, context with size,
 * seed and sources, and the image to fill. Most functions pass a lambda to ForEachPixel, which
 * sizes the output and visits each pixel of four floats. Sources are read through Read, which
 * wraps coordinates round the edges, and the noise lattices wrap their cells in the same way, so
 * the patterns continue seamlessly when repeated. Noise comes from HashCell alone, so equal
 * parameters, size and seed give equal images.
 */
#include "External/ProceduralKit/GeneratorNodes.h"

#include <algorithm>
#include <cmath>

namespace ProceduralKit
{
namespace
{
// With this argument order a NaN turns into 0, since std::max returns its first argument when the
// comparison is false.
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// The remainder of a negative number is negative or zero in C++, hence the second step: for v = -1
// and n = 8, -1 + 8 = 7. n must be positive.
int Wrap(int v, int n) { return ((v % n) + n) % n; }
// Lattices and repeats beyond the largest output side change nothing but the cost.
int AtLeastOne(float v) { return ParamToInt(v, 1, 4096); }
// Keeps the top 24 bits, as many as a float holds exactly, and divides by 2^24. The result is at
// least 0 and always below 1.
float LatticeValue(int x, int y, uint32_t seed) { return float(HashCell(x, y, seed) >> 8) * (1.0f / 16777216.0f); }
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
// Unlike Smooth, its second derivative is zero at 0 and 1 as well, so gradient noise shows no
// creases along the cell borders.
float Quintic(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

void WriteGrey(float* p, float v)
{
    p[0] = p[1] = p[2] = v;
    p[3] = 1.0f;
}

// Stands in for a missing or empty source; its alpha is 0 too.
const float kBlack[4] = {0, 0, 0, 0};
// Returns a pointer to four floats inside the image or to kBlack, so it must not be kept beyond a
// resize of that image.
const float* Read(const FloatImage* image, int x, int y)
{
    if (image == nullptr || image->width == 0)
        return kBlack;
    // Most reads are of the same pixel of a source of the same size: no wrapping then.
    if (unsigned(x) < unsigned(image->width) && unsigned(y) < unsigned(image->height))
        return image->At(x, y);
    return image->At(Wrap(x, image->width), Wrap(y, image->height));
}

// Where a pixel centre lies on a lattice of `cells` per side: its cell and the offset within it.
struct LatticePoint
{
    // For a width of 256 and 8 cells, pixel 100 gives u = 100.5 * 8 / 256 = 3.140625, so ix is 3
    // and dx is 0.140625.
    float u, v;   // in cells
    int ix, iy;   // the cell
    float dx, dy; // 0 to 1 within it
};

LatticePoint Locate(int x, int y, const NodeContext& c, int cells)
{
    LatticePoint p;
    p.u = (float(x) + 0.5f) * float(cells) / float(c.width);
    p.v = (float(y) + 0.5f) * float(cells) / float(c.height);
    p.ix = int(std::floor(p.u));
    p.iy = int(std::floor(p.v));
    p.dx = p.u - float(p.ix);
    p.dy = p.v - float(p.iy);
    return p;
}

uint32_t NoiseSeed(const NodeContext& c, float seedParam)
{
    // The multiplication sets the two seeds apart. With a plain sum, context seed 1 with parameter
    // 0 would give the same noise as context seed 0 with parameter 1. Overflow simply wraps in
    // unsigned arithmetic.
    return c.randomSeed * 0x9E3779B9u + uint32_t(ParamToInt(seedParam));
}

// The output is resized before the first call of fn, and pixels are written while others are still
// being read, so out must not be one of the sources. fn has to fill all four floats.
template<class Fn> void ForEachPixel(const NodeContext& c, FloatImage& out, Fn fn)
{
    out.Resize(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            fn(x, y, out.At(x, y));
}

void Constant(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    ForEachPixel(c, out, [&](int, int, float* px) { std::copy(p.begin(), p.begin() + 4, px); });
}

void Gradient(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    // 0 runs from left to right, 1 along y, 2 outwards from the centre. The radial form reaches 1
    // at the middle of each side, and the corners, at about 1.41, are capped. The colours at the
    // two ends are p[0] to p[3] and p[4] to p[7].
    int direction = ParamToInt(p[8], 0, 2);
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        float u = (float(x) + 0.5f) / float(c.width);
        float v = (float(y) + 0.5f) / float(c.height);
        float t = direction == 0 ? u
                  : direction == 1
                      ? v
                      : std::min(1.0f, 2.0f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)));
        for (int i = 0; i < 4; ++i)
            px[i] = Lerp(p[size_t(i)], p[size_t(i) + 4], t);
    });
}

void ValueNoise(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    int cells = AtLeastOne(p[0]);
    uint32_t seed = NoiseSeed(c, p[1]);
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        LatticePoint l = Locate(x, y, c, cells);
        int ix = l.ix, iy = l.iy;
        float fx = Smooth(l.dx), fy = Smooth(l.dy);
        // Wrapping the corner indices makes the last cell share its far corners with the first:
        // with 4 cells, ix = 3 has its right corner at 4, which becomes 0.
        float a = LatticeValue(Wrap(ix, cells), Wrap(iy, cells), seed);
        float b = LatticeValue(Wrap(ix + 1, cells), Wrap(iy, cells), seed);
        float d = LatticeValue(Wrap(ix, cells), Wrap(iy + 1, cells), seed);
        float e = LatticeValue(Wrap(ix + 1, cells), Wrap(iy + 1, cells), seed);
        WriteGrey(px, Lerp(Lerp(a, b, fx), Lerp(d, e, fx), fy));
    });
}

// Two bits of the hash choose one of four diagonal gradients, (1, 1), (-1, 1), (1, -1) or (-1,
// -1), so the dot product needs only sign changes. dx and dy are measured from the corner in
// question, which is why the caller subtracts 1 for the right and lower ones.
float GradientDot(int ix, int iy, int cells, uint32_t seed, float dx, float dy)
{
    uint32_t h = HashCell(Wrap(ix, cells), Wrap(iy, cells), seed) & 3u;
    return ((h & 1u) ? -dx : dx) + ((h & 2u) ? -dy : dy);
}

void PerlinNoise(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    int cells = AtLeastOne(p[0]);
    uint32_t seed = NoiseSeed(c, p[1]);
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        LatticePoint l = Locate(x, y, c, cells);
        int ix = l.ix, iy = l.iy;
        float dx = l.dx, dy = l.dy;
        float n00 = GradientDot(ix, iy, cells, seed, dx, dy);
        float n10 = GradientDot(ix + 1, iy, cells, seed, dx - 1.0f, dy);
        float n01 = GradientDot(ix, iy + 1, cells, seed, dx, dy - 1.0f);
        float n11 = GradientDot(ix + 1, iy + 1, cells, seed, dx - 1.0f, dy - 1.0f);
        float n = Lerp(Lerp(n00, n10, Quintic(dx)), Lerp(n01, n11, Quintic(dx)), Quintic(dy));
        // The noise swings around 0 and is moved to centre on 0.5, the grey it has at every
        // lattice corner.
        WriteGrey(px, Clamp01(0.5f + 0.5f * n));
    });
}

void CellularNoise(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    int cells = AtLeastOne(p[0]);
    uint32_t seed = NoiseSeed(c, p[1]);
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        LatticePoint l = Locate(x, y, c, cells);
        float u = l.u, v = l.v;
        int ix = l.ix, iy = l.iy;
        // Distances are in cells and capped at 1. Feature points outside the 3 by 3 neighbourhood
        // are at least one cell away, so searching further could not lower the result.
        float best = 1.0f;
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
            {
                uint32_t h = HashCell(Wrap(ix + ox, cells), Wrap(iy + oy, cells), seed);
                // The hash takes the wrapped cell but the position uses the unwrapped one. A point
                // past the edge thus lies at its true distance and still matches its twin on the
                // opposite side. The low 16 bits give the x offset, the high 16 the y offset.
                float fx = float(ix + ox) + float(h & 0xFFFFu) * (1.0f / 65536.0f);
                float fy = float(iy + oy) + float(h >> 16) * (1.0f / 65536.0f);
                best = std::min(best, std::sqrt((fx - u) * (fx - u) + (fy - v) * (fy - v)));
            }
        WriteGrey(px, best);
    });
}

void Shape(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    bool square = ParamToInt(p[0]) == 1;
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        // Distance from the centre as a share of half the side, so p[1] = 1 makes the shape touch
        // the edges whatever the image size. On a width of 4 the first pixel is at 0.75.
        float dx = std::fabs((float(x) + 0.5f) / float(c.width) * 2.0f - 1.0f);
        float dy = std::fabs((float(y) + 0.5f) / float(c.height) * 2.0f - 1.0f);
        bool inside = square ? std::max(dx, dy) <= p[1] : dx * dx + dy * dy <= p[1] * p[1];
        WriteGrey(px, inside ? 1.0f : 0.0f);
    });
}

void Tile(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    int rx = AtLeastOne(p[0]), ry = AtLeastOne(p[1]);
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        // Takes every rx-th pixel without averaging: with a source 256 wide and rx = 2, x = 200
        // reads 400, which wraps to 144. Coordinates are output pixels, so a smaller source is
        // repeated, not stretched.
        const float* s = Read(c.sources[0], x * rx, y * ry);
        std::copy(s, s + 4, px);
    });
}

float BlendChannel(BlendMode mode, float f, float b)
{
    switch (mode)
    {
        case BlendMode::Normal: return f;
        case BlendMode::Add: return f + b;
        case BlendMode::Subtract: return b - f;
        case BlendMode::Multiply: return f * b;
        case BlendMode::Screen: return 1.0f - (1.0f - f) * (1.0f - b);
        // Both halves give f at b = 0.5, so there is no jump where they meet.
        case BlendMode::Overlay: return b < 0.5f ? 2.0f * f * b : 1.0f - 2.0f * (1.0f - f) * (1.0f - b);
        case BlendMode::Darken: return std::min(f, b);
        case BlendMode::Lighten: return std::max(f, b);
        case BlendMode::Difference: return std::fabs(f - b);
    }
    return f;
}

template<BlendMode mode> void BlendWith(float opacity, const NodeContext& c, FloatImage& out)
{
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        const float* f = Read(c.sources[0], x, y);
        const float* b = Read(c.sources[1], x, y);
        // Opacity moves from the background towards the blended value, and the clamp comes last.
        // Adding f = 0.75 to b = 0.5 gives 1.25, and half opacity then gives 0.875. Alpha goes
        // through the same formula as the colours.
        for (int i = 0; i < 4; ++i)
            px[i] = Clamp01(b[i] + (BlendChannel(mode, f[i], b[i]) - b[i]) * opacity);
    });
}

// The mode is chosen once per node, not per channel of every pixel.
void Blend(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    using Function = void (*)(float, const NodeContext&, FloatImage&);
    static constexpr Function kModes[] = {
        BlendWith<BlendMode::Normal>,   BlendWith<BlendMode::Add>,     BlendWith<BlendMode::Subtract>,
        BlendWith<BlendMode::Multiply>, BlendWith<BlendMode::Screen>,  BlendWith<BlendMode::Overlay>,
        BlendWith<BlendMode::Darken>,   BlendWith<BlendMode::Lighten>, BlendWith<BlendMode::Difference>,
    };
    // The parameter is limited to 0 to 8 because it indexes the array directly; a tenth mode needs
    // both an entry there and a higher limit here.
    kModes[ParamToInt(p[0], 0, 8)](p[1], c, out);
}

void Levels(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        const float* s = Read(c.sources[0], x, y);
        for (int i = 0; i < 3; ++i)
        {
            // Equal input limits would divide by zero, so they act as a hard threshold instead.
            // Limits in reverse order invert the image: with p[0] = 1 and p[1] = 0, an input of
            // 0.25 gives t = 0.75.
            float t = p[1] == p[0] ? (s[i] >= p[0] ? 1.0f : 0.0f) : Clamp01((s[i] - p[0]) / (p[1] - p[0]));
            px[i] = Lerp(p[2], p[3], t);
        }
        px[3] = s[3];
    });
}

// Averages 2 * radius + 1 pixels along one axis, wrapping at the edges; radius 0 is a plain copy.
// in and out must be different images, or later sums would pick up pixels already averaged.
void BoxPass(const FloatImage& in, FloatImage& out, int radius, bool across)
{
    out.Resize(in.width, in.height);
    float scale = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
        {
            float sum[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k)
            {
                const float* s = across ? Read(&in, x + k, y) : Read(&in, x, y + k);
                for (int i = 0; i < 4; ++i)
                    sum[i] += s[i];
            }
            for (int i = 0; i < 4; ++i)
                out.At(x, y)[i] = sum[i] * scale;
        }
}

void Blur(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    int radius = ParamToInt(p[0], 0, 64);
    FloatImage source, across;
    // BoxPass takes its output size from its input, so the source is first brought to the node's
    // size. This also turns a missing source into a black image.
    Tile({1, 1}, c, source);
    // A horizontal pass followed by a vertical one equals averaging over the whole square, with
    // far fewer reads: at radius 64, 258 per pixel instead of 16641.
    BoxPass(source, across, radius, true);
    BoxPass(across, out, radius, false);
}

void Warp(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        const float* w = Read(c.sources[1], x, y);
        // A map value of 0.5 means no shift, and p[0] scales the shift as a share of the output
        // side. With 0.75, a width of 256 and p[0] = 0.5 the sum is 32.5, so the shift is 32
        // pixels. A missing map reads as 0 and shifts every pixel by the same amount.
        int dx = ParamToInt(std::floor((w[0] - 0.5f) * float(c.width) * p[0] + 0.5f));
        int dy = ParamToInt(std::floor((w[1] - 0.5f) * float(c.height) * p[0] + 0.5f));
        const float* s = Read(c.sources[0], x + dx, y + dy);
        std::copy(s, s + 4, px);
    });
}

void HeightToNormal(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        float dx = Read(c.sources[0], x + 1, y)[0] - Read(c.sources[0], x - 1, y)[0];
        float dy = Read(c.sources[0], x, y + 1)[0] - Read(c.sources[0], x, y - 1)[0];
        float n[3] = {-dx * p[0], -dy * p[0], 1.0f};
        // Never below 1, because the third component is 1, so the division needs no check. A flat
        // area ends up as 0.5, 0.5, 1.
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i)
            px[i] = n[i] / length * 0.5f + 0.5f;
        px[3] = 1.0f;
    });
}

void ChannelShuffle(const std::array<float, kNodeParams>& p, const NodeContext& c, FloatImage& out)
{
    int picks[4];
    for (int i = 0; i < 4; ++i)
        picks[i] = ParamToInt(p[size_t(i)], -1, 10);
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        const float* a = Read(c.sources[0], x, y);
        const float* b = Read(c.sources[1], x, y);
        for (int i = 0; i < 4; ++i)
        {
            const int pick = picks[i];
            // 0 to 3 pick a channel of the first source, 4 to 7 one of the second, and 9 gives
            // one. The remaining values, -1, 8 and 10, give zero.
            px[i] = pick >= 0 && pick < 4 ? a[pick] : pick >= 4 && pick < 8 ? b[pick - 4] : pick == 9 ? 1.0f : 0.0f;
        }
    });
}

void ImageInput(const std::array<float, kNodeParams>&, const NodeContext& c, FloatImage& out)
{
    const ImageView& image = c.image;
    ForEachPixel(c, out, [&](int x, int y, float* px) {
        if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        {
            std::copy(kBlack, kBlack + 4, px);
            return;
        }
        // Takes the nearest source pixel, rounding down. Since x is below the output width, the
        // result stays below the image width: 255 * 100 / 256 = 99. Converting to size_t first
        // keeps the product from overflowing an int.
        size_t sx = size_t(x) * size_t(image.width) / size_t(c.width);
        size_t sy = size_t(y) * size_t(image.height) / size_t(c.height);
        const uint8_t* s = image.pixels + (sy * size_t(image.width) + sx) * 4;
        for (int i = 0; i < 4; ++i)
            px[i] = float(s[i]) / 255.0f;
    });
}

using NodeFunction = void (*)(const std::array<float, kNodeParams>&, const NodeContext&, FloatImage&);
// The position in this table is the numeric value of NodeKind, so the order must match the enum.
// The assertion below catches a missing entry but not two swapped ones.
constexpr NodeFunction kNodeFunctions[] = {Constant, Gradient,       ValueNoise,     PerlinNoise, CellularNoise,
                                           Shape,    Tile,           Blend,          Levels,      Blur,
                                           Warp,     HeightToNormal, ChannelShuffle, ImageInput};
static_assert(sizeof(kNodeFunctions) / sizeof(kNodeFunctions[0]) == size_t(NodeKind::Count));
} // namespace

// Unsigned arithmetic makes negative cells and overflow well defined. The shifts carry high bits
// down into the low ones, which matters because callers use separate parts of the result: the
// lowest two bits, the upper 24, or each half.
uint32_t HashCell(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

void EvaluateNode(NodeKind kind, const std::array<float, kNodeParams>& params, const NodeContext& context,
                  FloatImage& out)
{
    // The index is not checked, so kind must be a real node kind below Count.
    kNodeFunctions[size_t(kind)](params, context, out);
}
} // namespace ProceduralKit

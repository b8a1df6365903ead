// The tight mesh of a 512 x 512 sprite: tracing, simplifying and triangulating its opaque pixels
// (as a sprite does when made with a tight mesh), against the GLU tessellator triangulating the
// finished outline directly, which is the floor the whole generation is measured against.
//
// Measured (release, CPU time, medians of 3 in each of 3 rounds alternating the build before the
// edge buckets and the removal tournament with the build after them, one core of a machine at
// load 16-24): the 512 sprite's outline and mesh 405-421 us before and 417-576 us after (its
// reduced outline has 398 corners, too few for either to matter), against 15 us for the
// tessellator (about 27x either way); the gear's outline 38.2-39.3 ms before, 15.1-15.7 ms after
// (2.5x). Profile of the 512 sprite's outline after (perf, cpu-clock): the removal loop about 45%
// (its own loop 17, the tournament 8, the buckets 15, moving points down 4), tracing 14%, the
// corner mask 7%, reduction 7%, vertex normals 6%.
#include <benchmark/benchmark.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Meshes/Sprites/SpriteOutline.h"

namespace
{
const int kSpriteSize = 512;

// A disc with two bites out of its edge and a round window: a shape with many outline corners.
std::vector<ColorRGBA32> SpritePixels()
{
    std::vector<ColorRGBA32> pixels(size_t(kSpriteSize) * kSpriteSize);
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x)
        {
            auto inside = [&](float cx, float cy, float r) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                return dx * dx + dy * dy < r * r;
            };
            const bool opaque =
                inside(256, 256, 240) && !inside(480, 256, 80) && !inside(256, 30, 60) && !inside(230, 280, 120);
            pixels[size_t(x) + size_t(y) * kSpriteSize] = ColorRGBA32(255, 255, 255, opaque ? 255 : 0);
        }
    return pixels;
}

void BM_SpriteOutlineAndMesh(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = SpritePixels();
    size_t triangles = 0;
    for (auto _ : state)
    {
        SpriteOutline outline;
        outline.Build(pixels.data(), kSpriteSize, kSpriteSize, -1, 0, true, 1, 1.0f, 1);
        std::vector<Vector2f> vertices;
        std::vector<uint16_t> indices;
        outline.Triangulate(vertices, indices);
        triangles = indices.size() / 3;
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_SpriteOutlineAndMesh)->Unit(benchmark::kMicrosecond);

// The two halves of the above: tracing and simplifying, then triangulating through our layer.
void BM_SpriteOutlineOnly(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = SpritePixels();
    for (auto _ : state)
    {
        SpriteOutline outline;
        outline.Build(pixels.data(), kSpriteSize, kSpriteSize, -1, 0, true, 1, 1.0f, 1);
        benchmark::DoNotOptimize(outline.GetPathCount());
    }
}
BENCHMARK(BM_SpriteOutlineOnly)->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 gear with 180 teeth, each with a notch: an outline of about 3,000 corners
// after reduction, where the removal loop's crossing tests dominate (a scan of every edge per
// removal grows with the square of the corner count; the buckets keep it near linear).
std::vector<ColorRGBA32> GearPixels()
{
    const int size = 1024;
    std::vector<ColorRGBA32> pixels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = float(x) + 0.5f - 512, dy = float(y) + 0.5f - 512;
            const float angle = std::atan2(dy, dx), radius = std::sqrt(dx * dx + dy * dy);
            const float tooth = std::fmod(angle * 180.0f / 6.2831853f + 180.0f, 1.0f);
            const float edge = tooth < 0.5f ? 500.0f : (tooth < 0.6f ? 470.0f : 440.0f);
            pixels[size_t(x) + size_t(y) * size] = ColorRGBA32(255, 255, 255, radius < edge ? 255 : 0);
        }
    return pixels;
}

void BM_GearOutlineOnly(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = GearPixels();
    size_t corners = 0;
    for (auto _ : state)
    {
        SpriteOutline outline;
        outline.Build(pixels.data(), 1024, 1024, -1, 0, true, 1, 1.0f, 1);
        corners = outline.GetPathCount() > 0 ? outline.GetPath(0).size() : 0;
        benchmark::DoNotOptimize(outline.GetPathCount());
    }
    state.counters["corners"] = double(corners);
}
BENCHMARK(BM_GearOutlineOnly)->Unit(benchmark::kMicrosecond);

void BM_SpriteMeshOnly(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = SpritePixels();
    SpriteOutline outline;
    outline.Build(pixels.data(), kSpriteSize, kSpriteSize, -1, 0, true, 1, 1.0f, 1);
    for (auto _ : state)
    {
        std::vector<Vector2f> vertices;
        std::vector<uint16_t> indices;
        outline.Triangulate(vertices, indices);
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_SpriteMeshOnly)->Unit(benchmark::kMicrosecond);

struct GluTriangles
{
    std::vector<intptr_t> corners;
    std::vector<double> combined;
};

void GLAPIENTRY GluVertex(void* vertex, void* data)
{
    static_cast<GluTriangles*>(data)->corners.push_back(intptr_t(vertex));
}
void GLAPIENTRY GluEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY GluCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    auto* triangles = static_cast<GluTriangles*>(data);
    triangles->combined.insert(triangles->combined.end(), {coords[0], coords[1], coords[2]});
    *out = reinterpret_cast<void*>(intptr_t(-1));
}

template<class Function> _GLUfuncptr AsGluCallback(Function function)
{
    return reinterpret_cast<_GLUfuncptr>(reinterpret_cast<void (*)()>(function));
}

void BM_GluTessellatorOnTheSameOutline(benchmark::State& state)
{
    const std::vector<ColorRGBA32> pixels = SpritePixels();
    SpriteOutline outline;
    outline.Build(pixels.data(), kSpriteSize, kSpriteSize, -1, 0, true, 1, 1.0f, 1);
    std::vector<std::vector<double>> contours;
    for (size_t i = 0; i < outline.GetPathCount(); ++i)
    {
        std::vector<double> contour;
        for (const Vector2f& p : outline.GetPath(i))
            contour.insert(contour.end(), {double(p.x), double(p.y), 0.0});
        contours.push_back(contour);
    }
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, AsGluCallback(&GluVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, AsGluCallback(&GluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, AsGluCallback(&GluCombine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    size_t triangles = 0;
    for (auto _ : state)
    {
        GluTriangles result;
        gluTessBeginPolygon(tess, &result);
        intptr_t number = 0;
        for (std::vector<double>& contour : contours)
        {
            gluTessBeginContour(tess);
            for (size_t v = 0; v < contour.size(); v += 3)
                gluTessVertex(tess, &contour[v], reinterpret_cast<void*>(number++));
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        triangles = result.corners.size() / 3;
        benchmark::DoNotOptimize(result.corners.data());
    }
    gluDeleteTess(tess);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_GluTessellatorOnTheSameOutline)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

// The dynamic-geometry batcher against a plain loop, and material property blocks against a
// flat vector of (name, value) pairs.
//
// Batching: 100,000 small quads (position, colour, texture coordinate: 24 bytes a vertex), each
// moved by its own matrix, go into the null device's dynamic buffer in batches of 4,096 quads
// (the batcher turns them into triangle pairs). The plain loop writes the same transformed
// vertices and the same triangle indices into two vectors. Goal: the batcher within 1.5x.
//
// Property blocks: 64 float properties set (added, then replaced) and read back, against the
// same pairs in a std::vector searched linearly. Goal: no slower.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Not a multiple of the batch size: 24 full batches cover 98,304 quads and a 25th holds the
// remaining 1,696, so both loops must handle a short last batch.
const int kQuadCount = 100000;
// Four vertices a quad make 16,384 per batch, so the highest index is 16,383 and fits the 16-bit
// indices. Above 16,384 quads a batch would overflow them.
const int kQuadsPerBatch = 4096;
// Must name exactly the channels QuadVertex stores, since the batcher is given only this mask and
// the vertex size.
const uint32_t kChannelMask =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

struct QuadVertex // 24 bytes
{
    float position[3];
    uint32_t color;
    float uv[2];
};
// 12 + 4 + 8 bytes, so there is no padding. A new field needs its channel in kChannelMask too.
static_assert(sizeof(QuadVertex) == 24, "the benchmark vertex is position, colour, uv");

// Input shared by both batching benchmarks: one unit quad, reused for every draw, and one
// translation per quad.
struct QuadSource
{
    QuadVertex vertices[4];
    // Relative to the quad's own four vertices. Only the batcher reads them; the plain loop builds
    // its triangle indices itself.
    uint16_t indices[4] = {0, 1, 2, 3};
    std::vector<Matrix4x4f> matrices;

    QuadSource()
    {
        // The corners run around the edge, so triangles 0-1-2 and 0-2-3 together cover the square.
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i)
            vertices[i] = QuadVertex{{corners[i][0], corners[i][1], 0.0f}, 0xFFFFFFFFu, {corners[i][0], corners[i][1]}};
        matrices.resize(kQuadCount);
        // Lays the quads out in rows of 300: quad 301 moves to (1, 1), the last one, 99,999, to
        // (99, 333).
        for (int q = 0; q < kQuadCount; ++q)
            matrices[size_t(q)].SetTranslate(Vector3f(float(q % 300), float(q / 300), 0.0f));
    }
};

// Built on the first call. Both benchmarks call it ahead of their timed loop, so filling the
// matrices is not measured.
const QuadSource& GetQuads()
{
    static const QuadSource s_Quads;
    return s_Quads;
}

void BM_Batching_DynamicBatcher(benchmark::State& state)
{
    const QuadSource& quads = GetQuads();
    GfxDevice* device = CreateNullGfxDevice();
    ChannelAssigns channels;
    for (auto _ : state)
    {
        for (int first = 0; first < kQuadCount; first += kQuadsPerBatch)
        {
            const int count = std::min(kQuadsPerBatch, kQuadCount - first);
            // Room is asked for in source vertices and quad indices, four of each per quad: 16,384
            // and 16,384 for a full batch.
            device->BeginDynamicBatching(channels, kChannelMask, sizeof(QuadVertex), nullptr, count * 4, count * 4,
                                         kPrimitiveQuads);
            // One call per quad, so the batcher's cost per call is part of what is measured.
            for (int q = first; q < first + count; ++q)
                device->DynamicBatchVertices(quads.matrices[size_t(q)], quads.vertices, 4, quads.indices, 4, 0);
            device->EndDynamicBatching(0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuadCount);
    KAVRI_DELETE(device, kMemGfxDevice);
}

void BM_Batching_PlainLoop(benchmark::State& state)
{
    const QuadSource& quads = GetQuads();
    // Kept outside the timed loop so that the storage is reused; after the first full batch,
    // resize no longer allocates.
    std::vector<QuadVertex> vertices;
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        for (int first = 0; first < kQuadCount; first += kQuadsPerBatch)
        {
            const int count = std::min(kQuadsPerBatch, kQuadCount - first);
            vertices.resize(size_t(count) * 4);
            indices.resize(size_t(count) * 6);
            QuadVertex* v = vertices.data();
            uint16_t* i = indices.data();
            for (int q = first; q < first + count; ++q)
            {
                const Matrix4x4f& m = quads.matrices[size_t(q)];
                // Counted from the start of the batch, so it is at most 4,095 * 4 = 16,380.
                // Counted from quad 0 it would reach 399,996 and wrap.
                const uint16_t base = uint16_t((q - first) * 4);
                // Copies colour and texture coordinates in their final form; the loop below then
                // overwrites only the positions, in place.
                std::memcpy(v, quads.vertices, sizeof(quads.vertices));
                for (int k = 0; k < 4; ++k)
                {
                    const Vector3f p = m.MultiplyPoint3(Vector3f(v[k].position[0], v[k].position[1], v[k].position[2]));
                    std::memcpy(v[k].position, &p, 12);
                }
                // The second quad of a batch has base 4 and gives 4, 5, 6 and 4, 6, 7.
                const uint16_t pattern[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                             base, uint16_t(base + 2), uint16_t(base + 3)};
                std::memcpy(i, pattern, sizeof(pattern));
                v += 4;
                i += 6;
            }
            // Nothing reads the two vectors, so without these calls the optimiser could drop the
            // writes.
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(indices.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

const int kPropertyCount = 64;

// Both property benchmarks build the names before timing, so making the strings and names is not
// measured.
std::vector<Tintral::FastPropertyName> PropertyNames()
{
    std::vector<Tintral::FastPropertyName> names;
    for (int i = 0; i < kPropertyCount; ++i)
        names.emplace_back(("_BenchProperty" + std::to_string(i)).c_str());
    return names;
}

void BM_Properties_MaterialPropertyBlock(benchmark::State& state)
{
    const std::vector<Tintral::FastPropertyName> names = PropertyNames();
    MaterialPropertyBlock block;
    for (auto _ : state)
    {
        // Without this, the first pass would add properties only in the first iteration and
        // replace them in all later ones.
        block.Clear();
        for (int i = 0; i < kPropertyCount; ++i)
            block.ReplacePropertyFloat(names[size_t(i)], float(i));
        for (int i = 0; i < kPropertyCount; ++i)
            block.ReplacePropertyFloat(names[size_t(i)], float(i) * 2.0f);
        float sum = 0.0f;
        // Every name was set above, so the result is dereferenced unchecked. The sum is 2 * (0 +
        // ... + 63) = 4,032.
        for (int i = 0; i < kPropertyCount; ++i)
            sum += *block.FindFloat(names[size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
}

// Compares the names' integer indices, not strings. Finding property i takes i + 1 comparisons, so
// a replacing or reading pass over all 64 takes 2,080.
void BM_Properties_FlatVector(benchmark::State& state)
{
    const std::vector<Tintral::FastPropertyName> names = PropertyNames();
    std::vector<std::pair<int32_t, float>> pairs;
    // Appends only after the whole vector was searched in vain, so a name occurs at most once.
    auto set = [&pairs](int32_t name, float value) {
        for (std::pair<int32_t, float>& pair : pairs)
            if (pair.first == name)
            {
                pair.second = value;
                return;
            }
        pairs.emplace_back(name, value);
    };
    // The pointer leads into the vector, so it holds only until the next append or clear.
    auto get = [&pairs](int32_t name) -> const float* {
        for (const std::pair<int32_t, float>& pair : pairs)
            if (pair.first == name)
                return &pair.second;
        return nullptr;
    };
    for (auto _ : state)
    {
        // Keeps the capacity, so only the first iteration allocates.
        pairs.clear();
        for (int i = 0; i < kPropertyCount; ++i)
            set(names[size_t(i)].index, float(i));
        for (int i = 0; i < kPropertyCount; ++i)
            set(names[size_t(i)].index, float(i) * 2.0f);
        float sum = 0.0f;
        for (int i = 0; i < kPropertyCount; ++i)
            sum += *get(names[size_t(i)].index);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_Batching_DynamicBatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batching_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Properties_MaterialPropertyBlock);
BENCHMARK(BM_Properties_FlatVector);
}

// The benchmark macros only register functions; devices and property names are created once the
// benchmarks run, after the static initializers. Keep it so when adding shared data.
int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();

    return RunSelectedBenchmarks(argc, argv);
}

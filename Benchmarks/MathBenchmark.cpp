// The math library's hot paths against glm on the same data: 4x4 matrix products, rotating
// vectors by quaternions, and transforming arrays of points (packed and inside interleaved
// vertices). Each benchmark runs over a batch so that loads and stores count as they do in the
// engine's loops; items per second are points, vectors or products.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace
{
// Timings come in pairs: an engine function and its glm counterpart get operands generated from
// the same seed, so a gap between the two comes from the code and not from the numbers. Setup
// (random data, conversion to glm types, output arrays) runs ahead of the timed loop, and the item
// count is reported after it. Nothing compares the results of the two sides, so a conversion that
// mixes up rows and columns or quaternion components would go unnoticed in the output. A change of
// seed, batch size or loop shape therefore has to be made on both sides.
constexpr size_t kMatrixCount = 256;
// At 12 bytes a point this is 48 KiB per packed array, so a pass over input and output moves about
// 96 KiB. Changing it can shift the results through the caches alone.
constexpr size_t kPointCount = 4096;

// The distribution is rebuilt on every call, which is harmless because the sequence lives in the
// generator. That is passed by reference so that successive draws differ.
float RandomFloat(std::mt19937& generator) { return std::uniform_real_distribution<float>(-2.0f, 2.0f)(generator); }

// The seed alone decides the contents, so two benchmarks that ask for the same count and seed work
// on equal matrices. All 16 elements are random, the bottom row included, so these are general
// matrices and not affine transforms.
std::vector<Matrix4x4f> RandomMatrices(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<Matrix4x4f> matrices(count);
    for (Matrix4x4f& m : matrices)
        for (float& element : m.m_Data)
            element = RandomFloat(generator);
    return matrices;
}

// glm's matrices are column-major too, so the same 16 floats describe the same matrix.
std::vector<glm::mat4> ToGlm(const std::vector<Matrix4x4f>& matrices)
{
    std::vector<glm::mat4> result(matrices.size());
    // glm indexes the column first, while Get takes the row first, hence the swapped subscripts.
    // The element in row 0, column 3 (the x translation of a transform) lands in result[i][3][0].
    for (size_t i = 0; i < matrices.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                result[i][c][r] = matrices[i].Get(r, c);
    return result;
}

// C++ leaves the evaluation order of the three arguments open, so which component gets which draw
// may depend on the compiler. The comparison is unaffected, because the glm arrays are copied from
// these points instead of being drawn again.
std::vector<Vector3f> RandomPoints(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<Vector3f> points(count);
    for (Vector3f& p : points)
        p.Set(RandomFloat(generator), RandomFloat(generator), RandomFloat(generator));
    return points;
}

// Normalizing makes these pure rotations: a draw of (1, 1, 1, 1) has length 2 and becomes (0.5,
// 0.5, 0.5, 0.5). The usual short formulas for rotating a vector hold for unit quaternions only.
std::vector<Quaternionf> RandomRotations(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<Quaternionf> rotations(count);
    for (Quaternionf& q : rotations)
        q = Normalize(Quaternionf(RandomFloat(generator), RandomFloat(generator), RandomFloat(generator),
                                  RandomFloat(generator)));
    return rotations;
}

// Translation, rotation and unequal scale together give a matrix without trivial parts to
// shortcut. It is affine, with a bottom row of 0 0 0 1, so a 3x4 transform gives the same points
// as the full 4x4 product.
Matrix4x4f SomeTransform()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.6f)), Vector3f(2.0f, 0.5f, 1.5f));
    return m;
}

// ---- 4x4 products ------------------------------------------------------------------------

void BM_MatrixMultiply_Engine(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = RandomMatrices(kMatrixCount, 1), b = RandomMatrices(kMatrixCount, 2);
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            MultiplyMatrices4x4SSE(a[i], b[i], out[i]);
        benchmark::ClobberMemory();
    }
    // One iteration handles the whole batch, so 1,000 iterations count as 256,000 products.
    state.SetItemsProcessed(int64_t(state.iterations()) * kMatrixCount);
}

// Same operands and loop as BM_MatrixMultiply_Engine with only the function exchanged, so the
// ratio of the two shows what MultiplyMatrices4x4SSE gains over MultiplyMatrices4x4.
void BM_MatrixMultiply_EngineScalar(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = RandomMatrices(kMatrixCount, 1), b = RandomMatrices(kMatrixCount, 2);
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            MultiplyMatrices4x4(a[i], b[i], out[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMatrixCount);
}

void BM_MatrixMultiply_Glm(benchmark::State& state)
{
    const std::vector<glm::mat4> a = ToGlm(RandomMatrices(kMatrixCount, 1)), b = ToGlm(RandomMatrices(kMatrixCount, 2));
    std::vector<glm::mat4> out(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMatrixCount);
}

// base·a[i]·b[i], the renderer's per-object matrix chain.
void BM_MatrixChain_Engine(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = RandomMatrices(kMatrixCount, 1), b = RandomMatrices(kMatrixCount, 2);
    // The element is copied out of a temporary vector that dies at the end of this statement; a
    // reference to it would dangle.
    const Matrix4x4f base = RandomMatrices(1, 3)[0];
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        // The engine gets the whole batch in one call, so work on the base can be shared between
        // elements and the call overhead is spread over 256 items.
        MultiplyMatrixArrayWithBase4x4(base, a.data(), b.data(), out.data(), kMatrixCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMatrixCount);
}

void BM_MatrixChain_Glm(benchmark::State& state)
{
    const std::vector<glm::mat4> a = ToGlm(RandomMatrices(kMatrixCount, 1)), b = ToGlm(RandomMatrices(kMatrixCount, 2));
    const glm::mat4 base = ToGlm(RandomMatrices(1, 3))[0];
    std::vector<glm::mat4> out(kMatrixCount);
    for (auto _ : state)
    {
        // Multiplication groups from the left, (base * a[i]) * b[i], so an item here costs two
        // full products. Items per second are thus not comparable with the plain multiply
        // benchmarks.
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = base * a[i] * b[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMatrixCount);
}

// ---- quaternion rotation of a vector ------------------------------------------------------

struct RotationData
{
    // The four arrays run in parallel: glmQ[i] and glmV[i] hold the same values as q[i] and v[i],
    // converted once so that no timed loop pays for it.
    std::vector<Quaternionf> q;
    std::vector<Vector3f> v;
    std::vector<glm::quat> glmQ;
    std::vector<glm::vec3> glmV;

    RotationData()
        : q(RandomRotations(kPointCount, 4)), v(RandomPoints(kPointCount, 5)), glmQ(kPointCount), glmV(kPointCount)
    {
        for (size_t i = 0; i < kPointCount; ++i)
        {
            // glm's constructor takes w first. Passing x, y, z, w would still compile but describe
            // another rotation: the identity (0, 0, 0, 1) would turn into a half turn about z.
            glmQ[i] = glm::quat(q[i].w, q[i].x, q[i].y, q[i].z);
            glmV[i] = glm::vec3(v[i].x, v[i].y, v[i].z);
        }
    }
};

// One rotation applied to many vectors (directions of a mesh, a particle system's velocities).
void BM_QuaternionRotateMany_Engine(benchmark::State& state)
{
    const RotationData data;
    // A local copy that stays constant through the loop lets the compiler compute terms that
    // depend on the rotation alone once. The Pairs benchmarks rule that out by changing the
    // quaternion for every vector.
    const Quaternionf q = data.q[0];
    std::vector<Vector3f> out(kPointCount);
    benchmark::DoNotOptimize(out.data()); // the writes escape: never dropped as unread
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPointCount; ++i)
            out[i] = RotateVectorByQuat(q, data.v[i]);
        // Works together with the escaped pointer above: the barrier forces out writes to memory
        // that other code might see, so every iteration has to store its results.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_QuaternionRotateMany_Glm(benchmark::State& state)
{
    const RotationData data;
    const glm::quat q = data.glmQ[0];
    std::vector<glm::vec3> out(kPointCount);
    benchmark::DoNotOptimize(out.data()); // the writes escape: never dropped as unread
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPointCount; ++i)
            out[i] = q * data.glmV[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

// Each step rotates the previous result: the world-position walk up a transform hierarchy
// (p := R(q)·p + t), bound by latency rather than throughput.
void BM_QuaternionRotateChain_Engine(benchmark::State& state)
{
    const RotationData data;
    for (auto _ : state)
    {
        // Restarting from the same point keeps the iterations identical and the values bounded. A
        // rotation keeps the length and a step adds at most about 3.46 (the square root of 12), so
        // after 4,096 steps p is still shorter than about 14,200.
        Vector3f p(1.0f, 2.0f, 3.0f);
        for (size_t i = 0; i < kPointCount; ++i)
            p = RotateVectorByQuat(data.q[i], p) + data.v[i];
        // Keeping the final p is enough to keep the whole chain, since every step feeds the next.
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_QuaternionRotateChain_Glm(benchmark::State& state)
{
    const RotationData data;
    for (auto _ : state)
    {
        glm::vec3 p(1.0f, 2.0f, 3.0f);
        for (size_t i = 0; i < kPointCount; ++i)
            p = data.glmQ[i] * p + data.glmV[i];
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

// A different rotation for every vector, all independent: pure throughput.
void BM_QuaternionRotatePairs_Engine(benchmark::State& state)
{
    const RotationData data;
    std::vector<Vector3f> out(kPointCount);
    benchmark::DoNotOptimize(out.data()); // the writes escape: never dropped as unread
    for (auto _ : state)
    {
        // Quaternion and vector are both loaded anew for every element, so memory traffic weighs
        // more here than in the Many benchmarks.
        for (size_t i = 0; i < kPointCount; ++i)
            out[i] = RotateVectorByQuat(data.q[i], data.v[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_QuaternionRotatePairs_Glm(benchmark::State& state)
{
    const RotationData data;
    std::vector<glm::vec3> out(kPointCount);
    benchmark::DoNotOptimize(out.data()); // the writes escape: never dropped as unread
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPointCount; ++i)
            out[i] = data.glmQ[i] * data.glmV[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

// ---- batched point transforms -------------------------------------------------------------

void BM_TransformPoints3x4_Engine(benchmark::State& state)
{
    const Matrix4x4f m = SomeTransform();
    const std::vector<Vector3f> in = RandomPoints(kPointCount, 6);
    std::vector<Vector3f> out(kPointCount);
    benchmark::DoNotOptimize(out.data()); // the writes escape: never dropped as unread
    for (auto _ : state)
    {
        TransformPoints3x4(m, in.data(), out.data(), kPointCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_TransformPoints3x4_Glm(benchmark::State& state)
{
    const std::vector<glm::mat4> matrices = ToGlm({SomeTransform()});
    const glm::mat4 m = matrices[0];
    const std::vector<Vector3f> points = RandomPoints(kPointCount, 6);
    std::vector<glm::vec3> in(kPointCount), out(kPointCount);
    for (size_t i = 0; i < kPointCount; ++i)
        in[i] = glm::vec3(points[i].x, points[i].y, points[i].z);
    for (auto _ : state)
    {
        // w = 1 brings in the translation. The result's w is dropped without a division, which is
        // right because the affine matrix leaves it at 1.
        for (size_t i = 0; i < kPointCount; ++i)
            out[i] = glm::vec3(m * glm::vec4(in[i], 1.0f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

// The same loop as a function over arrays of any length and place, the shape the engine's
// function has; the compiler can then no longer specialise the loop for one known size.
__attribute__((noinline)) void GlmTransformPoints3x4(const glm::mat4& m, const glm::vec3* in, glm::vec3* out,
                                                     size_t count)
{
    // Not being inlined, the loop cannot assume that in and out are separate arrays, so vectorized
    // code needs an overlap check. A count of 0 writes nothing, and in may equal out because a
    // point is read in full before it is stored.
    for (size_t i = 0; i < count; ++i)
        out[i] = glm::vec3(m * glm::vec4(in[i], 1.0f));
}

void BM_TransformPoints3x4_GlmFunction(benchmark::State& state)
{
    const glm::mat4 m = ToGlm({SomeTransform()})[0];
    const std::vector<Vector3f> points = RandomPoints(kPointCount, 6);
    std::vector<glm::vec3> in(kPointCount), out(kPointCount);
    for (size_t i = 0; i < kPointCount; ++i)
        in[i] = glm::vec3(points[i].x, points[i].y, points[i].z);
    for (auto _ : state)
    {
        GlmTransformPoints3x4(m, in.data(), out.data(), kPointCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_TransformPoints3x3_Engine(benchmark::State& state)
{
    const Matrix4x4f m = SomeTransform();
    const std::vector<Vector3f> in = RandomPoints(kPointCount, 7);
    std::vector<Vector3f> out(kPointCount);
    benchmark::DoNotOptimize(out.data()); // the writes escape: never dropped as unread
    for (auto _ : state)
    {
        TransformPoints3x3(m, in.data(), out.data(), kPointCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_TransformPoints3x3_Glm(benchmark::State& state)
{
    // Converting to mat3 keeps the upper left 3x3 part, rotation and scale, and drops the
    // translation (1, -2, 3), so a zero vector stays zero.
    const glm::mat3 m = glm::mat3(ToGlm({SomeTransform()})[0]);
    const std::vector<Vector3f> points = RandomPoints(kPointCount, 7);
    std::vector<glm::vec3> in(kPointCount), out(kPointCount);
    for (size_t i = 0; i < kPointCount; ++i)
        in[i] = glm::vec3(points[i].x, points[i].y, points[i].z);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPointCount; ++i)
            out[i] = m * in[i];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

// Positions inside 32-byte vertices (position, normal, uv), as in a vertex buffer.
struct Vertex
{
    Vector3f position;
    Vector3f normal;
    float uv[2];
};
// Has to keep the member order and size of Vertex (12 + 12 + 8 bytes), or the two strided
// benchmarks would step through memory differently.
struct GlmVertex
{
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

void BM_TransformPointsStrided_Engine(benchmark::State& state)
{
    const Matrix4x4f m = SomeTransform();
    const std::vector<Vector3f> points = RandomPoints(kPointCount, 8);
    std::vector<Vertex> in(kPointCount), out(kPointCount);
    for (size_t i = 0; i < kPointCount; ++i)
        in[i].position = points[i];
    for (auto _ : state)
    {
        // Strides are in bytes and start from the first position, so point 2 is read at byte 64.
        // Only 12 of every 32 bytes belong to the position; a wider store would run into the
        // normal.
        TransformPoints3x4(m, &in[0].position, sizeof(Vertex), &out[0].position, sizeof(Vertex), kPointCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}

void BM_TransformPointsStrided_Glm(benchmark::State& state)
{
    const glm::mat4 m = ToGlm({SomeTransform()})[0];
    const std::vector<Vector3f> points = RandomPoints(kPointCount, 8);
    std::vector<GlmVertex> in(kPointCount), out(kPointCount);
    for (size_t i = 0; i < kPointCount; ++i)
        in[i].position = glm::vec3(points[i].x, points[i].y, points[i].z);
    benchmark::DoNotOptimize(out.data()); // the writes escape: never dropped as unread
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPointCount; ++i)
            out[i].position = glm::vec3(m * glm::vec4(in[i].position, 1.0f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPointCount);
}
}

// Benchmarks run and are reported in the order of registration, which keeps an engine result next
// to its glm counterpart.
BENCHMARK(BM_MatrixMultiply_Engine);
BENCHMARK(BM_MatrixMultiply_EngineScalar);
BENCHMARK(BM_MatrixMultiply_Glm);
BENCHMARK(BM_MatrixChain_Engine);
BENCHMARK(BM_MatrixChain_Glm);
BENCHMARK(BM_QuaternionRotateMany_Engine);
BENCHMARK(BM_QuaternionRotateMany_Glm);
BENCHMARK(BM_QuaternionRotateChain_Engine);
BENCHMARK(BM_QuaternionRotateChain_Glm);
BENCHMARK(BM_QuaternionRotatePairs_Engine);
BENCHMARK(BM_QuaternionRotatePairs_Glm);
BENCHMARK(BM_TransformPoints3x4_Engine);
BENCHMARK(BM_TransformPoints3x4_Glm);
BENCHMARK(BM_TransformPoints3x4_GlmFunction);
BENCHMARK(BM_TransformPoints3x3_Engine);
BENCHMARK(BM_TransformPoints3x3_Glm);
BENCHMARK(BM_TransformPointsStrided_Engine);
BENCHMARK(BM_TransformPointsStrided_Glm);

// Supplies main, which reads the library's command line flags: --benchmark_filter=Chain, for
// example, runs the two matrix chains and the two quaternion chains.
BENCHMARK_MAIN();

/*
 * Reorders particles in place by an integer key. SortParticles computes one key per particle,
 * sorts small index and key pairs instead of the particles themselves, and turns the result into a
 * table of destinations. It then swaps particles, and the matching render entries if given, until
 * each is in its place.
 */
#include "Runtime/Particles/ParticleSorting.h"
#include <algorithm>
#include <cmath>
#include <climits>
#include <utility>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleRenderData.h"

namespace Particles
{
namespace
{
// Keys keep steps of 1/40000: a depth of 1.5 becomes 60000, and values closer than a step can
// share a key. Saturation starts at a magnitude of about 53687.
constexpr float kSortKeyScale = 40000.0f;

// A key truncated toward zero, saturated at the int range (a hostile position must not overflow).
int32_t TruncatedKey(float value)
{
    // NaN would pass both range tests below, and converting it to int is undefined.
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483520.0f)
        return INT32_MIN;
    return int32_t(value);
}

// An array may be shorter than the particle count, or empty; it is left alone unless it holds both
// entries.
void SwapRenderEntries(ParticleRenderData& data, size_t a, size_t b)
{
    if (a < data.colors.size() && b < data.colors.size())
        std::swap(data.colors[a], data.colors[b]);
    if (a < data.sizes.size() && b < data.sizes.size())
        std::swap(data.sizes[a], data.sizes[b]);
    if (a < data.sheetFractions.size() && b < data.sheetFractions.size())
        std::swap(data.sheetFractions[a], data.sheetFractions[b]);
}
} // namespace

int32_t ParticleSortKey(const Matrix4x4f& sortMatrix, const ParticleArrays& particles, int32_t mode, size_t i)
{
    switch (mode)
    {
        case kOrderByDepth:
        {
            const Vector3f& p = particles.position[i];
            return TruncatedKey(kSortKeyScale * (sortMatrix[2] * p.x + sortMatrix[6] * p.y + sortMatrix[10] * p.z));
        }
        // The key grows with age: a start lifetime of 5 with 3 left gives 80000, with 4 left
        // 40000, so the older particle comes later. The next case negates this.
        case kOrderOldestLast:
            return TruncatedKey(kSortKeyScale * (particles.startLifetime[i] - particles.lifetime[i]));
        case kOrderYoungestLast:
            return TruncatedKey(-kSortKeyScale * (particles.startLifetime[i] - particles.lifetime[i]));
        default: return 0;
    }
}

void SortParticles(const Matrix4x4f& sortMatrix, ParticleArrays& particles, int32_t mode, ParticleRenderData* data)
{
    if (mode == kOrderNone)
        return;
    const size_t count = particles.GetCount();
    if (count < 2)
        return;
    struct Pair
    {
        uint32_t index;
        int32_t key;
    };
    dynamic_array<Pair> pairs(count, kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        pairs[i] = {uint32_t(i), ParticleSortKey(sortMatrix, particles, mode, i)};
    // Integer keys give the strict ordering std::sort requires even when the particle values
    // include NaN.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    // destination[i]: where particle i goes.
    dynamic_array<uint32_t> destination(count, kMemTempAlloc);
    for (size_t c = 0; c < count; ++c)
        destination[pairs[c].index] = uint32_t(c);
    // Each swap brings one particle to its final place. With A, B, C and destinations 2, 0, 1,
    // swapping 0 and 2 gives C, B, A with destinations 1, 0, 2; swapping 0 and 1 then gives B, C,
    // A, and the loop ends.
    for (size_t i = 0; i < count; ++i)
    {
        while (destination[i] != i)
        {
            const size_t d = destination[i];
            std::swap(destination[i], destination[d]);
            particles.SwapParticles(i, d);
            if (data != nullptr)
                SwapRenderEntries(*data, i, d);
        }
    }
}
} // namespace Particles

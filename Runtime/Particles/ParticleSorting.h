#pragma once
// The draw order of a particle renderer: the particles (and, when asked, their render values)
// are reordered in place so that they are drawn in ascending order of an integer key: storage
// order, the most distant first, the youngest first or the oldest first. Equal keys keep no
// particular order.
#include <cstdint>
#include "Runtime/Foundation/Math/Matrix4x4.h"

namespace Particles
{
class ParticleArrays;
struct ParticleRenderData;

enum ParticleDrawOrder : int32_t
{
    kOrderNone = 0,
    kOrderByDepth = 1,
    kOrderOldestLast = 2,
    kOrderYoungestLast = 3,
};

// The key of particle i: depth keys use the third row of sortMatrix (the view-space depth
// without translation).
int32_t ParticleSortKey(const Matrix4x4f& sortMatrix, const ParticleArrays& particles, int32_t mode, size_t i);
// Reorders particles (and data's entries when data is given) by ascending key.
void SortParticles(const Matrix4x4f& sortMatrix, ParticleArrays& particles, int32_t mode, ParticleRenderData* data);
} // namespace Particles

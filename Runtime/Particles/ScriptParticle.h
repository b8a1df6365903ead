#pragma once
// ScriptParticle: the 84-byte particle record that scripts exchange with a particle system (the
// element of the managed particle arrays and the argument of a single emission), little-endian,
// with no padding: position, velocity, moduleVelocity, rotationAxis (3 floats each), rotation,
// angularVelocity, size (floats), color (r, g, b, a bytes), randomSeed, lifetime (remaining),
// startLifetime, birthAccumulator0, birthAccumulator1.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace Particles
{
struct ScriptParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f moduleVelocity;
    Vector3f rotationAxis;
    float rotation;
    float angularVelocity;
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float birthAccumulator0;
    float birthAccumulator1;
};
static_assert(sizeof(ScriptParticle) == 84, "the managed particle record is 84 bytes");
static_assert(offsetof(ScriptParticle, rotation) == 48 && offsetof(ScriptParticle, color) == 60 &&
                  offsetof(ScriptParticle, birthAccumulator1) == 80,
              "the managed particle record's layout");
} // namespace Particles

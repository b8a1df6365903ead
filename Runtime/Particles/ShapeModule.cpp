/*
 * Gives freshly emitted particles their start position and heading. PlaceNewParticles walks the
 * new slots, has SamplePoint draw a point and a raw direction in shape space, then applies the
 * system's scale and the emission matrix. Each slot must already hold a base position, which is
 * added to, and a velocity, of which only the length is kept. The draws share m_Random, so their
 * number and order decide the pattern that follows a ResetSeed. Mesh emission also needs
 * RebuildMeshSamples to have run first.
 */
#include "Runtime/Particles/ShapeModule.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/AutomaticSeed.h"
#include "Runtime/Particles/PackedColor.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Particles/ShapeRandom.h"

namespace Particles
{
namespace
{
constexpr float kTiny = 0.00001f;

float DegreesToRadians(float degrees) { return degrees / 360.0f * kShapeTwoPi; }

Vector3f NormalizeOrZero(const Vector3f& v)
{
    // Vectors no longer than kTiny become zero, which avoids dividing by almost nothing; a
    // particle given such a direction ends up with no velocity.
    const float size = Magnitude(v);
    return size > kTiny ? v / size : Vector3f::zero;
}

// A point of the unit disc, or of its rim (normalised again; the centre stays zero).
Vector2f ConeBasePoint(Rand& random, bool rim)
{
    if (!rim)
        return RandomInsideUnitCircle(random);
    const Vector2f p = RandomOnUnitCircle(random);
    const float size = Magnitude(p);
    return size > kTiny ? p / size : Vector2f(0, 0);
}

// The offset Q of a shape point: the matrix applied as a point, less its translation.
Vector3f RotateAndScale(const Matrix4x4f& m, const Vector3f& p) { return m.MultiplyPoint3(p) - m.GetPosition(); }
} // namespace

void ShapeModule::CheckConsistency()
{
    type = std::clamp(type, int32_t(kShapeSphere), int32_t(kShapeLine));
    placementMode = std::clamp(placementMode, int32_t(kPlacementVertex), int32_t(kPlacementTriangle));
    // Written so that NaN takes the lower bound.
    angle = angle > 0.0f ? std::min(angle, 90.0f) : 0.0f;
    radius = radius > 0.01f ? radius : 0.01f;
    for (float* size : {&length, &boxX, &boxY, &boxZ})
        *size = *size > 0.0f ? *size : 0.0f;
    arc = arc > 0.0f ? std::min(arc, 360.0f) : 0.0f;
}

void ShapeModule::ResetSeed(const ParticleSystemSettings& settings)
{
    m_Random.SetSeed(settings.randomSeed != 0 ? settings.randomSeed : NextAutomaticSeed());
}

void ShapeModule::RebuildMeshSamples()
{
    // With no mesh the samples end up empty, and PlaceNewParticles then leaves new particles as it
    // finds them.
    const Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
        m_Samples.Clear();
    else
        m_Samples.Build(*mesh);
}

bool ShapeModule::SamplePoint(Vector3f& position, Vector3f& direction, ColorRGBA32& tint)
{
    const float sinA = std::sin(DegreesToRadians(angle));
    const float cosA = std::cos(DegreesToRadians(angle));
    switch (type)
    {
        case kShapeSphere:
        case kShapeHemisphere:
            position = RandomInsideUnitSphere(m_Random) * radius;
            if (type == kShapeHemisphere)
                position.z = std::fabs(position.z);
            // The point itself serves as the outward direction; its length does not matter because
            // PlaceNewParticles normalises it.
            direction = position;
            return true;
        case kShapeSphereSurface:
        case kShapeHemisphereSurface:
            position = RandomOnUnitSphere(m_Random) * radius;
            if (type == kShapeHemisphereSurface)
                position.z = std::fabs(position.z);
            direction = position;
            return true;
        case kShapeCone:
        case kShapeConeRim:
        {
            const Vector2f p = ConeBasePoint(m_Random, type == kShapeConeRim);
            // With randomDirection the heading comes from a second disc point, so it stays within
            // the cone's angle but no longer depends on where the particle starts.
            const Vector2f q = randomDirection ? RandomInsideUnitCircle(m_Random) : p;
            position = Vector3f(p.x * radius, p.y * radius, 0.0f);
            // The tilt grows with the distance of q from the centre. At angle 25, sinA is 0.423
            // and cosA 0.906: q of length 1 leans the full 25 degrees, length 0.5 about 13, and
            // the centre goes straight along z.
            direction = Vector3f(q.x * sinA, q.y * sinA, cosA);
            return true;
        }
        case kShapeConeBody:
        case kShapeConeBodyRim:
        {
            const Vector2f p = ConeBasePoint(m_Random, type == kShapeConeBodyRim);
            direction = Vector3f(p.x * sinA, p.y * sinA, cosA);
            const float distance = m_Random.GetFloat() * length;
            // The start slides from the base along the particle's own heading, so the body widens
            // with distance; normalising first makes the slide at most length.
            position = Vector3f(p.x * radius, p.y * radius, 0.0f) + NormalizeOrZero(direction) * distance;
            return true;
        }
        case kShapeBox:
            position = RandomPointInBox(m_Random, Vector3f(boxX, boxY, boxZ) * 0.5f);
            direction = Vector3f(0, 0, 1);
            return true;
        case kShapeMesh:
        {
            const MeshVertexSample sample = m_Samples.Sample(m_Random, placementMode);
            position = sample.position;
            direction = sample.normal;
            tint = sample.color;
            return true;
        }
        case kShapeCircle:
        case kShapeCircleRim:
        {
            const float theta = Rand::RangeFloat(m_Random, 0.0f, DegreesToRadians(arc));
            // The distance is drawn evenly along the radius, without the square root used for the
            // cone's base, so points lie denser towards the centre.
            const float rho = type == kShapeCircle ? Rand::RangeFloat(m_Random, 0.0f, radius) : radius;
            position = Vector3f(std::cos(theta) * rho, std::sin(theta) * rho, 0.0f);
            direction = position;
            return true;
        }
        default:
            position = Vector3f(Rand::RangeFloat(m_Random, -radius, radius), 0.0f, 0.0f);
            direction = Vector3f(0, 1, 0);
            return true;
    }
}

void ShapeModule::PlaceNewParticles(const ParticleSystemRuntime& runtime, ParticleArrays& particles,
                                    const Matrix4x4f& emitter, size_t firstIndex)
{
    if (type == kShapeMesh && m_Samples.IsEmpty())
        return;
    // These two shapes have already used randomDirection inside SamplePoint; the sphere direction
    // below would throw their cone angle away.
    const bool ownDirection = type == kShapeCone || type == kShapeConeRim;
    for (size_t i = firstIndex; i < particles.GetCount(); ++i)
    {
        Vector3f position, direction;
        ColorRGBA32 tint(255, 255, 255, 255);
        SamplePoint(position, direction, tint);
        // Only the position is scaled, after the direction was taken, so uneven scale does not
        // bend headings: with scale (2, 1, 1), a sphere point (1, 1, 0) moves to (2, 1, 0) but
        // still heads along (1, 1, 0).
        position = Scale(runtime.transformScale, position);
        if (randomDirection && !ownDirection)
            direction = RandomOnUnitSphere(m_Random);
        direction = NormalizeOrZero(direction);
        particles.velocity[i] = emitter.MultiplyVector3(direction * Magnitude(particles.velocity[i]));
        const Vector3f offset = RotateAndScale(emitter, position);
        // The offset excludes the matrix's translation, so the position already in the slot is
        // shifted by the shape point alone.
        particles.position[i] += offset;
        if (particles.hasRotationAxes)
        {
            // This axis is perpendicular to the heading and lies in the xy plane. It shrinks as
            // the heading nears z, so below a length of 0.1 the offset is tried instead, then
            // plain y; the division that follows therefore never meets a zero length.
            Vector3f axis(-direction.y, direction.x, 0.0f);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(-offset.y, offset.x, 0.0f);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0, 1, 0);
            particles.rotationAxis[i] = axis / Magnitude(axis);
        }
        if (type == kShapeMesh)
            particles.color[i] = MultiplyColor(particles.color[i], tint);
    }
}
} // namespace Particles

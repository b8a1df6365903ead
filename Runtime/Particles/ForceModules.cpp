/*
 * Changes particle velocities by curve-driven forces, by wind and by a speed limit; positions are
 * read but not written. Forces and wind are turned into simulation space and scaled by dt, while
 * the limit works on the sum of velocity and moduleVelocity and has no dt, so its effect depends
 * on the number of steps. It limits what the other two added only if it runs after them. Wind
 * zones come through one global collector pointer, which CollectWindZones calls to fill the list.
 */
#include "Runtime/Particles/ForceModules.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"
#include "Runtime/Particles/ParticleMath.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Particles/VelocityModule.h"

namespace Particles
{
namespace
{
constexpr float kPi = 3.14159274f;
// Serves also as the smallest distance in the wind code; below it a vector is treated as having no
// direction.
constexpr float kSmallestSpeed = 0.00001f;

// The component pulled toward its limit by the fraction dampen of the excess.
float ClampComponent(float value, float limit, float dampen)
{
    // With value -10, limit 4 and dampen 0.5, the size becomes 0.5 * 10 + 0.5 * 4 = 7 and the
    // result is -7. A NaN value is returned unchanged.
    const float size = std::fabs(value);
    if (!(size > limit))
        return value;
    const float sign = value < 0.0f ? -1.0f : 1.0f;
    return sign * ((1.0f - dampen) * size + dampen * limit);
}

// True when the box (min, max) reaches the sphere.
bool BoxReachesSphere(const MinMaxBox& box, const Vector3f& center, float radius)
{
    // Sums the squared distance from the centre to the nearest point of the box; a centre at 5 on
    // an axis where the box spans 0 to 3 adds 4. The comparison is strict, so a zone of radius 0
    // never passes, and the later division by the radius cannot be by zero.
    float distance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Indexing from x relies on x, y and z lying next to each other as floats.
        const float c = (&center.x)[axis];
        const float lo = (&box.min.x)[axis], hi = (&box.max.x)[axis];
        const float outside = c < lo ? lo - c : (c > hi ? c - hi : 0.0f);
        distance += outside * outside;
    }
    return distance < radius * radius;
}
} // namespace

void ForceModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                         ParticleArrays& particles, size_t from, size_t to, float dt)
{
    // Null means that the curves already give the force in simulation space.
    const Matrix4x4f* toSimulation = GetModuleToSimulationMatrix(settings, runtime, inWorldSpace);
    const AxisCurves curves(x, y, z);
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(particles, i);
        Vector3f force;
        if (randomizePerFrame)
        {
            // Separate declarations fix the order of the draws as x, y, z; as function arguments
            // their order would be unspecified. Each particle advances the shared generator by
            // three, so the values depend on how many particles were updated before.
            const float rx = m_Random.GetFloat(), ry = m_Random.GetFloat(), rz = m_Random.GetFloat();
            force = Vector3f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
        }
        else
            force = curves(t, particles.randomSeed[i] + kForceSeedOffset);
        if (toSimulation != nullptr)
            force = toSimulation->MultiplyVector3(force);
        particles.velocity[i] += force * dt;
    }
}

namespace
{
WindZoneCollector* s_WindZoneCollector = nullptr;
}

void SetWindZoneCollector(WindZoneCollector* collector) { s_WindZoneCollector = collector; }

void CollectWindZones(dynamic_array<WindZoneRecord>& zones)
{
    // Cleared before the null check, so that zones from an earlier call do not linger once the
    // collector is uninstalled.
    zones.clear();
    if (s_WindZoneCollector != nullptr)
        s_WindZoneCollector(zones);
}

float WindStrength(float main, float pulseMagnitude, float pulseFrequency, float timeSinceLevelLoad)
{
    const float phase = pulseFrequency * timeSinceLevelLoad * kPi;
    // The three cosines sum to at most 3, so 0.333 keeps the pulse within about -1 to 1. At time 0
    // it is 0.999: main 2 with a pulse magnitude of 0.5 gives (0.4995 + 1) * 2 = 2.999. A
    // magnitude of 0 gives plain main.
    const float pulse = (std::cos(0.375f * phase) + std::cos(phase) + std::cos(0.05f * phase)) * 0.333f;
    return (pulse * pulseMagnitude + 1.0f) * main;
}

void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                  const dynamic_array<WindZoneRecord>& zones, ParticleArrays& particles, size_t from,
                                  size_t to, float dt) const
{
    // Zones are in world space; particles of a local-space system live in the emitter's space.
    const Matrix4x4f& toSimulation = settings.moveWithTransform ? runtime.worldToLocal : Matrix4x4f::identity;
    for (const WindZoneRecord& zone : zones)
    {
        const float strength = multiplier * zone.strength;
        if (zone.mode == kWindDirectional)
        {
            // The same push serves every particle, so it is computed once. The direction's length
            // counts as strength.
            const Vector3f push = toSimulation.MultiplyVector3(zone.direction) * strength * dt;
            for (size_t i = from; i < to; ++i)
                particles.velocity[i] += push;
        }
        else if (zone.mode == kWindSpherical)
        {
            const Vector3f center = toSimulation.MultiplyPoint3(zone.position);
            // Only saves work: a particle at or beyond the radius gets nothing from the falloff
            // below anyway. The bounds have to be in the same space as center and enclose the
            // particles.
            if (!BoxReachesSphere(runtime.particleBounds, center, zone.radius))
                continue;
            for (size_t i = from; i < to; ++i)
            {
                const Vector3f toCenter = center - particles.position[i];
                const float distance = Magnitude(toCenter);
                // A particle at the centre has no direction to be moved in and would otherwise
                // divide by zero.
                const Vector3f direction = distance > kSmallestSpeed ? toCenter / distance : Vector3f::zero;
                // The falloff 1 - k * k is 1 near the centre, 0.75 at half the radius and 0 from
                // the radius outward. A positive strength pulls toward the centre.
                const float k = std::clamp(distance / zone.radius, 0.0f, 1.0f);
                particles.velocity[i] += direction * (strength * (1.0f - k * k) * dt);
            }
        }
    }
}

void ClampVelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                 ParticleArrays& particles, size_t from, size_t to) const
{
    if (!separateAxis)
    {
        for (size_t i = from; i < to; ++i)
        {
            const float limit =
                EvaluateModuleCurve(magnitude, NormalizedAge(particles, i),
                                    ParticleRandomFor(magnitude, particles, i, kClampVelocitySeedOffset));
            // The limit applies to the velocity the particle really moves with. The module part is
            // subtracted again at the end, so only the particle's own velocity is changed.
            const Vector3f v = particles.velocity[i] + particles.moduleVelocity[i];
            // Squaring in double keeps large components from overflowing a float.
            const float speed =
                static_cast<float>(std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
            // Speed 10 with limit 4 and dampen 0.5 becomes 7, and 5.5 on the next step; dampen 1
            // cuts straight to the limit.
            const float limited = speed > limit ? (1.0f - dampen) * speed + dampen * limit : speed;
            const Vector3f direction = speed > kSmallestSpeed ? v / speed : Vector3f::zero;
            particles.velocity[i] = direction * limited - particles.moduleVelocity[i];
        }
        return;
    }
    // The limits act along the axes of the module's space: the summed velocity is carried there
    // and back.
    const Matrix4x4f* toSimulation = GetModuleToSimulationMatrix(settings, runtime, inWorldSpace);
    // The inverse is chosen by comparing addresses, so GetModuleToSimulationMatrix must return a
    // pointer into this same runtime, not to a copy.
    const Matrix4x4f* toModule = toSimulation == nullptr                 ? nullptr
                                 : toSimulation == &runtime.localToWorld ? &runtime.worldToLocal
                                                                         : &runtime.localToWorld;
    for (size_t i = from; i < to; ++i)
    {
        const float t = NormalizedAge(particles, i);
        // Derived from the seed, so each axis keeps its own random value from step to step.
        const Vector3f r = RandomVector3FromSeed(particles.randomSeed[i] + kClampVelocitySeedOffset);
        Vector3f v = particles.velocity[i] + particles.moduleVelocity[i];
        if (toModule != nullptr)
            v = toModule->MultiplyVector3(v);
        v = Vector3f(ClampComponent(v.x, x.Evaluate(t, r.x), dampen), ClampComponent(v.y, y.Evaluate(t, r.y), dampen),
                     ClampComponent(v.z, z.Evaluate(t, r.z), dampen));
        if (toSimulation != nullptr)
            v = toSimulation->MultiplyVector3(v);
        particles.velocity[i] = v - particles.moduleVelocity[i];
    }
}

void ClampVelocityModule::CheckConsistency()
{
    // Above 1 the blend would overshoot: dampen 2 with speed 10 and limit 4 gives -2, which
    // reverses the motion. NaN becomes 0.
    dampen = dampen > 0.0f ? std::min(dampen, 1.0f) : 0.0f;
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
        curve->SetScalar(curve->scalar > 0.0f ? curve->scalar : 0.0f);
}
} // namespace Particles

/*
 * Turns births, collisions and deaths of a system's particles into queued events for its
 * sub-emitters. Both entry points read the snapshots, so these must be taken first, get the parent
 * particle's motion from WorldMotion, and ask the child's emission for a count. Only birth
 * emission keeps state between steps, in the particle storage.
 */
#include "Runtime/Particles/SubEmitterModule.h"
#include <algorithm>
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
namespace
{
bool WorldMotion(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                 const ParticleArrays& particles, size_t i, Vector3f& position, Vector3f& velocity)
{
    position = particles.position[i];
    velocity = particles.velocity[i] + particles.moduleVelocity[i];
    // With moveWithTransform the particles are stored in local space, while events are in world
    // space. The velocity is transformed as a vector so that the translation does not enter it.
    if (settings.moveWithTransform)
    {
        position = runtime.localToWorld.MultiplyPoint3(position);
        velocity = runtime.localToWorld.MultiplyVector3(velocity);
    }
    return true;
}
} // namespace

void SubModule::FireBirth(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                          ParticleArrays& particles, size_t first, size_t end, float dt)
{
    const dynamic_array<SubEmitterSnapshot>& children = snapshots[kSubEmitterBirth];
    const int accumulators = particles.GetEmitAccumulatorCount();
    for (size_t k = 0; k < children.size() && int(k) < accumulators; ++k)
    {
        const SubEmitterSnapshot& child = children[k];
        dynamic_array<float>& carried = particles.birthAccumulator[k];
        for (size_t j = first; j < end; ++j)
        {
            // The lifetime has already been reduced by dt, so this is the age at the start of the
            // step. With startLifetime 5, lifetime 3.9 and dt 0.1 it is 1.0; a start delay of 0.4
            // gives d = 0.6 and the window 0.6 to 0.7.
            const float age = std::max(particles.startLifetime[j] - particles.lifetime[j] - dt, 0.0f);
            const float d = age - child.startDelay;
            if (!(d >= 0.0f && d < child.duration))
                continue;
            Vector3f position, velocity;
            WorldMotion(settings, runtime, particles, j, position, velocity);
            EmissionState state;
            state.emissionAccumulator = carried[j];
            const EmissionCounts counts =
                child.emission.Emit(state, velocity, d, std::min(d + dt, child.duration), dt, child.duration);
            // Stored before the count is tested, since a step that emits nothing must still pass
            // its fraction on.
            carried[j] = state.emissionAccumulator;
            if (counts.total == 0)
                continue;
            if (events.size() >= kMaxSubEmitterEvents)
                return;
            events.push_back({position, velocity, child.childInstanceID, counts.total});
        }
    }
}

void SubModule::Fire(SubEmitterKind kind, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                     const ParticleArrays& particles, size_t i)
{
    const dynamic_array<SubEmitterSnapshot>& children = snapshots[kind];
    if (children.empty())
        return;
    Vector3f position, velocity;
    WorldMotion(settings, runtime, particles, i, position, velocity);
    for (const SubEmitterSnapshot& child : children)
    {
        // A new state for each child means that no fraction carries over from one collision or
        // death to the next.
        EmissionState fresh;
        const EmissionCounts counts = child.emission.Emit(fresh, velocity, 0.0f, 0.0001f, 0.0001f, 1.0f);
        if (counts.total == 0)
            continue;
        if (events.size() >= kMaxSubEmitterEvents)
            return;
        events.push_back({position, velocity, child.childInstanceID, counts.total});
    }
}
} // namespace Particles

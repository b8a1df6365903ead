#include "Runtime/Particles/SubEmitterModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
void SubModule::Fire(SubEmitterKind kind, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                     const ParticleArrays& particles, size_t i)
{
    const dynamic_array<SubEmitterSnapshot>& children = snapshots[kind];
    if (children.empty())
        return;
    Vector3f position = particles.position[i];
    Vector3f velocity = particles.velocity[i] + particles.moduleVelocity[i];
    if (settings.moveWithTransform)
    {
        position = runtime.localToWorld.MultiplyPoint3(position);
        velocity = runtime.localToWorld.MultiplyVector3(velocity);
    }
    for (const SubEmitterSnapshot& child : children)
    {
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

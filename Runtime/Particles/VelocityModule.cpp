/*
 * Adds a curve-driven velocity to each particle's moduleVelocity. Update looks up the space
 * conversion once per call, then evaluates the three axis curves per particle at its age and turns
 * the result only when the spaces differ.
 */
#include "Runtime/Particles/VelocityModule.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
const Matrix4x4f* GetModuleToSimulationMatrix(const ParticleSystemSettings& settings,
                                              const ParticleSystemRuntime& runtime, bool moduleInWorldSpace)
{
    const bool systemInWorldSpace = !settings.moveWithTransform;
    if (systemInWorldSpace == moduleInWorldSpace)
        return nullptr;
    return systemInWorldSpace ? &runtime.localToWorld : &runtime.worldToLocal;
}

void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                            ParticleArrays& particles, size_t from, size_t to) const
{
    const Matrix4x4f* toSimulation = GetModuleToSimulationMatrix(settings, runtime, inWorldSpace);
    const AxisCurves curves(x, y, z);
    for (size_t i = from; i < to; ++i)
    {
        // The seed is the particle's own plus a fixed offset, so it does not depend on the
        // particle's index or the sub-step.
        Vector3f velocity = curves(NormalizedAge(particles, i), particles.randomSeed[i] + kVelocitySeedOffset);
        if (toSimulation != nullptr)
            velocity = toSimulation->MultiplyVector3(velocity);
        // Added, not assigned, so what is already in moduleVelocity is kept.
        particles.moduleVelocity[i] += velocity;
    }
}
} // namespace Particles

#pragma once
// ParticleSystemCore: everything one particle system's update reads and writes: its settings,
// runtime state, modules and both particle storages. The ParticleSystem component owns one; an
// update job touches only its own system's core, so jobs of different systems never meet.
//
// The step (Update) splits the scaled delta time into sub-steps of at most 0.03 s, waits out the
// start delay, advances the cycle time, updates the existing particles through the modules in a
// fixed order, ages them and removes the dead, creates the particles the emission module asks
// for with their start values and a partial first step, and recomputes the bounds.
#include <cstddef>
#include <cstdint>
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
struct ParticleSystemCore
{
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
    InitialModule initialModule;
    EmissionModule emissionModule;
    ParticleArrays particles;
    ParticleArrays staging; // emitted into this system while its update may run; merged at fixed points

    // Advances by deltaTime (scaled by the speed). fixedDeltaTime > 0 asks for sub-steps of
    // exactly that length (simulate calls); 0 splits the time into sub-steps of at most 0.03 s.
    void Update(float deltaTime, float fixedDeltaTime = 0.0f);
    // Creates count particles at time t from script or a sub-emitter: start values, no step.
    void EmitFromScript(uint32_t count);
    void MergeStagingParticles() { particles.MergeFrom(staging); }
    void UpdateBounds();
    // The length of the sub-steps Update uses for this delta time (before the speed).
    static float SubStepLength(float scaledDeltaTime, float fixedDeltaTime);

private:
    void RunSubSteps(float stepDt);
    void AdvanceTime(float stepDt);
    void UpdateParticles(size_t fromIndex, float dt);
    void ApplyStepModules(size_t fromIndex, size_t toIndex, float dt);
    void AgeAndIntegrate(size_t fromIndex, float dt);
    void EmitNewParticles(float t1, float dt, uint32_t rateCount, uint32_t amount, int remainingSubSteps);
    void InitializeNewParticles(size_t fromIndex, float dt, float t, uint32_t rateCount, int remainingSubSteps);
    const Matrix4x4f& EmissionMatrix() const;
};
} // namespace Particles

#pragma once
// ParticleSystemCore: everything one particle system's update reads and writes: its settings,
// runtime state, modules and both particle storages. The ParticleSystem component owns one; an
// update job touches only its own system's core, so jobs of different systems never meet.
//
// The step (Update) splits the scaled delta time into sub-steps of at most 0.03 s, waits out the
// start delay, advances the cycle time, updates the existing particles through the modules in a
// fixed order, ages them and removes the dead, creates the particles the emission module asks
// for with their start values and a partial first step, and recomputes the bounds. The step
// modules run in a fixed order: initial (gravity, per-step rates cleared), rotation, velocity,
// force, external forces, velocity limit, rotation by speed. The render pass (CalculateRenderData) gathers colours,
// sizes and sheet fractions through the colour, size and texture-sheet modules; it changes no particle.
#include <cstddef>
#include <cstdint>
#include "Runtime/Particles/CollisionModule.h"
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/ForceModules.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/SubEmitterModule.h"
#include "Runtime/Particles/UVModule.h"
#include "Runtime/Particles/VelocityModule.h"

namespace Particles
{
struct ParticleRenderData;

struct ParticleSystemCore
{
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
    InitialModule initialModule;
    ShapeModule shapeModule;
    EmissionModule emissionModule;
    SizeModule sizeModule;
    RotationModule rotationModule;
    ColorModule colorModule;
    UVModule uvModule;
    VelocityModule velocityModule;
    ForceModule forceModule;
    ExternalForcesModule externalForcesModule;
    ClampVelocityModule clampVelocityModule;
    SizeBySpeedModule sizeBySpeedModule;
    RotationBySpeedModule rotationBySpeedModule;
    ColorBySpeedModule colorBySpeedModule;
    CollisionModule collisionModule;
    SubModule subModule;
    ParticleArrays particles;
    ParticleArrays staging; // emitted into this system while its update may run; merged at fixed points
    dynamic_array<WindZoneRecord> windZones;      // collected on the main thread before the frame's update
    dynamic_array<EmissionBatch> emissionBatches; // the emission a fast-forward recorded

    // Reseeds the initial and shape modules from the settings' seed.
    void ResetSeeds();
    // Advances by deltaTime (scaled by the speed), at most 10000 sub-steps (the end of a longer
    // stretch). fixedDeltaTime > 0 asks for sub-steps of
    // exactly that length (simulate calls); 0 splits the time into sub-steps of at most 0.03 s.
    // rayBudget: the rays world collisions may cast in this update at medium and low quality.
    // deferredEmission (fast-forwarding): the sub-steps only record their emission in batches
    // and the particles are built from the batches in closed form at the end.
    void Update(float deltaTime, float fixedDeltaTime = 0.0f, int32_t rayBudget = 0, bool deferredEmission = false);
    // Creates count particles at time t from script or a sub-emitter: start values, no step.
    // emitter, when given, places the shape (in the simulation space) instead of the system's
    // own transform.
    void EmitFromScript(uint32_t count, const Matrix4x4f* emitter = nullptr);
    void MergeStagingParticles() { particles.MergeFrom(staging); }
    void UpdateBounds();
    // Fills the render values of particles [from, to) (the arrays grow to the particle count).
    void CalculateRenderData(ParticleRenderData& data, size_t from, size_t to) const;
    // The modules' clamps after loading; returns the messages of what they changed (null
    // entries for none).
    void CheckConsistency(const char* messages[2]);
    // The main thread's part of a frame's preparation: the staging particles merged, the wind
    // zones collected while external forces are enabled.
    void PrepareUpdate();
    // The tile counts of the texture sheet: (1, 1) while it is disabled.
    void GetNumTiles(int& tilesX, int& tilesY) const;
    // The part of a scaled stretch of time the step simulates: a stretch longer than every
    // particle's life (those alive, those it emits and their sub-emitters'), the start delay and
    // a cycle loses whole cycles, which no particle alive at its end saw (a looping system keeps
    // its phase and counts them; one that does not loop has ended by then). An infinite or NaN
    // stretch of a looping system keeps just that much; NaN stays NaN.
    float BoundedStretch(float scaledTime);
    // The length of the sub-steps Update uses for this delta time (before the speed).
    static float SubStepLength(float scaledDeltaTime, float fixedDeltaTime);

private:
    // The optional particle arrays the enabled modules need.
    void EnsureModuleArrays();
    void RunSubSteps(float stepDt, bool deferredEmission);
    // Fast-forwarding: a sub-step's emission kept as a batch (within the particle cap), and the
    // particles rebuilt from the batches.
    void RecordEmissionBatch(float t1, float dt, uint32_t rateCount, uint32_t amount);
    void BuildParticlesFromBatches();
    void UpdateAnalyticBounds();
    void AdvanceTime(float stepDt);
    void UpdateParticles(size_t fromIndex, float dt);
    void ApplyStepModules(size_t fromIndex, size_t toIndex, float dt);
    void AgeAndIntegrate(size_t fromIndex, float dt);
    void EmitNewParticles(float t1, float dt, uint32_t rateCount, uint32_t amount, int remainingSubSteps);
    void InitializeNewParticles(size_t fromIndex, float dt, float t, uint32_t rateCount, int remainingSubSteps);
    const Matrix4x4f& EmissionMatrix() const;
    void RemoveDeadParticle(size_t index, size_t& count);
    const Matrix4x4f* m_EmitterOverride = nullptr;
};
} // namespace Particles

#pragma once
// InitialModule: the start values of a particle system (lifetime, speed, colour, size,
// rotation), gravity, the share of the emitter's velocity new particles inherit, and the cap on
// the live particle count. Always active; its values are evaluated at the normalised emission
// time (birth time / duration). Its own generator gives each new particle two draws: one for
// the start values (the same r serves lifetime, size and rotation), one for its seed.
//
// Invariants after loading: startLifetime's scalar in [0.05, 100000]; startSize's scalar and
// maxNumParticles not negative; maxNumParticles at most kMaxParticleCount, so no stored value
// makes a system allocate without bound.
//
// Stored form ("InitialModule"): "enabled", then "startLifetime", "startSpeed" (MinMaxCurve),
// "startColor" (MinMaxGradient), "startSize", "startRotation" (MinMaxCurve), "gravityModifier",
// "inheritVelocity" (float), "maxNumParticles" (int).
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleModule.h"

class Matrix4x4f;

namespace Particles
{
class ParticleArrays;
struct EmissionBatch;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

// The most particles one system may hold: a larger stored or scripted cap is lowered to it.
constexpr int32_t kMaxParticleCount = 1000000;

class InitialModule : public ParticleModule
{
public:
    InitialModule();

    // Reseeds the generator with the settings' seed, or with the next automatic seed when that
    // is 0.
    void ResetSeed(const ParticleSystemSettings& settings);
    // Initialises the particles from firstIndex to the end of the storage, born at time t
    // through the emitter matrix (identity in local space).
    // Appends the particles of an emission batch that are still alive, their start values
    // drawn as Start draws them and their lifetimes already reduced by their ages in the batch
    // (fast-forwarding, ParticleFastForward.cpp).
    void StartAged(const ParticleSystemSettings& settings, ParticleArrays& particles, const EmissionBatch& batch,
                   const Matrix4x4f& emitter);
    void Start(const ParticleSystemSettings& settings, ParticleArrays& particles, const Matrix4x4f& emitter,
               size_t firstIndex, float t);
    // Gravity times the modifier, in simulation space; zero without a 3D physics module.
    Vector3f GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime) const;
    // Gravity into the velocities of [from, to); clears their module velocity and angular speed.
    void Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime, ParticleArrays& particles,
                size_t from, size_t to, float dt) const;
    // The clamps after loading; returns a message naming what it changed, or null.
    const char* CheckConsistency();
    // The cap a script sets: a negative one is 0, one above kMaxParticleCount is lowered.
    void SetMaxNumParticles(int32_t value);

    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;

private:
    Rand m_Random;
};
} // namespace Particles

/*
 * Gives new particles their start values, applies gravity each step and clamps the loaded
 * settings. Start fills slots that already exist, whereas StartAged appends only those particles
 * of a batch that would still be alive. Both draw from the module's one generator, so the order
 * and number of draws decide what every later particle looks like for a given seed. Update also
 * clears the per-step module velocity and angular speed, so it has to run before whatever adds to
 * them in that step.
 */
#include "Runtime/Particles/InitialModule.h"
#include <algorithm>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Particles/AutomaticSeed.h"
#include "Runtime/Particles/PackedColor.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
namespace
{
// Floor for each lifetime evaluated in Start; the two stored bounds apply to the curve's scalar in
// CheckConsistency.
constexpr float kMinimumLifetime = 0.00001f;
constexpr float kMinimumStoredLifetime = 0.05f;
constexpr float kMaximumStoredLifetime = 100000.0f;

// The gradient is read at the emission time, not at the particle's age. The default case covers
// the constant colour and any unknown mode, and the weight matters only in the two random modes.
ColorRGBA32 StartColor(const MinMaxGradient& gradient, float tn, uint8_t weight)
{
    switch (gradient.minMaxState)
    {
        case kGradientGradient: return gradient.maxGradient.Evaluate(tn);
        case kGradientRandomColors: return LerpColor(gradient.minColor, gradient.maxColor, weight);
        case kGradientRandomGradients: return EvaluateRandomGradients(gradient, tn, weight);
        default: return gradient.maxColor;
    }
}
} // namespace

InitialModule::InitialModule() : ParticleModule(true) {}

void InitialModule::ResetSeed(const ParticleSystemSettings& settings)
{
    // A non-zero seed restarts the same sequence at each reset, which makes a run repeatable.
    m_Random.SetSeed(settings.randomSeed != 0 ? settings.randomSeed : NextAutomaticSeed());
}

void InitialModule::Start(const ParticleSystemSettings& settings, ParticleArrays& particles, const Matrix4x4f& emitter,
                          size_t firstIndex, float t)
{
    // One normalised time serves the whole call: t = 1 in a cycle of 5 gives 0.2. The cycle length
    // must not be 0.
    const float tn = t / settings.lengthInSec;
    const Vector3f origin = emitter.GetPosition();
    const Vector3f direction = emitter.GetAxisZ();
    for (size_t i = firstIndex; i < particles.GetCount(); ++i)
    {
        // One draw yields both the float and the byte, so colour is tied to size, lifetime and
        // rotation. An extra draw in this loop would shift the values of all the particles after
        // it.
        const uint32_t x = m_Random.Get();
        const float r = Rand::GetFloatFromInt(x);
        const uint8_t w = Rand::GetByteFromInt(x);
        particles.color[i] = StartColor(startColor, tn, w);
        const float size = startSize.Evaluate(tn, r);
        const float lifetime = startLifetime.Evaluate(tn, r);
        particles.position[i] = origin;
        // Only the emitter's z axis goes in here; startSpeed plays no part in this method.
        particles.velocity[i] = direction;
        particles.moduleVelocity[i] = Vector3f::zero;
        // "Not above the bound" catches NaN too.
        particles.lifetime[i] = particles.startLifetime[i] = lifetime > kMinimumLifetime ? lifetime : kMinimumLifetime;
        // Negative and NaN sizes become 0.
        particles.size[i] = size > 0.0f ? size : 0.0f;
        particles.rotation[i] = startRotation.Evaluate(tn, r);
        if (particles.hasAngularSpeeds)
            particles.angularSpeed[i] = 0.0f;
        // The second draw. Modules derive their own random values from this seed plus an offset,
        // so it must stay fixed for the particle's life.
        particles.randomSeed[i] = m_Random.Get();
        if (particles.hasRotationAxes)
            particles.rotationAxis[i] = Vector3f(0, 0, 1);
        // Zeroed so that a new particle does not carry on a count left in its slot.
        for (int a = 0; a < particles.birthAccumulatorCount; ++a)
            particles.birthAccumulator[a][i] = 0.0f;
    }
}

void InitialModule::StartAged(const ParticleSystemSettings& settings, ParticleArrays& particles,
                              const EmissionBatch& batch, const Matrix4x4f& emitter)
{
    const float tn = batch.time / settings.lengthInSec;
    const Vector3f origin = emitter.GetPosition();
    const Vector3f direction = emitter.GetAxisZ();
    for (int32_t j = 0; j < batch.count; ++j)
    {
        const uint32_t x = m_Random.Get();
        const float r = Rand::GetFloatFromInt(x);
        const uint8_t w = Rand::GetByteFromInt(x);
        const ColorRGBA32 color = StartColor(startColor, tn, w);
        const float size = startSize.Evaluate(tn, r);
        const float evaluated = startLifetime.Evaluate(tn, r);
        const float lifetime = evaluated > 0.0f ? evaluated : 0.0f;
        // The first rateCount particles are spread out in time and the rest, the bursts, share
        // offset 0. With fraction 0.5 and spacing 0.1, particle 2 has an offset of 0.25.
        const float offset = j < batch.rateCount ? (batch.fraction + float(j)) * batch.spacing : 0.0f;
        // A lifetime of 2 with 1.5 elapsed and an offset of 0.25 leaves 0.25, and the particle is
        // kept; an offset of 0.55 leaves -0.05, and it is skipped.
        const float remaining = lifetime - batch.elapsed - offset;
        const float rotation = startRotation.Evaluate(tn, r);
        // "Not at least 0" skips NaN too: a particle that would already be dead.
        if (!(remaining >= 0.0f))
            continue;
        // Taken before the resize, when the count is still the index of the new last slot. Skipped
        // particles therefore leave no gaps.
        const size_t i = particles.GetCount();
        particles.Resize(i + 1);
        particles.color[i] = color;
        particles.position[i] = origin;
        particles.velocity[i] = direction;
        particles.moduleVelocity[i] = Vector3f::zero;
        particles.lifetime[i] = remaining;
        // The full lifetime is kept beside the reduced one, so the age can still be told: 2 less
        // 0.25 remaining is 1.75.
        particles.startLifetime[i] = lifetime;
        particles.size[i] = size > 0.0f ? size : 0.0f;
        particles.rotation[i] = rotation;
        if (particles.hasAngularSpeeds)
            particles.angularSpeed[i] = 0.0f;
        // Drawn only for particles that are kept, so a skipped one uses one draw and a kept one
        // two.
        particles.randomSeed[i] = m_Random.Get();
        if (particles.hasRotationAxes)
            particles.rotationAxis[i] = Vector3f(0, 0, 1);
        for (int a = 0; a < particles.birthAccumulatorCount; ++a)
            particles.birthAccumulator[a][i] = 0.0f;
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime) const
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return Vector3f::zero;
    const Vector3f gravity = physics->GetGravity() * gravityModifier;
    // In local space the gravity turns by the inverse rotation of the emitter (the matrix
    // carries no scale, so its inverse rotation is its transpose).
    return settings.moveWithTransform ? runtime.worldToLocal.MultiplyVector3(gravity) : gravity;
}

void InitialModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                           ParticleArrays& particles, size_t from, size_t to, float dt) const
{
    const Vector3f dv = GetGravity(settings, runtime) * dt;
    // The bound is on the squared length, so a change of up to about 0.0001 is dropped. This skips
    // the loop when gravity or its modifier is 0; gravity 9.81 over 0.02 gives 0.196 and passes.
    if (SqrMagnitude(dv) > 9.99999905e-9f)
        for (size_t i = from; i < to; ++i)
            particles.velocity[i] += dv;
    // Anything a module wrote here for the previous step is discarded, so contributions do not
    // build up across steps.
    std::fill(particles.moduleVelocity.begin() + static_cast<std::ptrdiff_t>(from),
              particles.moduleVelocity.begin() + static_cast<std::ptrdiff_t>(to), Vector3f::zero);
    if (particles.hasAngularSpeeds)
        std::fill(particles.angularSpeed.begin() + static_cast<std::ptrdiff_t>(from),
                  particles.angularSpeed.begin() + static_cast<std::ptrdiff_t>(to), 0.0f);
}

const char* InitialModule::CheckConsistency()
{
    const char* message = nullptr;
    const float lifetime = startLifetime.scalar;
    // Written so that NaN falls to the lower bound: 0 and NaN become 0.05, and 1000000 becomes
    // 100000.
    startLifetime.SetScalar(lifetime > kMinimumStoredLifetime ? std::min(lifetime, kMaximumStoredLifetime)
                                                              : kMinimumStoredLifetime);
    if (!(startSize.scalar > 0.0f))
        startSize.SetScalar(0.0f);
    if (!(maxNumParticles > 0))
        maxNumParticles = 0;
    // Only this change is reported; the other clamps are silent.
    if (maxNumParticles > kMaxParticleCount)
    {
        maxNumParticles = kMaxParticleCount;
        message = "the particle system's maximum particle count is above 1000000 and is lowered to it";
    }
    return message;
}

void InitialModule::SetMaxNumParticles(int32_t value) { maxNumParticles = std::clamp(value, 0, kMaxParticleCount); }
} // namespace Particles

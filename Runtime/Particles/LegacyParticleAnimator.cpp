/*
 * Steps the live particles of a legacy emitter through one frame. UpdateAnimator is the entry: it
 * settles self-destruction first, then resets the shared bounds, lets AnimateParticles refill
 * them, and derives the largest particle size for the same PrivateParticleInfo. Two things outlive
 * a call: the autodestruct stage (0 off, 1 requested, 2 once particles have been seen) and one
 * random generator shared by the animators, which is reseeded after a level load.
 */
#include "Runtime/Particles/LegacyParticleAnimator.h"
#include <algorithm>
#include <cmath>
#include "Runtime/DelayedCalls/DelayedDestruction.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr uint32_t kAnimatorSeed = 2;
Rand gAnimatorRandom(kAnimatorSeed);
void ReseedAnimatorRandom() { gAnimatorRandom.SetSeed(kAnimatorSeed); }

// A NaN fails the self-comparison and becomes 1, which means no damping; 1.5 also becomes 1 and
// -0.2 becomes 0.
float ClampedDamping(float value) { return value == value ? std::clamp(value, 0.0f, 1.0f) : 1.0f; }

// Moves a towards b by f / 256 in every channel, two channels per multiplication.
uint32_t BlendColorWords(uint32_t a, uint32_t b, uint32_t f)
{
    // The mask leaves a free byte above each channel, so two products fit in one word. A falling
    // channel wraps below zero, and the final mask drops the borrow: 180 towards 10 with f = 128
    // gives 95.
    const uint32_t rb = (((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * f) >> 8) + (a & 0x00FF00FFu)) & 0x00FF00FFu;
    // These channels are shifted down before the multiplication, so the product already sits in
    // their own bytes and needs no shift back.
    const uint32_t ga = ((((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8)) * f + (a & 0xFF00FF00u)) & 0xFF00FF00u;
    return rb | ga;
}
} // namespace

Rand& ParticleAnimator::GetRandom() { return gAnimatorRandom; }

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    const uint8_t alphas[5] = {10, 180, 255, 180, 10};
    for (int k = 0; k < 5; ++k)
        colorAnimation[k] = ColorRGBA32(255, 255, 255, alphas[k]);
}

void ParticleAnimator::InitializeClass()
{
    CallbackArray& loaded = GlobalCallbacks::Get().afterLevelLoaded;
    // The check keeps a repeated class set-up from registering the callback twice.
    if (!loaded.IsRegistered(&ReseedAnimatorRandom))
        loaded.Register(&ReseedAnimatorRandom);
}

void ParticleAnimator::CleanupClass() { GlobalCallbacks::Get().afterLevelLoaded.Unregister(&ReseedAnimatorRandom); }

bool ParticleAnimator::WillAutoDestruct(const PrivateParticleInfo& info) const
{
    // Stage 2 is enough by itself, while stage 1 also needs an emitter that has emitted and is now
    // off. A new emitter that has no particles yet is therefore not destroyed.
    return m_Autodestruct != 0 && Kavri::IsWorldPlaying &&
           (m_Autodestruct == 2 || (info.hadEverEmitOn && !info.isEmitOn));
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        // This runs before the stopSimulation test, so a stopped animator can still destroy its
        // empty object.
        if (WillAutoDestruct(info) && GetGameObjectPtr() != nullptr)
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // Particles exist now, so the next empty array means they are gone, whatever the emission
    // state.
    if (m_Autodestruct == 1)
        m_Autodestruct = 2;
    if (stopSimulation)
        return;
    // The bounds must be emptied before the loop, which only ever enlarges them.
    info.aabb.Init();
    AnimateParticles(particles, info, deltaTime);
    // Shrinking particles are largest at birth. Growing ones peak at the longest lifetime: growth
    // 0.5 over 2 seconds scales size 0.1 by 2.25 to 0.225.
    if (sizeGrow < 0.0f)
        info.maxParticleSize = info.maxEmitterParticleSize;
    else
        info.maxParticleSize = std::pow(sizeGrow + 1.0f, info.maxEnergy) * info.maxEmitterParticleSize;
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    const Vector3f forceDt = force * dt;
    Vector3f axis;
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform =
        gameObject != nullptr ? static_cast<const Transform*>(gameObject->QueryComponentTransform()) : nullptr;
    // Both axes are summed in the space the particles live in, so just the foreign one is
    // converted.
    if (info.useWorldSpace)
        axis = (transform != nullptr ? transform->TransformDirection(localRotationAxis) : localRotationAxis) +
               worldRotationAxis;
    else
        axis = (transform != nullptr ? transform->InverseTransformDirection(worldRotationAxis) : worldRotationAxis) +
               localRotationAxis;
    const Vector3f q = axis * dt;
    // A negative damping (a script may set one) would make the power not a number: it keeps nothing.
    const float dampFactor = std::pow(damping >= 0.0f ? damping : 0.0f, dt);
    // Raising to the frame time makes damping and growth independent of how time is split: damping
    // 0.25 over two half-second steps keeps 0.5 * 0.5, the same as one full second.
    const float growFactor = std::pow(sizeGrow + 1.0f, dt);
    const Vector3f rndDt = rndForce * dt;
    uint32_t keys[5];
    // The keys are reversed because the index below follows the remaining energy, which runs from
    // birth (4) down to death (0).
    for (int k = 0; k < 5; ++k)
        keys[k] = colorAnimation[4 - k].GetUInt32();

    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        p.energy -= dt;
        if (p.energy <= 0.0f)
        {
            // The former last particle now sits at i, so the index must stay put or that particle
            // would miss this step.
            KillParticle(particles, i);
            continue;
        }
        if (doesAnimateColor)
        {
            // The bound keeps the key index in range, also for a start energy of 0.
            float t = 4.0f * p.energy / p.startEnergy;
            t = t < 3.99999f ? t : 3.99999f;
            if (!(t >= 0.0f))
                t = 0.0f;
            const int k = int(t);
            // With start energy 2 and 0.75 left, t is 1.5, k is 1 and f is 128, halfway from
            // colorAnimation[3] to colorAnimation[2]. The default alphas 180 and 255 then give
            // 217.
            const uint32_t f = uint32_t((t - float(k)) * 255.0f + 0.5f);
            p.color = ColorRGBA32::FromUInt32(BlendColorWords(keys[k], keys[k + 1], f));
        }
        p.velocity *= dampFactor;
        p.velocity += forceDt;
        // Three numbers are drawn for each surviving particle even if rndForce is zero, so the
        // sequence depends on the particle count and not on the settings.
        const float r1 = LegacyRandom01(gAnimatorRandom);
        const float r2 = LegacyRandom01(gAnimatorRandom);
        const float r3 = LegacyRandom01(gAnimatorRandom);
        // Maps a draw from [0, 1] onto the range from +rndDt to -rndDt: 0.25 gives half of rndDt.
        p.velocity.z += (1.0f - r1) * rndDt.z + r1 * -rndDt.z;
        p.velocity.y += (1.0f - r2) * rndDt.y + r2 * -rndDt.y;
        p.velocity.x += (1.0f - r3) * rndDt.x + r3 * -rndDt.x;
        // The copy is needed because each new component reads the old values of the other two. The
        // result is w plus the cross product of q and w, a first-order turn for small angles.
        const Vector3f w = p.velocity;
        p.velocity = Vector3f(w.x + q.y * w.z - q.z * w.y, w.y + q.z * w.x - q.x * w.z, w.z + q.x * w.y - q.y * w.x);
        p.position += p.velocity * dt;
        p.size *= growFactor;
        info.aabb.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}

// The caller provides room for five colours, ordered from birth to death.
void ParticleAnimator::GetColorAnimation(ColorRGBAf* colors) const
{
    for (int k = 0; k < 5; ++k)
    {
        const ColorRGBA32& c = colorAnimation[k];
        colors[k] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}

// Reads five colours. Channels outside [0, 1] saturate and the rest round to a byte, so 0.5 is
// kept as 128.
void ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors)
{
    for (int k = 0; k < 5; ++k)
        colorAnimation[k] = ColorRGBA32(LegacyFloatToByte(colors[k].r), LegacyFloatToByte(colors[k].g),
                                        LegacyFloatToByte(colors[k].b), LegacyFloatToByte(colors[k].a));
}

template<class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    const TransferMetaFlags kShown = TransferMetaFlags(2048);
    transfer.Transfer(doesAnimateColor, "Does Animate Color?");
    transfer.Align();
    transfer.Transfer(colorAnimation[0], "colorAnimation[0]", kShown);
    transfer.Transfer(colorAnimation[1], "colorAnimation[1]", kShown);
    transfer.Transfer(colorAnimation[2], "colorAnimation[2]", kShown);
    transfer.Transfer(colorAnimation[3], "colorAnimation[3]", kShown);
    transfer.Transfer(colorAnimation[4], "colorAnimation[4]", kShown);
    transfer.Transfer(worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(localRotationAxis, "localRotationAxis");
    transfer.Transfer(sizeGrow, "sizeGrow", kShown);
    transfer.Transfer(rndForce, "rndForce", kShown);
    transfer.Transfer(force, "force", kShown);
    transfer.Transfer(damping, "damping", kShown);
    damping = ClampedDamping(damping);
    transfer.Transfer(stopSimulation, "stopSimulation", TransferMetaFlags(1));
    // The three stages are stored as one flag. Reading true leaves stage 2 alone and lifts only 0
    // to 1; writing changes nothing, because the flag still matches the field.
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if (!autodestruct)
        m_Autodestruct = 0;
    else if (m_Autodestruct == 0)
        m_Autodestruct = 1;
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(ParticleAnimator)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

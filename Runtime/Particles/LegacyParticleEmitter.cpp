/*
 * Decides how many legacy particles are born in a step and keeps the array they live in. TimedEmit
 * turns the rates into a count, Emit enlarges the array and obtains the launch velocity from
 * CalcEmitterVelocity, and the concrete emitter's SetupParticles fills the new tail. The current
 * and previous emitter positions carry the emitter's own motion between steps, so they are reset
 * together wherever a jump must not count as speed. Active emitters form a doubly linked list
 * whose head, tail and count change only in UpdateManagerState and Unlink. Scripts reach the same
 * array through EmitParticle, ReadParticles and WriteParticles.
 */
#include "Runtime/Particles/LegacyParticleEmitter.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr uint32_t kRateSeed = 5;

// One generator serves all emitters, so each emitter's draw depends on how many drew before it.
Rand gRateRandom(kRateSeed);
ParticleEmitter* gLastEmitter = nullptr;
size_t gEmitterCount = 0;

void ReseedRateRandom() { gRateRandom.SetSeed(kRateSeed); }

// A NaN fails the comparison and also yields 0.
float NonNegativeRate(float value) { return value > 0.0f ? value : 0.0f; }

} // namespace

ParticleEmitter* ParticleEmitter::s_FirstActive = nullptr;

void KillParticle(ParticleArray& particles, size_t index)
{
    // The array must not be empty, or the subtraction would wrap. Removing index 1 of 5 copies
    // particle 4 into slot 1 and leaves 4, so a loop must look at the same index again.
    const size_t last = particles.size() - 1;
    if (index != last)
        particles[index] = particles[last];
    particles.resize_uninitialized(last);
}

Rand& ParticleEmitter::GetRateRandom() { return gRateRandom; }

float ParticleEmitter::FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
size_t ParticleEmitter::GetActiveEmitterCount() { return gEmitterCount; }

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Particles(kMemParticles)
{
}

// Leaving the list here keeps its neighbours and the list ends from pointing at a destroyed
// emitter.
ParticleEmitter::~ParticleEmitter() { Unlink(); }

void ParticleEmitter::InitializeClass()
{
    CallbackArray& loaded = GlobalCallbacks::Get().afterLevelLoaded;
    if (!loaded.IsRegistered(&ReseedRateRandom))
        loaded.Register(&ReseedRateRandom);
    // The emitters of a freshly loaded scene advance once while the load finishes.
    CallbackArray& integrated = GlobalCallbacks::Get().afterLevelIntegrated;
    if (!integrated.IsRegistered(&ParticleEmitter::UpdateAllParticleSystems))
        integrated.Register(&ParticleEmitter::UpdateAllParticleSystems);
}

void ParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterLevelLoaded.Unregister(&ReseedRateRandom);
    GlobalCallbacks::Get().afterLevelIntegrated.Unregister(&ParticleEmitter::UpdateAllParticleSystems);
}

bool ParticleEmitter::GameObjectActive() const { return GetGameObjectPtr() != nullptr && IsActive(); }

Vector3f ParticleEmitter::TransformPosition() const
{
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform =
        gameObject != nullptr ? static_cast<const Transform*>(gameObject->QueryComponentTransform()) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

// Both positions start at the present place, so the distance from a stale one is not taken for
// motion. A one-shot emitter is emptied because TimedEmit fires its burst only into an empty
// array.
void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GameObjectActive())
        ResetEmitterPos();
    if (oneShot)
        ClearParticles();
    UpdateManagerState(GameObjectActive());
}

void ParticleEmitter::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The shared flag feeds the animator's autodestruct test, which in its first stage must see
    // emission again after a reactivation.
    m_PrivateInfo.hadEverEmitOn = false;
    Unlink();
}

// Calling this repeatedly with the same state does nothing, so other methods may call it after any
// change. New members join at the tail, which keeps the oldest first.
void ParticleEmitter::UpdateManagerState(bool active)
{
    if (active && !m_InList)
    {
        m_Prev = gLastEmitter;
        m_Next = nullptr;
        if (gLastEmitter != nullptr)
            gLastEmitter->m_Next = this;
        else
            s_FirstActive = this;
        gLastEmitter = this;
        m_InList = true;
        ++gEmitterCount;
    }
    else if (!active && m_InList)
    {
        Unlink();
    }
}

void ParticleEmitter::Unlink()
{
    // Without this test an emitter outside the list, whose links are both null, would clear the
    // head and the tail and lose all members.
    if (!m_InList)
        return;
    // A missing neighbour means this emitter was the head or the tail, so that end of the list
    // moves instead.
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        s_FirstActive = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    else
        gLastEmitter = m_Prev;
    m_Prev = m_Next = nullptr;
    m_InList = false;
    --gEmitterCount;
}

void ParticleEmitter::TimedEmit(float deltaTime)
{
    // Negative or not-a-number rates and lifetimes count as none.
    const float highRate = NonNegativeRate(maxEmission);
    const float lowRate = NonNegativeRate(minEmission);
    // This is the shared block's lifetime, not the maxEnergy field, so the block has to be up to
    // date before the call.
    const float lifetime = NonNegativeRate(m_PrivateInfo.maxEnergy);
    uint32_t target;
    if (oneShot)
    {
        target = uint32_t(std::min(highRate, float(kMaxLegacyParticles)) + 0.5f);
    }
    else
    {
        const float product = lifetime * highRate;
        // The steady population is lifetime times rate, rounded up: 3 seconds at 50 per second
        // need 150 places, and a product of 150.2 needs 151.
        target = uint32_t(double(std::min(product, float(kMaxLegacyParticles))) + 0.99999994);
    }
    if (target > m_Particles.capacity())
        m_Particles.reserve(target);

    // The draw happens even if nothing is emitted later, so each call advances the shared
    // generator by exactly one number.
    const float r = LegacyRandom01(gRateRandom);
    float rate = (1.0f - r) * highRate + r * lowRate;
    // The target also caps the rate per second: a lifetime of 0.5 at rate 50 has a target of 25
    // and emits 25 per second.
    rate = std::min(rate, float(target));

    uint32_t count = 0;
    if (oneShot)
    {
        // The burst waits until the last particle of the previous one is gone.
        count = m_Particles.empty() ? uint32_t(rate + 0.5f) : 0;
    }
    else
    {
        const float dt = deltaTime > 0.0f ? deltaTime : 0.0f;
        // The fraction lets low rates work over short frames: 50 per second at 0.016 s gives 0.8,
        // so none is born; the next step reaches 1.6, emits one and carries 0.6.
        float f = rate * dt + m_EmissionFraction;
        // A huge frame time emits at most a full array; the fraction carried stays below one.
        if (!(f < float(kMaxLegacyParticles)))
            f = float(kMaxLegacyParticles);
        count = uint32_t(f);
        m_EmissionFraction = f - float(count);
    }
    // The reserved capacity is the population limit. The fraction is already settled, so particles
    // that find no room are dropped and not owed to a later step.
    const size_t room = m_Particles.capacity() - m_Particles.size();
    count = uint32_t(std::min<size_t>(count, room));

    if (useWorldSpace)
    {
        // The positions shift in each step, even without a birth, so their difference covers a
        // single step when particles are next emitted.
        m_PrevEmitterPos = m_EmitterPos;
        m_EmitterPos = TransformPosition();
    }
    else
    {
        m_PrevEmitterPos = m_EmitterPos = Vector3f::zero;
    }
    // A tiny frame time would make the inverse huge and launch particles at extreme speed, so 1 is
    // used instead.
    if (count > 0)
        Emit(count, deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f);
}

void ParticleEmitter::Emit(uint32_t count, float invDeltaTime)
{
    if (count == 0)
        return;
    // The first emission has no earlier position to compare with. Resetting both before the
    // velocity is computed makes the inherited motion zero.
    if (m_FirstFrame)
    {
        ResetEmitterPos();
        m_FirstFrame = false;
    }
    const size_t oldCount = m_Particles.size();
    const size_t newCount = std::min<size_t>(oldCount + count, kMaxLegacyParticles);
    if (newCount <= oldCount)
        return;
    // The array grows first because SetupParticles initialises the new particles in place, from
    // oldCount to the end.
    m_Particles.resize(newCount);
    Vector3f velocity;
    Matrix3x3f rotation;
    CalcEmitterVelocity(invDeltaTime, velocity, rotation);
    SetupParticles(m_Particles, velocity, rotation, oldCount);
}

void ParticleEmitter::CalcEmitterVelocity(float invDeltaTime, Vector3f& velocity, Matrix3x3f& rotation)
{
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform =
        gameObject != nullptr ? static_cast<const Transform*>(gameObject->QueryComponentTransform()) : nullptr;
    // Local particles already follow the transform, so the emitter's motion is not added; only
    // worldVelocity needs converting.
    if (!useWorldSpace)
    {
        rotation.SetIdentity();
        velocity = localVelocity +
                   (transform != nullptr ? transform->InverseTransformDirection(worldVelocity) : worldVelocity);
        return;
    }
    // The position is read afresh, so a direct call to Emit also uses the present place. The
    // previous position stays, as the motion is measured from it.
    m_EmitterPos = TransformPosition();
    if (transform != nullptr)
        QuaternionToMatrix(transform->GetRotation(), rotation);
    else
        rotation.SetIdentity();
    // A move of 0.2 units in 0.02 s has an inverse time of 50; with the default scale of 0.05 the
    // particles inherit 0.5 units per second.
    velocity = rotation.MultiplyVector3(localVelocity) + worldVelocity +
               (m_EmitterPos - m_PrevEmitterPos) * invDeltaTime * emitterVelocityScale;
}

void ParticleEmitter::ResetEmitterPos()
{
    if (useWorldSpace)
        m_EmitterPos = m_PrevEmitterPos = TransformPosition();
    else
        m_EmitterPos = m_PrevEmitterPos = Vector3f::zero;
}

void ParticleEmitter::InitParticleEnergy(Rand& generator, Particle& particle, float deltaTime) const
{
    const float r = LegacyRandom01(generator);
    float start = (1.0f - r) * maxEnergy + r * minEnergy;
    // A NaN lifetime becomes 0, and the clamp excludes negative and infinite ones.
    start = start == start ? std::clamp(start, 0.0f, 1e20f) : 0.0f;
    particle.startEnergy = start;
    // The added frame time offsets what the animator subtracts in the same step. The extra 0.001
    // keeps even a zero lifetime above the kill test once: a start of 3 at 0.02 s gives 3.021,
    // then 3.001.
    particle.energy = start + deltaTime + 0.001f;
}

void ParticleEmitter::EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                                   const ColorRGBA32& color, float rotation, float angularVelocity)
{
    if (m_Particles.size() >= kMaxLegacyParticles)
        return;
    Particle particle;
    particle.position = position;
    particle.velocity = velocity;
    particle.size = size;
    // Degrees become radians, so 90 is held as about 1.571.
    particle.rotation = rotation / 360.0f * kLegacyTwoPi;
    particle.angularVelocity = angularVelocity / 360.0f * kLegacyTwoPi;
    particle.energy = energy;
    particle.startEnergy = energy;
    particle.color = color;
    m_Particles.push_back(particle);
    // The bounds are only extended here; the animator rebuilds them in its next running step.
    m_PrivateInfo.aabb.Encapsulate(position);
    UpdateManagerState(GameObjectActive());
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    UpdateManagerState(GameObjectActive());
}

void ParticleEmitter::ReadParticles(ManagedParticle* destination, int first, int count) const
{
    // Negative values are refused first, and the sum is formed as size_t so that two large ints
    // cannot overflow. The destination needs room for count records.
    if (first < 0 || count < 0 || size_t(first) + size_t(count) > m_Particles.size())
    {
        ErrorString("Reading out of bounds particles");
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = m_Particles[size_t(first + i)];
        ManagedParticle& out = destination[i];
        out.position = p.position;
        out.velocity = p.velocity;
        out.size = p.size;
        // Reverses the conversion made on writing: a rotation of pi reads as 180.
        out.rotation = float(double(p.rotation) * 0.5 / M_PI * 360.0);
        out.angularVelocity = float(double(p.angularVelocity) * 0.5 / M_PI * 360.0);
        out.energy = p.energy;
        out.startEnergy = p.startEnergy;
        out.color = ColorRGBAf(p.color.r / 255.0f, p.color.g / 255.0f, p.color.b / 255.0f, p.color.a / 255.0f);
    }
}

void ParticleEmitter::WriteParticles(const ManagedParticle* source, int count)
{
    // A negative count acts as 0 and empties the array.
    if (count < 0)
        count = 0;
    if (uint32_t(count) > kMaxLegacyParticles)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "You are assigning more than %d particles", int(kMaxLegacyParticles));
        ErrorString(message);
        count = int(kMaxLegacyParticles);
    }
    m_PrivateInfo.aabb.Init();
    m_Particles.resize(size_t(count));
    // Counts the entries kept. One without energy is still written to its slot, but the next entry
    // overwrites it and the final resize trims a leftover: energies 2, 0, 1 end as two particles
    // in slots 0 and 1.
    size_t written = 0;
    for (int i = 0; i < count; ++i)
    {
        const ManagedParticle& in = source[i];
        Particle& p = m_Particles[written];
        p.position = in.position;
        m_PrivateInfo.aabb.Encapsulate(in.position);
        p.velocity = in.velocity;
        p.size = in.size;
        p.rotation = float(double(in.rotation) / 360.0 * 2.0 * M_PI);
        p.angularVelocity = float(double(in.angularVelocity) / 360.0 * 2.0 * M_PI);
        p.energy = in.energy;
        // The start energy may not be below the remaining energy, since the animator divides by it
        // to pick a colour key: energy 5 with start 3 is stored as 5 and 5.
        p.startEnergy = std::max(in.energy, in.startEnergy);
        p.color = ColorRGBA32(LegacyFloatToByte(in.color.r), LegacyFloatToByte(in.color.g),
                              LegacyFloatToByte(in.color.b), LegacyFloatToByte(in.color.a));
        if (in.energy > 0.0f)
            ++written;
    }
    m_Particles.resize_uninitialized(written);
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    UpdateManagerState(GameObjectActive());
    // Distance covered while emission was off must not turn into launch speed, so the motion
    // restarts from here.
    if (emit)
        ResetEmitterPos();
}

template<class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version is declared ahead of the fields, and the scale conversion below depends on it.
    // Another change of a field's meaning needs a higher number and its own conversion.
    transfer.SetVersion(2);
    const TransferMetaFlags kShown = TransferMetaFlags(2048);
    transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(1));
    transfer.Transfer(m_Emit, "m_Emit", kShown);
    transfer.Align();
    transfer.Transfer(minSize, "minSize", kShown);
    transfer.Transfer(maxSize, "maxSize", kShown);
    transfer.Transfer(minEnergy, "minEnergy", kShown);
    transfer.Transfer(maxEnergy, "maxEnergy", kShown);
    transfer.Transfer(minEmission, "minEmission", kShown);
    transfer.Transfer(maxEmission, "maxEmission", kShown);
    transfer.Transfer(worldVelocity, "worldVelocity", kShown);
    transfer.Transfer(localVelocity, "localVelocity", kShown);
    transfer.Transfer(rndVelocity, "rndVelocity", kShown);
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    // Version 1 kept the share of the emitter's motion 40 times larger.
    if (transfer.IsOldVersion(1))
        emitterVelocityScale /= 40.0f;
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity", kShown);
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", kShown);
    transfer.Transfer(rndRotation, "rndRotation", kShown);
    // The stored names of these two differ from their members, so the strings must stay even if a
    // member is renamed.
    transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(oneShot, "m_OneShot");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(ParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

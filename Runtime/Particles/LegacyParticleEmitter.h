#pragma once
// The legacy particle pipeline's driver: ParticleEmitter (class 88, abstract) owns the particles of
// its game object. Once per frame every emitter of the active list refreshes its shared block
// (PrivateParticleInfo), emits by its rate (or one burst), then calls the ParticleAnimator, the
// WorldParticleCollider and the ParticleRenderer of its own game object, in that order. The
// concrete emitters (LegacyShapeEmitters.h) decide where particles are born.
//
// Stored form ("ParticleEmitter", version 2) after the component's fields: "m_Enabled", "m_Emit"
// (aligned), sizes, energies, emissions, "worldVelocity", "localVelocity", "rndVelocity",
// "emitterVelocityScale" (version 1 data is divided by 40), "tangentVelocity", "angularVelocity",
// "rndAngularVelocity", "rndRotation", "Simulate in Worldspace?", "m_OneShot".
//
// An emitter holds at most kMaxLegacyParticles particles; removal moves the last particle into the
// hole, so the order is not stable.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

constexpr uint32_t kMaxLegacyParticles = 16250;

// One live particle: position and velocity in world space when the emitter simulates in world
// space, else in the emitter's space; angles in radians; energy is the remaining life in seconds.
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "a legacy particle is 48 bytes");

typedef dynamic_array<Particle> ParticleArray;

// The record scripts read and write: 15 floats, angles in degrees, colour as floats.
struct ManagedParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(ManagedParticle) == 60, "a managed legacy particle is 60 bytes");

// The block an emitter shares with its animator, collider and renderer.
struct PrivateParticleInfo
{
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = false;
    bool hadEverEmitOn = false;
    bool isEmitOn = false;
};

// Removes particle index by moving the last particle into its place.
void KillParticle(ParticleArray& particles, size_t index);

constexpr float kLegacyTwoPi = 6.28318530717958647692f;

// A colour channel of a script's float colour as a byte.
inline uint8_t LegacyFloatToByte(float c) { return uint8_t((c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f) * 255.0f + 0.5f); }

// A draw of the legacy generators reduced to [0, 1].
inline float LegacyRandom01(Rand& generator) { return Rand::GetFloatFromInt(generator.Get()); }

class ParticleEmitter : public Kavri::Component
{
    REGISTER_ABSTRACT_CLASS(ParticleEmitter, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(ParticleEmitter)

public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~ParticleEmitter() override;
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // The frame hook: advances every emitter of the active list (nothing when the frame's delta
    // time is below 0.0001 s), then delivers the collision messages the pass queued.
    static void UpdateAllParticleSystems();
    // One emitter's step: the shared block, emission, animator, collider, renderer. Collision
    // messages are delivered when the outermost update returns.
    void UpdateParticleSystem(float deltaTime);
    void TimedEmit(float deltaTime);
    // Appends up to count particles (never beyond kMaxLegacyParticles), initialised by the concrete
    // emitter.
    void Emit(uint32_t count, float invDeltaTime);
    // Appends one fully specified particle (angles in degrees); ignored at the limit.
    void EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                      const ColorRGBA32& color, float rotation, float angularVelocity);
    void ClearParticles();
    // Converts particles [first, first + count) into destination; out of range logs an error.
    void ReadParticles(ManagedParticle* destination, int first, int count) const;
    // Replaces the particles by the values with energy (at most kMaxLegacyParticles).
    void WriteParticles(const ManagedParticle* source, int count);
    void SetEmit(bool emit);
    bool IsEmitting() const { return m_Emit; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetEnabled() const { return m_Enabled; }
    void ResetEmitterPos();
    void CalcEmitterVelocity(float invDeltaTime, Vector3f& velocity, Matrix3x3f& rotation);
    void InitParticleEnergy(Rand& generator, Particle& particle, float deltaTime) const;
    // Joins (active) or leaves the active emitter list.
    void UpdateManagerState(bool active);
    bool IsInActiveList() const { return m_InList; }

    // Initialises particles [first, end) and grows the bounds by each new position.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                                size_t first) = 0;

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_PrivateInfo; }
    const Vector3f& GetEmitterPos() const { return m_EmitterPos; }
    const Vector3f& GetPrevEmitterPos() const { return m_PrevEmitterPos; }
    float GetEmissionFraction() const { return m_EmissionFraction; }

    // Fields scripts and the builder reach.
    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;
    float minEmission = 50.0f, maxEmission = 50.0f;
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f::zero;
    Vector3f localVelocity = Vector3f::zero;
    Vector3f tangentVelocity = Vector3f::zero;
    Vector3f rndVelocity = Vector3f::zero;
    bool useWorldSpace = true;
    bool rndRotation = false;
    float rndAngularVelocity = 0.0f;
    float angularVelocity = 0.0f;
    bool oneShot = false;

    // The time manager's delta time of the frame; 0 without a time manager.
    static float FrameDeltaTime();
    // The emission-rate generator (seed 5), re-seeded after every scene load.
    static Rand& GetRateRandom();
    // The list's members, oldest first (tests).
    static size_t GetActiveEmitterCount();

protected:
    // True when the game object is present and active.
    bool GameObjectActive() const;
    Vector3f TransformPosition() const;

    Vector3f m_EmitterPos = Vector3f::zero;
    Vector3f m_PrevEmitterPos = Vector3f::zero;
    ParticleArray m_Particles;
    PrivateParticleInfo m_PrivateInfo;
    float m_EmissionFraction = 0.0f;
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_FirstFrame = true;

private:
    void Unlink();

    // The active list: the oldest member first (LegacyParticleFrame.cpp walks it).
    static ParticleEmitter* s_FirstActive;
    bool m_InList = false;
    ParticleEmitter* m_Prev = nullptr;
    ParticleEmitter* m_Next = nullptr;
};

// Hook through which an emitter's step reaches the ParticleRenderer of its game object (the
// renderer family lives above this library); filled by the renderer's class set-up.
typedef void (*LegacyRendererUpdateHook)(ParticleEmitter& emitter);
void SetLegacyRendererUpdateHook(LegacyRendererUpdateHook hook);

// "OnParticleCollision" messages queued during an update pass and delivered (by instance ID, so a
// destroyed receiver is skipped) once the outermost update has finished.
void QueueLegacyCollisionMessage(int32_t receiverGameObject, int32_t otherGameObject);

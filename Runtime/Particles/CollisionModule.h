#pragma once
// CollisionModule: particles bounce off up to six planes (the up axes of scene transforms) or
// off the colliders of the 3D physics scene, queried in one batch of rays a pass through the
// raycast interface (IRaycast; without the physics module world collision does nothing). A
// collision reflects the particle's motion and its overshoot past the contact, scaled by
// 1 - dampen, keeps "bounce" times the normal part, takes a share of its start lifetime and kills
// it when it is then slower than "minKillSpeed". With "collisionMessages" a world collision
// records an event (in world space, with the velocity before the bounce); plane collisions
// record none.
//
// Stored form ("CollisionModule"): "enabled" (aligned), "type" (int), "plane0".."plane5"
// (PPtr<Transform>), "dampen", "bounce", "energyLossOnCollision", "minKillSpeed",
// "particleRadius" (floats), aligned, "collidesWith" (BitField), "quality" (int), aligned,
// "voxelSize" (float), "collisionMessages" (bool).
//
// Invariants after loading: dampen in [0, 1], bounce in [0, 2], energy loss in [0, 1], particle
// radius at least 0.01, voxel size at least 0.0001 (a cell of size 0 means nothing).
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Particles/PlaneCache.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"

class Transform;
class IRaycast;

namespace Particles
{
class ParticleArrays;
struct ParticleSystemSettings;
struct ParticleSystemRuntime;

enum CollisionType : int32_t
{
    kCollisionPlanes = 0,
    kCollisionWorld = 1,
};

constexpr int kMaxCollisionPlanes = 6;
constexpr float kNoCollisionPlane = 3.4028235e38f;

class CollisionModule : public ParticleModule
{
public:
    CollisionModule() : ParticleModule(false) {}

    void CheckConsistency();
    // Main thread: the frame's planes in the system's simulation space (planes whose transform
    // does not resolve are skipped).
    void PrepareFrame(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime);
    // The collision pass over particles [from, end) after the sub-step moved them by dt; calls
    // collided(index) after each collision response and kill(index) for each particle that dies
    // (it must remove that particle, moving the last one into its place).
    // It casts at most runtime.rayBudget rays at medium and low quality and takes them off the
    // budget.
    template<class Kill, class Collided>
    void Update(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime, ParticleArrays& particles,
                size_t from, float dt, Kill&& kill, Collided&& collided);
    // The raycast interface world collision uses (null: the process's, GetRaycastInterface).
    static void SetRaycastOverride(IRaycast* raycast);

    static const char* GetTypeString() { return "CollisionModule"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t type = kCollisionPlanes;
    PPtr<Transform> planes[kMaxCollisionPlanes];
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    BitField collidesWith = BitField(0xFFFFFFFFu);
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    // The frame's planes (PrepareFrame), read by the frame's job.
    dynamic_array<Plane> framePlanes;
    // The planes rays found at medium and low quality (the system's job only).
    PlaneCache m_PlaneCache;

    // One particle's hit of the pass: a plane (distance kNoCollisionPlane for none) and whom it
    // belongs to (0 for the module's own planes).
    struct Hit
    {
        Vector3f normal;
        float distance = kNoCollisionPlane;
        bool exact = false;
        int32_t colliderInstanceID = 0;
        int32_t componentInstanceID = 0;
    };

    // The hits of particles [from, end) (index i - from); none of them reached yet. Returns the
    // number of rays cast.
    size_t GatherHits(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                      const ParticleArrays& particles, size_t from, float dt, dynamic_array<Hit>& hits);
    // The response to one hit; false when the hit does not apply (moving away, out of reach).
    bool Respond(const Hit& hit, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                 ParticleArrays& particles, size_t i, float dt) const;
};

template<class TransferFunction> void CollisionModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    static const char* const kPlaneNames[kMaxCollisionPlanes] = {"plane0", "plane1", "plane2",
                                                                 "plane3", "plane4", "plane5"};
    for (int i = 0; i < kMaxCollisionPlanes; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(dampen, "dampen");
    transfer.Transfer(bounce, "bounce");
    transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(particleRadius, "particleRadius");
    transfer.Align();
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(quality, "quality");
    transfer.Align();
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
}

template<class Kill, class Collided>
void CollisionModule::Update(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                             ParticleArrays& particles, size_t from, float dt, Kill&& kill, Collided&& collided)
{
    if (from >= particles.GetCount())
        return;
    particles.SetCollisionEventsEnabled(collisionMessages);
    dynamic_array<Hit> hits(kMemTempAlloc);
    GatherHits(settings, runtime, particles, from, dt, hits);
    const float killSpeedSquared = minKillSpeed * minKillSpeed;
    for (size_t i = from; i < particles.GetCount();)
    {
        const Hit& hit = hits[i - from];
        if (hit.distance == kNoCollisionPlane || !Respond(hit, settings, runtime, particles, i, dt))
        {
            ++i;
            continue;
        }
        collided(i);
        const Vector3f speed = particles.velocity[i] + particles.moduleVelocity[i];
        if (particles.lifetime[i] < 0.0f || killSpeedSquared > SqrMagnitude(speed))
        {
            // The last particle moves into i: its hit comes with it.
            const size_t last = particles.GetCount() - 1;
            hits[i - from] = hits[last - from];
            kill(i);
            continue;
        }
        ++i;
    }
    if (particles.AreCollisionEventsEnabled())
        particles.collisionEvents.SortCurrent();
}
} // namespace Particles

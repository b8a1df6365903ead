#pragma once
// ParticleArrays: the particles of one system as a structure of arrays, one dynamic_array per
// attribute, so that each module runs over one attribute for a range of particles. The rarely
// used attributes (rotation axes, angular speeds, the birth sub-emitters' accumulators) exist
// only once a module or a script asks for them.
//
// Invariants: every present array has the particle count (position's size) as its length;
// capacity is never given back, so a system in a steady state stops allocating; removal moves
// the last particle into the freed index (the survivors' order changes).
//
// CollisionEventBuffers: the collision module appends the events of the running update to the
// current buffer; the other one holds the events of the last finished update, the one messages
// and scripts read.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace Particles
{
struct ScriptParticle;

struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;  // reported to scripts
    int32_t componentInstanceID; // the collided component: orders events, addresses messages
};

class CollisionEventBuffers
{
public:
    void AddEvent(const ParticleCollisionEvent& event);
    // Sorts the current buffer by component instance ID, ascending.
    void SortCurrent();
    // The current buffer becomes the finished one; the new current buffer is emptied and its
    // memory released.
    void SwapBuffers();
    const dynamic_array<ParticleCollisionEvent>& Current() const { return m_Buffers[m_Current]; }
    const dynamic_array<ParticleCollisionEvent>& Finished() const { return m_Buffers[1 - m_Current]; }
    size_t GetFinishedCount() const { return Finished().size(); }
    void Release();

private:
    dynamic_array<ParticleCollisionEvent> m_Buffers[2];
    int m_Current = 0;
};

class ParticleArrays
{
public:
    static constexpr int kMaxBirthAccumulators = 2;

    size_t GetCount() const { return position.size(); }
    // Sets every present array to count entries; new entries are not initialised.
    void Resize(size_t count);

    // Gives every particle the axis (0, 1, 0); callers check hasRotationAxes first.
    void EnableAxisOfRotation();
    // Gives every particle an angular speed of 0.
    void EnableRotationalSpeed();
    // More accumulators than before are added zeroed; fewer drop the trailing ones from use
    // and keep their memory. n is clamped to 0..2.
    void SetEmitAccumulatorCount(int count);
    int GetEmitAccumulatorCount() const { return birthAccumulatorCount; }
    void SetCollisionEventsEnabled(bool enabled);
    bool AreCollisionEventsEnabled() const { return recordsCollisions; }

    void AddParticle(const ScriptParticle& particle);
    void CopyParticle(size_t toIndex, size_t fromIndex);
    // Moves the last particle into index and shrinks the count by one.
    void RemoveParticle(size_t index);
    void SwapParticles(size_t a, size_t b);
    // Copies all particles of source to the entries from position on (the caller has resized
    // this storage). Optional arrays this storage carries and the source lacks take their
    // defaults: axis (0, 1, 0), angular speed 0, accumulator 0.
    void CopyRangeFrom(const ParticleArrays& source, size_t position, bool copyAxes, bool copyAccumulators);
    // Appends all particles of source and empties it (the staging storage's merge).
    void MergeFrom(ParticleArrays& source);

    // The storage becomes count records; the caller makes sure axes and two accumulators exist.
    void ReadRecords(const ScriptParticle* records, size_t count);
    // The first count particles (at most the particle count) as records.
    void WriteRecords(ScriptParticle* records, size_t count) const;

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> moduleVelocity;
    dynamic_array<Vector3f> rotationAxis;
    dynamic_array<float> rotation;
    dynamic_array<float> angularSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime; // remaining; the particle dies below 0
    dynamic_array<float> startLifetime;
    dynamic_array<float> birthAccumulator[kMaxBirthAccumulators];
    CollisionEventBuffers collisionEvents;
    bool hasRotationAxes = false;
    bool hasAngularSpeeds = false;
    bool recordsCollisions = false;
    int birthAccumulatorCount = 0;
};
} // namespace Particles

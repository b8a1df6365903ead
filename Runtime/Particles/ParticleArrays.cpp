#include "Runtime/Particles/ParticleArrays.h"
#include <algorithm>
#include <utility>
#include "Runtime/Particles/ScriptParticle.h"

namespace Particles
{
namespace
{
const Vector3f kDefaultAxis(0.0f, 1.0f, 0.0f);

// Calls visit(array) for every present array of the storage.
template<class Storage, class Visit> void ForEachPresentArray(Storage& storage, Visit visit)
{
    visit(storage.position);
    visit(storage.velocity);
    visit(storage.moduleVelocity);
    if (storage.hasRotationAxes)
        visit(storage.rotationAxis);
    visit(storage.rotation);
    if (storage.hasAngularSpeeds)
        visit(storage.angularSpeed);
    visit(storage.size);
    visit(storage.color);
    visit(storage.randomSeed);
    visit(storage.lifetime);
    visit(storage.startLifetime);
    for (int i = 0; i < storage.birthAccumulatorCount; ++i)
        visit(storage.birthAccumulator[i]);
}

template<class T>
void CopyOrFill(dynamic_array<T>& to, size_t position, const dynamic_array<T>& from, size_t count, bool sourceHas,
                const T& fallback)
{
    if (sourceHas)
        std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count),
                  to.begin() + static_cast<std::ptrdiff_t>(position));
    else
        std::fill(to.begin() + static_cast<std::ptrdiff_t>(position),
                  to.begin() + static_cast<std::ptrdiff_t>(position + count), fallback);
}
} // namespace

void CollisionEventBuffers::AddEvent(const ParticleCollisionEvent& event) { m_Buffers[m_Current].push_back(event); }

void CollisionEventBuffers::SortCurrent()
{
    dynamic_array<ParticleCollisionEvent>& events = m_Buffers[m_Current];
    std::sort(events.begin(), events.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        return a.componentInstanceID < b.componentInstanceID;
    });
}

void CollisionEventBuffers::SwapBuffers()
{
    m_Current = 1 - m_Current;
    dynamic_array<ParticleCollisionEvent>().swap(m_Buffers[m_Current]);
}

void CollisionEventBuffers::Release()
{
    for (dynamic_array<ParticleCollisionEvent>& events : m_Buffers)
        dynamic_array<ParticleCollisionEvent>().swap(events);
}

void ParticleArrays::Resize(size_t count)
{
    ForEachPresentArray(*this, [count](auto& array) { array.resize_uninitialized(count); });
}

void ParticleArrays::EnableAxisOfRotation()
{
    hasRotationAxes = true;
    rotationAxis.resize_uninitialized(GetCount());
    std::fill(rotationAxis.begin(), rotationAxis.end(), kDefaultAxis);
}

void ParticleArrays::EnableRotationalSpeed()
{
    hasAngularSpeeds = true;
    angularSpeed.resize_uninitialized(GetCount());
    std::fill(angularSpeed.begin(), angularSpeed.end(), 0.0f);
}

void ParticleArrays::SetEmitAccumulatorCount(int count)
{
    count = std::clamp(count, 0, kMaxBirthAccumulators);
    for (int i = birthAccumulatorCount; i < count; ++i)
    {
        birthAccumulator[i].resize_uninitialized(GetCount());
        std::fill(birthAccumulator[i].begin(), birthAccumulator[i].end(), 0.0f);
    }
    birthAccumulatorCount = count;
}

void ParticleArrays::SetCollisionEventsEnabled(bool enabled)
{
    if (enabled == recordsCollisions)
        return;
    recordsCollisions = enabled;
    if (!enabled)
        collisionEvents.Release();
}

void ParticleArrays::AddParticle(const ScriptParticle& particle)
{
    const size_t index = GetCount();
    Resize(index + 1);
    position[index] = particle.position;
    velocity[index] = particle.velocity;
    moduleVelocity[index] = Vector3f::zero;
    lifetime[index] = particle.lifetime;
    startLifetime[index] = particle.startLifetime;
    size[index] = particle.size;
    rotation[index] = particle.rotation;
    if (hasAngularSpeeds)
        angularSpeed[index] = particle.angularVelocity;
    color[index] = particle.color;
    randomSeed[index] = particle.randomSeed;
    if (hasRotationAxes)
        rotationAxis[index] = particle.rotationAxis;
    for (int i = 0; i < birthAccumulatorCount; ++i)
        birthAccumulator[i][index] = 0.0f;
}

void ParticleArrays::CopyParticle(size_t toIndex, size_t fromIndex)
{
    ForEachPresentArray(*this, [toIndex, fromIndex](auto& array) { array[toIndex] = array[fromIndex]; });
}

void ParticleArrays::RemoveParticle(size_t index)
{
    const size_t last = GetCount() - 1;
    CopyParticle(index, last);
    Resize(last);
}

void ParticleArrays::SwapParticles(size_t a, size_t b)
{
    ForEachPresentArray(*this, [a, b](auto& array) { std::swap(array[a], array[b]); });
}

void ParticleArrays::CopyRangeFrom(const ParticleArrays& source, size_t at, bool copyAxes, bool copyAccumulators)
{
    const size_t count = source.GetCount();
    if (count == 0)
        return;
    const auto offset = static_cast<std::ptrdiff_t>(at);
    const auto copy = [&](const auto& from, auto& to) { std::copy(from.begin(), from.end(), to.begin() + offset); };
    copy(source.position, position);
    copy(source.velocity, velocity);
    copy(source.moduleVelocity, moduleVelocity);
    copy(source.rotation, rotation);
    if (hasAngularSpeeds)
        CopyOrFill(angularSpeed, at, source.angularSpeed, count, source.hasAngularSpeeds, 0.0f);
    copy(source.size, size);
    copy(source.color, color);
    copy(source.randomSeed, randomSeed);
    copy(source.lifetime, lifetime);
    copy(source.startLifetime, startLifetime);
    if (copyAxes && hasRotationAxes)
        CopyOrFill(rotationAxis, at, source.rotationAxis, count, source.hasRotationAxes, kDefaultAxis);
    if (copyAccumulators)
        for (int i = 0; i < birthAccumulatorCount; ++i)
            CopyOrFill(birthAccumulator[i], at, source.birthAccumulator[i], count, i < source.birthAccumulatorCount,
                       0.0f);
}

void ParticleArrays::MergeFrom(ParticleArrays& source)
{
    if (source.GetCount() == 0)
        return;
    const size_t oldCount = GetCount();
    Resize(oldCount + source.GetCount());
    CopyRangeFrom(source, oldCount, hasRotationAxes, birthAccumulatorCount > 0);
    source.Resize(0);
}

void ParticleArrays::ReadRecords(const ScriptParticle* records, size_t count)
{
    Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptParticle& record = records[i];
        position[i] = record.position;
        velocity[i] = record.velocity;
        moduleVelocity[i] = record.moduleVelocity;
        if (hasRotationAxes)
            rotationAxis[i] = record.rotationAxis;
        rotation[i] = record.rotation;
        if (hasAngularSpeeds)
            angularSpeed[i] = record.angularVelocity;
        size[i] = record.size;
        color[i] = record.color;
        randomSeed[i] = record.randomSeed;
        lifetime[i] = record.lifetime;
        startLifetime[i] = record.startLifetime;
        if (birthAccumulatorCount > 0)
            birthAccumulator[0][i] = record.birthAccumulator0;
        if (birthAccumulatorCount > 1)
            birthAccumulator[1][i] = record.birthAccumulator1;
    }
}

void ParticleArrays::WriteRecords(ScriptParticle* records, size_t count) const
{
    count = std::min(count, GetCount());
    for (size_t i = 0; i < count; ++i)
    {
        ScriptParticle& record = records[i];
        record.position = position[i];
        record.velocity = velocity[i];
        record.moduleVelocity = moduleVelocity[i];
        record.rotationAxis = hasRotationAxes ? rotationAxis[i] : kDefaultAxis;
        record.rotation = rotation[i];
        record.angularVelocity = hasAngularSpeeds ? angularSpeed[i] : 0.0f;
        record.size = size[i];
        record.color = color[i];
        record.randomSeed = randomSeed[i];
        record.lifetime = lifetime[i];
        record.startLifetime = startLifetime[i];
        record.birthAccumulator0 = birthAccumulatorCount > 0 ? birthAccumulator[0][i] : 0.0f;
        record.birthAccumulator1 = birthAccumulatorCount > 1 ? birthAccumulator[1][i] : 0.0f;
    }
}
} // namespace Particles

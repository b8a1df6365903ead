// The sub-emitters' main-thread side: the frame's snapshots of the children's emission, and the
// queued events carried out into the children once the parent's update is finished.
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/SubEmitterModule.h"

namespace Particles
{
namespace
{
// Shape space for a child's emission: at the position, its z axis along the direction.
Matrix4x4f EmitterAlong(const Vector3f& position, const Vector3f& direction)
{
    const float length = Magnitude(direction);
    const Vector3f z = length > 0.00001f ? direction / length : Vector3f(0.0f, 0.0f, 1.0f);
    Vector3f x = Cross(Vector3f(0.0f, 1.0f, 0.0f), z);
    const float side = Magnitude(x);
    x = side > 0.00001f ? x / side : Vector3f(1.0f, 0.0f, 0.0f);
    const Vector3f y = Cross(z, x);
    Matrix4x4f matrix = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
    {
        matrix.Get(row, 0) = x[row];
        matrix.Get(row, 1) = y[row];
        matrix.Get(row, 2) = z[row];
        matrix.Get(row, 3) = position[row];
    }
    return matrix;
}
} // namespace

void SubModule::TakeSnapshots()
{
    for (int kind = 0; kind < 3; ++kind)
    {
        snapshots[kind].clear();
        for (int slot = 0; slot < 2; ++slot)
        {
            ParticleSystem* child = subEmitters[kind * 2 + slot];
            if (child == nullptr)
                continue;
            // A child's particles come from its parent: it emits nothing by itself and cannot be
            // culled and rebuilt by itself.
            ParticleSystemRuntime& childRuntime = child->GetCore().runtime;
            childRuntime.scriptModified = childRuntime.emissionStopped = childRuntime.drivenBySubEmitter = true;
            const ParticleSystemCore& core = child->GetCore();
            SubEmitterSnapshot snapshot;
            snapshot.emission = core.emissionModule;
            snapshot.startDelay = core.settings.startDelay;
            snapshot.duration = core.settings.looping ? 3.4028235e38f : core.settings.lengthInSec;
            snapshot.childInstanceID = child->GetInstanceID();
            snapshots[kind].push_back(snapshot);
        }
    }
}

void CarryOutSubEmitterEvents(ParticleSystem& parent)
{
    SubModule& module = parent.GetCore().subModule;
    // The list is taken first: emitting into the parent itself must not grow the list walked.
    dynamic_array<SubEmitterEvent> events(kMemTempAlloc);
    events.swap(module.events);
    for (const SubEmitterEvent& event : events)
    {
        auto* child = dynamic_cast<ParticleSystem*>(Object::IDToPointer(event.childInstanceID));
        if (child != nullptr)
            child->EmitFromSubEmitter(event.count, event.position, event.velocity);
    }
}
} // namespace Particles

void ParticleSystem::EmitFromSubEmitter(uint32_t count, const Vector3f& position, const Vector3f& velocity)
{
    using namespace Particles;
    if (count == 0 || GetGameObjectPtr() == nullptr)
        return;
    ParticleSystemRuntime& runtime = m_Core->runtime;
    if (IsActive() && !runtime.playing)
    {
        runtime.playing = runtime.emissionStopped = true;
        AddToActiveList();
    }
    CaptureTransform();
    const Matrix4x4f world = EmitterAlong(position, velocity);
    Matrix4x4f emitter = world;
    if (m_Core->settings.moveWithTransform)
        MultiplyMatrices3x4(runtime.worldToLocal, world, emitter);
    m_Core->EmitFromScript(count, &emitter);
}

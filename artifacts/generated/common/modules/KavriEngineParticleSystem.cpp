// KavriEngine.ParticleSystem, ParticleSystemRenderer, ParticleCollisionEvent and the collision
// extensions. Every ParticleSystem call except the collision-event count finishes the frame's
// particle jobs before it touches the system (and checks the wrapper on both sides of the wait);
// the renderer's calls are plain field accesses. Numbers the update computes with must be finite
// (others are refused with an error naming the system and the field); the time is clamped into
// the cycle; otherwise the system and its update keep what they are given within their own bounds.
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Renderers/ParticleSystemRenderer.h"
#include "artifacts/generated/ScriptValueChecks.h"

using Particles::ParticleSystemCore;
using Particles::ScriptParticle;

namespace
{
// The managed collision event: contact point, surface normal and particle velocity in world
// space, and the collider's instance ID.
struct ManagedCollisionEvent
{
    // The order and types of these fields are a memory contract: ParticleSystem_GetCollisionEvents
    // writes this struct straight into the elements of the managed array.
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    // The ID sits at offset 36, after three vectors of 12 bytes each, and
    // ParticleCollisionEvent_InstanceIDToCollider turns it back into an object.
    int32_t colliderInstanceID;
};
// 3 * 12 + 4 = 40. The size is also the element stride used to address the managed array, so a
// field added on one side only would shift every element after the first.
static_assert(sizeof(ManagedCollisionEvent) == 40, "the managed collision event is 40 bytes");

// The first lookup is made only for its check, so a bad wrapper is caught before time is spent
// waiting. The returned reference comes from the second lookup, made after the wait, so nothing
// obtained before the jobs finished is carried over.
ParticleSystem& SyncedSystem(MonoObject* self)
{
    ScriptingSelf<ParticleSystem>(self);
    ParticleSystem::SyncUpdateJobs();
    return ScriptingSelf<ParticleSystem>(self);
}

// The property bindings reach settings, runtime state and modules through this, which means that
// even a plain getter waits for the particle jobs.
ParticleSystemCore& SyncedCore(MonoObject* self) { return SyncedSystem(self).GetCore(); }

// Raised by the setters for emission, start speed, start lifetime and gravity, after the new value
// is stored. The setters for start size, colour and rotation leave it alone.
void MarkScriptChanged(ParticleSystemCore& core) { core.runtime.scriptModified = true; }

// A script's value for a field the update computes with: NaN and the infinities are refused with
// one error naming the system and the field (a NaN lifetime or speed kept the system alive for
// good), and the old value stays.
bool IsUsable(MonoObject* self, const char* field, float value)
{
    // Looks the system up again without waiting, which is enough because each caller has already
    // gone through SyncedCore. The lookup supplies the object that the error names.
    return IsFiniteSetting(ScriptingSelf<ParticleSystem>(self), "ParticleSystem", field, value);
}

float ParticleSystem_Get_startDelay(MonoObject* self) { return SyncedCore(self).settings.startDelay; }
void ParticleSystem_Set_startDelay(MonoObject* self, float value)
{
    // The wait happens before the value is judged, so a refused value costs a sync as well. This
    // order also lets IsUsable do without one of its own.
    ParticleSystemCore& core = SyncedCore(self);
    if (IsUsable(self, "startDelay", value))
        core.settings.startDelay = value;
}
bool ParticleSystem_Get_isPlaying(MonoObject* self) { return SyncedSystem(self).IsPlaying(); }
bool ParticleSystem_Get_isStopped(MonoObject* self) { return SyncedSystem(self).IsStopped(); }
bool ParticleSystem_Get_isPaused(MonoObject* self) { return SyncedSystem(self).IsPaused(); }
bool ParticleSystem_Get_loop(MonoObject* self) { return SyncedCore(self).settings.looping; }
void ParticleSystem_Set_loop(MonoObject* self, bool value) { SyncedCore(self).settings.looping = value; }
bool ParticleSystem_Get_playOnAwake(MonoObject* self) { return SyncedCore(self).settings.playOnAwake; }
void ParticleSystem_Set_playOnAwake(MonoObject* self, bool value) { SyncedCore(self).settings.playOnAwake = value; }
float ParticleSystem_Get_time(MonoObject* self) { return SyncedCore(self).runtime.t; }
// The cycle time stays within the cycle: a time outside is clamped into it.
void ParticleSystem_Set_time(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    // NaN has to be refused first, since std::clamp would return it unchanged. With a cycle of 5
    // seconds, 7 is stored as 5 and -1 as 0. The clamp needs a cycle length of at least 0, because
    // its lower bound may not exceed its upper one.
    if (IsUsable(self, "time", value))
        core.runtime.t = std::clamp(value, 0.0f, core.settings.lengthInSec);
}
// The duration is the same field that limits ParticleSystem_Set_time.
float ParticleSystem_Get_duration(MonoObject* self) { return SyncedCore(self).settings.lengthInSec; }
float ParticleSystem_Get_playbackSpeed(MonoObject* self) { return SyncedCore(self).settings.speed; }
void ParticleSystem_Set_playbackSpeed(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    if (IsUsable(self, "playbackSpeed", value))
        core.settings.speed = value;
}
int ParticleSystem_Get_particleCount(MonoObject* self) { return int(SyncedCore(self).particles.GetCount()); }
// Resolves the wrapper directly and does not wait for jobs, as ParticleSystem_GetCollisionEvents
// also does. Both read the same event count, so a script can size its array with this one and then
// fill it with the other.
int ParticleSystem_SafeCollisionEventSize(MonoObject* self)
{
    return ScriptingSelf<ParticleSystem>(self).GetCollisionEventCount();
}
bool ParticleSystem_Get_enableEmission(MonoObject* self) { return SyncedCore(self).emissionModule.enabled; }
void ParticleSystem_Set_enableEmission(MonoObject* self, bool value)
{
    ParticleSystemCore& core = SyncedCore(self);
    // No comparison with the old state is made, so assigning the same value again still marks the
    // system as changed.
    core.emissionModule.enabled = value;
    MarkScriptChanged(core);
}
// The rate is an object, not a plain float: this returns its scalar member, while the setter goes
// through SetScalar. The start speed, size, rotation and lifetime follow the same pattern.
float ParticleSystem_Get_emissionRate(MonoObject* self) { return SyncedCore(self).emissionModule.rate.scalar; }
void ParticleSystem_Set_emissionRate(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    // Returning early skips both the store and the change flag, so a refused rate leaves no trace
    // in the system.
    if (!IsUsable(self, "emissionRate", value))
        return;
    core.emissionModule.rate.SetScalar(value);
    MarkScriptChanged(core);
}
float ParticleSystem_Get_startSpeed(MonoObject* self) { return SyncedCore(self).initialModule.startSpeed.scalar; }
void ParticleSystem_Set_startSpeed(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    if (!IsUsable(self, "startSpeed", value))
        return;
    core.initialModule.startSpeed.SetScalar(value);
    MarkScriptChanged(core);
}
float ParticleSystem_Get_startSize(MonoObject* self) { return SyncedCore(self).initialModule.startSize.scalar; }
void ParticleSystem_Set_startSize(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    if (IsUsable(self, "startSize", value))
        core.initialModule.startSize.SetScalar(value);
}
void ParticleSystem_Get_startColor(MonoObject* self, ColorRGBAf& value)
{
    // The start colour is held as four bytes, and dividing by 255 brings each back to the range 0
    // to 1. A stored 128 reads as about 0.502, so a colour that was set does not always read back
    // exactly.
    const ColorRGBA32 c = SyncedCore(self).initialModule.startColor.maxColor;
    value = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
void ParticleSystem_Set_startColor(MonoObject* self, const ColorRGBAf& value)
{
    // The finite check and the byte conversion both work on this one copy, taken before the wait
    // for the jobs, so the colour that is checked is the colour that is stored.
    const ColorRGBAf given = value;
    ParticleSystemCore& core = SyncedCore(self);
    // One message for the colour, naming its first unusable channel's value.
    float first = 0.0f;
    // The channels run backwards because each unusable one overwrites the last, leaving the
    // earliest in r, g, b, a order. With g NaN and a infinite, the variable becomes infinity, then
    // NaN, and a finite r keeps the NaN. If all four are finite it stays 0, which passes the check
    // below.
    for (float channel : {given.a, given.b, given.g, given.r})
        first = std::isfinite(channel) ? first : channel;
    if (!IsUsable(self, "startColor", first))
        return;
    // Only maxColor is written, and it is the same member that the getter reads.
    core.initialModule.startColor.maxColor = ColorRGBA32(given);
}
float ParticleSystem_Get_startRotation(MonoObject* self) { return SyncedCore(self).initialModule.startRotation.scalar; }
void ParticleSystem_Set_startRotation(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    if (IsUsable(self, "startRotation", value))
        core.initialModule.startRotation.SetScalar(value);
}
float ParticleSystem_Get_startLifetime(MonoObject* self) { return SyncedCore(self).initialModule.startLifetime.scalar; }
void ParticleSystem_Set_startLifetime(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    if (!IsUsable(self, "startLifetime", value))
        return;
    // The lifetime is stored before the flag is raised, and neither step runs for a value that
    // IsUsable refused.
    core.initialModule.startLifetime.SetScalar(value);
    MarkScriptChanged(core);
}
float ParticleSystem_Get_gravityModifier(MonoObject* self) { return SyncedCore(self).initialModule.gravityModifier; }
void ParticleSystem_Set_gravityModifier(MonoObject* self, float value)
{
    ParticleSystemCore& core = SyncedCore(self);
    if (!IsUsable(self, "gravityModifier", value))
        return;
    core.initialModule.gravityModifier = value;
    MarkScriptChanged(core);
}
int ParticleSystem_Get_maxParticles(MonoObject* self) { return SyncedCore(self).initialModule.maxNumParticles; }
void ParticleSystem_Set_maxParticles(MonoObject* self, int value)
{
    SyncedCore(self).initialModule.maxNumParticles = value;
}
// The managed number is derived from a bool: 0 when particles move with the transform and 1 when
// they do not.
int ParticleSystem_Get_simulationSpace(MonoObject* self) { return SyncedCore(self).settings.moveWithTransform ? 0 : 1; }
void ParticleSystem_Set_simulationSpace(MonoObject* self, int value)
{
    // Only 0 selects moving with the transform. Any other number means the opposite, so setting 5
    // reads back as 1.
    SyncedCore(self).settings.moveWithTransform = value == 0;
}
uint32_t ParticleSystem_Get_randomSeed(MonoObject* self) { return SyncedCore(self).settings.randomSeed; }
void ParticleSystem_Set_randomSeed(MonoObject* self, uint32_t value) { SyncedCore(self).settings.randomSeed = value; }

// Gives the address of the first record, or null for an empty array, which has no element 0 to
// point at. The pointer leads into the managed array itself, so it is for use during the current
// call only.
ScriptParticle* ParticleRecords(MonoArray* particles)
{
    return mono_array_length_safe_wrapper(particles) == 0
               ? nullptr
               : static_cast<ScriptParticle*>(scripting_array_element_ptr(particles, 0, sizeof(ScriptParticle)));
}

void ParticleSystem_SetParticles(MonoObject* self, MonoArray* particles, int size)
{
    ParticleSystem& system = SyncedSystem(self);
    const uintptr_t length = mono_array_length_safe_wrapper(particles);
    // A size that fits is used as it is, including 0. A negative or too large one falls back to
    // the whole array: with 4 records, 3 gives 3, while 10 and -1 both give 4. The sign is tested
    // first to keep negative sizes out of the unsigned comparison, and the INT32_MAX limit keeps
    // the length within an int.
    const int count = size >= 0 && uintptr_t(size) <= length ? size : int(std::min<uintptr_t>(length, INT32_MAX));
    system.SetParticles(ParticleRecords(particles), count);
}
int ParticleSystem_GetParticles(MonoObject* self, MonoArray* particles)
{
    ParticleSystem& system = SyncedSystem(self);
    const uintptr_t length = mono_array_length_safe_wrapper(particles);
    // The array length is passed as the room available, and the records are written in place. The
    // result is the component's own count, which the caller needs to know how much of the array to
    // read.
    return system.GetParticles(ParticleRecords(particles), int(std::min<uintptr_t>(length, INT32_MAX)));
}
void ParticleSystem_Simulate(MonoObject* self, float t, bool restart) { SyncedSystem(self).Simulate(t, restart); }
void ParticleSystem_Play(MonoObject* self) { SyncedSystem(self).Play(true); }
void ParticleSystem_Stop(MonoObject* self) { SyncedSystem(self).Stop(); }
void ParticleSystem_Pause(MonoObject* self) { SyncedSystem(self).Pause(); }
void ParticleSystem_Clear(MonoObject* self) { SyncedSystem(self).Clear(); }
bool ParticleSystem_IsAlive(MonoObject* self) { return SyncedSystem(self).IsAlive(); }
void ParticleSystem_Emit(MonoObject* self, int count) { SyncedSystem(self).Emit(count); }
void ParticleSystem_EmitParticle(MonoObject* self, ScriptParticle& particle)
{
    // The record belongs to the caller, so it is copied before SyncedSystem waits. What is emitted
    // is then the record as it stood on entry.
    const ScriptParticle given = particle;
    SyncedSystem(self).EmitParticle(given);
}

ParticleSystemRenderer& RendererSelf(MonoObject* self) { return ScriptingSelf<ParticleSystemRenderer>(self); }

int ParticleSystemRenderer_Get_renderMode(MonoObject* self)
{
    return RendererSelf(self).GetGeometrySettings().renderMode;
}
void ParticleSystemRenderer_Set_renderMode(MonoObject* self, int value)
{
    // GetGeometrySettings has to return a reference for this to work, as the renderer's setters
    // assign straight into its result and a copy would lose the write.
    RendererSelf(self).GetGeometrySettings().renderMode = value;
}
float ParticleSystemRenderer_Get_lengthScale(MonoObject* self)
{
    return RendererSelf(self).GetGeometrySettings().lengthScale;
}
void ParticleSystemRenderer_Set_lengthScale(MonoObject* self, float value)
{
    RendererSelf(self).GetGeometrySettings().lengthScale = value;
}
float ParticleSystemRenderer_Get_velocityScale(MonoObject* self)
{
    return RendererSelf(self).GetGeometrySettings().velocityScale;
}
void ParticleSystemRenderer_Set_velocityScale(MonoObject* self, float value)
{
    RendererSelf(self).GetGeometrySettings().velocityScale = value;
}
float ParticleSystemRenderer_Get_cameraVelocityScale(MonoObject* self)
{
    return RendererSelf(self).GetGeometrySettings().cameraVelocityScale;
}
void ParticleSystemRenderer_Set_cameraVelocityScale(MonoObject* self, float value)
{
    RendererSelf(self).GetGeometrySettings().cameraVelocityScale = value;
}
float ParticleSystemRenderer_Get_maxParticleSize(MonoObject* self)
{
    return RendererSelf(self).GetGeometrySettings().maxParticleSize;
}
void ParticleSystemRenderer_Set_maxParticleSize(MonoObject* self, float value)
{
    RendererSelf(self).GetGeometrySettings().maxParticleSize = value;
}
MonoObject* ParticleSystemRenderer_Get_mesh(MonoObject* self)
{
    // The getter and the setter both use slot 0, so a mesh assigned by a script is the one it
    // reads back.
    Mesh* mesh = RendererSelf(self).GetMeshReference(0);
    return Scripting::ScriptingWrapperFor(mesh);
}
void ParticleSystemRenderer_Set_mesh(MonoObject* self, MonoObject* mesh)
{
    // The renderer is resolved before the mesh argument, so a problem with the renderer is the
    // first to be reported.
    ParticleSystemRenderer& renderer = RendererSelf(self);
    renderer.SetMeshReference(0, PPtr<Mesh>(ScriptingObjectArgument<Mesh>(mesh)));
}

MonoObject* ParticleCollisionEvent_InstanceIDToCollider(int instanceID)
{
    // ID 0 means no collider, and returning here avoids a pointless lookup.
    if (instanceID == 0)
        return nullptr;
    PPtr<Object> reference;
    // The reference stores only the ID. The object is looked up when the reference is cast to a
    // pointer below.
    reference.SetInstanceID(instanceID);
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(reference));
}

// Copies a system's collision events with one game object into the caller's array and returns how
// many were written. The events are fetched into a native buffer first and then repacked, since
// the managed struct has its own layout.
int ParticleSystem_GetCollisionEvents(MonoObject* system, MonoObject* gameObject, MonoArray* events)
{
    const uintptr_t length = mono_array_length_safe_wrapper(events);
    // For an empty array this is null and the room below is 0, so the copy loop has nothing to
    // write. That relies on GetCollisionEvents returning no more than the room it is given.
    ManagedCollisionEvent* out = length == 0 ? nullptr
                                             : static_cast<ManagedCollisionEvent*>(scripting_array_element_ptr(
                                                   events, 0, sizeof(ManagedCollisionEvent)));
    const Kavri::GameObject* owner = ScriptingObjectArgument<Kavri::GameObject>(gameObject);
    // This test must stay ahead of the use of the owner's instance ID below, and it relies on the
    // raise not returning.
    if (owner == nullptr)
        Scripting::RaiseNullExceptionObject(gameObject);
    const ParticleSystem& self = ScriptingSelf<ParticleSystem>(system);
    // The room is the smaller of the array length and the event count: 3 events and 16 elements
    // give 3, while 3 events and 2 elements give 2. The count is raised to at least 0 before the
    // cast, as a negative number would turn into a huge size_t.
    const size_t room = std::min<size_t>(length, size_t(std::max(self.GetCollisionEventCount(), 0)));
    dynamic_array<Particles::ParticleCollisionEvent> found(room, kMemTempAlloc);
    const int count = self.GetCollisionEvents(owner->GetInstanceID(), found.data(), int(room));
    for (int i = 0; i < count; ++i)
    {
        const Particles::ParticleCollisionEvent& event = found[size_t(i)];
        // Members are assigned by name, so the native event may order its fields differently or
        // hold more of them without disturbing the managed layout.
        out[i] = {event.intersection, event.normal, event.velocity, event.colliderInstanceID};
    }
    // Array elements from this index on are not written here and keep their earlier contents, so
    // callers must go by the count and not by the array length.
    return count;
}
} // namespace

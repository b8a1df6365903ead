/*
 * Carries engine events into scripts: collision records become managed objects, and audio requests
 * become calls of managed methods found by name. One static host serves the runtime, which reaches
 * this code through the overrides once InstallScriptingBindings has handed the host over. Both
 * collision conversions create the managed object, then fill its fields by name and attach a
 * contact array seen from the receiver's side. The clip callbacks first make the calling thread
 * fit for managed code, then look up the clip's wrapper and invoke its method; the PCM reader also
 * holds the script buffers' lock.
 */
#include "artifacts/generated/BoundScriptingHost.h"
#include <cstring>
#include <memory>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ContactRecord2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "artifacts/generated/BindingTables.h"

namespace
{
// Constant initialisation makes the host usable from other files' static initialisers, whatever
// their order; the start-up registration calls InstallScriptingBindings that way before main.
constinit BoundScriptingHost s_BoundScriptingHost;

// The managed "ContactPoint", field for field.
struct ManagedContactPoint
{
    // Order and sizes must match the managed struct, because whole records are copied as bytes.
    // Colliders appear as instance IDs, not references, so that copy needs no write barrier.
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
};

// The address of a named field inside the object, or null when its class has no such field. The
// offset counts from the start of the object, so callers add nothing for the header.
void* CollisionFieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

// Stores a reference into a slot of the managed heap through the collector's write barrier.
void StoreReference(void* slot, MonoObject* value)
{
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
}

// A field the class lacks is skipped silently, so the rest of the object is still filled.
void StoreCollisionReference(MonoObject* object, const char* name, MonoObject* value)
{
    if (void* slot = CollisionFieldSlot(object, name))
        StoreReference(slot, value);
}

// The managed "ContactPoint2D", field for field (its references are stored through the barrier).
struct ManagedContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    MonoObject* collider;
    MonoObject* otherCollider;
};
} // namespace

BoundScriptingHost& GetBoundScriptingHost() { return s_BoundScriptingHost; }

void InstallScriptingBindings() { SetRuntimeScriptingHost(&GetBoundScriptingHost()); }

void BoundScriptingHost::RegisterInternalCalls() { RegisterAllInternalCalls(); }

void* BoundScriptingHost::ConvertCollision(const Collision& record)
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    // Every class needed is checked before anything is allocated, so a null answer leaves no
    // half-built object.
    if (classes == nullptr || classes->collision == nullptr || classes->contactPoint == nullptr)
        return nullptr;
    MonoObject* collision = scripting_object_new(classes->collision);
    if (void* slot = CollisionFieldSlot(collision, "m_RelativeVelocity"))
    {
        Vector3f velocity = record.ReceiverRelativeVelocity();
        // The velocity holds no references, so a plain byte copy into the managed heap is enough.
        std::memcpy(slot, &velocity, sizeof(velocity));
    }
    StoreCollisionReference(collision, "m_Rigidbody", Scripting::ScriptingWrapperFor(record.OtherBody()));
    StoreCollisionReference(collision, "m_Collider", Scripting::ScriptingWrapperFor(record.OtherCollider()));
    MonoArray* contacts = scripting_array_new(classes->contactPoint, size_t(record.contactCount));
    // The contacts are stored from side 0's view. For a receiver on side 1 the normal is negated
    // and the colliders swap: normal (0, 1, 0) arrives as (0, -1, 0), and thisCollider becomes the
    // other party's.
    const bool flip = record.receiverSide == 1;
    for (int i = 0; i < record.contactCount; ++i)
    {
        const CollisionContactPoint& point = record.contacts[i];
        ManagedContactPoint managed;
        managed.point = point.point;
        managed.normal = flip ? -point.normal : point.normal;
        Collider* mine = flip ? point.otherCollider : point.thisCollider;
        Collider* theirs = flip ? point.thisCollider : point.otherCollider;
        // A contact without a collider gets instance ID 0.
        managed.thisColliderInstanceID = mine != nullptr ? mine->GetInstanceID() : 0;
        managed.otherColliderInstanceID = theirs != nullptr ? theirs->GetInstanceID() : 0;
        std::memcpy(scripting_array_element_ptr(contacts, size_t(i), sizeof(managed)), &managed, sizeof(managed));
    }
    StoreCollisionReference(collision, "m_Contacts", reinterpret_cast<MonoObject*>(contacts));
    return collision;
}

void* BoundScriptingHost::ConvertCollision2D(const ContactRecord2D& record)
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    if (classes == nullptr || classes->collision2D == nullptr || classes->contactPoint2D == nullptr)
        return nullptr;
    MonoObject* collision = scripting_object_new(classes->collision2D);
    // Both wrappers are looked up once, since all points of the record share the same pair of
    // colliders.
    MonoObject* collider = Scripting::ScriptingWrapperFor(record.OtherCollider());
    MonoObject* receiver = Scripting::ScriptingWrapperFor(record.ThisCollider());
    StoreCollisionReference(collision, "m_Rigidbody", Scripting::ScriptingWrapperFor(record.OtherRigidbody()));
    StoreCollisionReference(collision, "m_Collider", collider);
    // Limits the count to 0 to 2 before it sizes the array and indexes the points: -1 gives an
    // empty array, 3 gives two elements.
    const int count = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    MonoArray* contacts = scripting_array_new(classes->contactPoint2D, size_t(count));
    const Vector2f normal = record.ReceiverNormal();
    for (int i = 0; i < count; ++i)
    {
        // Elements are filled in place rather than copied as a block like the 3D ones, because
        // their two references have to go through the write barrier.
        auto* element = static_cast<ManagedContactPoint2D*>(
            scripting_array_element_ptr(contacts, size_t(i), sizeof(ManagedContactPoint2D)));
        element->point = record.points[i];
        element->normal = normal;
        StoreReference(&element->collider, collider);
        StoreReference(&element->otherCollider, receiver);
    }
    StoreCollisionReference(collision, "m_Contacts", reinterpret_cast<MonoObject*>(contacts));
    if (void* slot = CollisionFieldSlot(collision, "m_RelativeVelocity"))
    {
        const Vector2f velocity = record.ReceiverRelativeVelocity();
        std::memcpy(slot, &velocity, sizeof(velocity));
    }
    // A managed bool field takes one byte, so exactly one byte is written and the neighbouring
    // fields stay intact.
    if (void* slot = CollisionFieldSlot(collision, "m_Enabled"))
        *static_cast<uint8_t*>(slot) = record.enabled ? 1 : 0;
    return collision;
}

namespace
{
// Lets a script-made clip's managed callbacks run on the calling thread: the main thread as it
// is, another attached for the scope to the domain the clip was made in (false when the runtime
// cannot take it; it said so once).
class ManagedCallThread
{
public:
    explicit ManagedCallThread(const AudioClip& clip)
    {
        // On the main thread m_Attach stays null, which CanCall reads as permission.
        if (Thread::CurrentThreadIsMainThread())
            return;
        const AudioClipLegacyData* legacy = clip.GetLegacyData();
        // A clip without legacy data passes a null domain.
        m_Attach = std::make_unique<ScopedScriptingThreadAttach>(
            legacy != nullptr ? static_cast<MonoDomain*>(legacy->m_ScriptDomain) : nullptr);
    }
    bool CanCall() const { return m_Attach == nullptr || m_Attach->IsAttached(); }

private:
    std::unique_ptr<ScopedScriptingThreadAttach> m_Attach;
};
} // namespace

void BoundScriptingHost::SetAudioClipPCMPosition(AudioClip& clip, uint32_t position)
{
    // Declared first so that the attachment precedes the wrapper lookup and, as locals are
    // destroyed in reverse order, outlasts the invocation.
    ManagedCallThread thread(clip);
    // CanCall is tested before the lookup, so a thread that could not be attached never touches
    // managed objects here.
    MonoObject* wrapper = thread.CanCall() ? Scripting::ScriptingWrapperFor(&clip) : nullptr;
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(
        scripting_method_find_any(scripting_object_get_class(wrapper), "InvokePCMSetPositionCallback_Internal", 1));
    invocation.object = wrapper;
    invocation.contextInstanceID = clip.GetInstanceID();
    // The managed parameter is a signed 32-bit integer; positions up to 2147483647 arrive
    // unchanged.
    invocation.arguments.AddInt(int32_t(position));
    invocation.InvokeChecked();
}

bool BoundScriptingHost::ReadAudioClipPCM(AudioClip& clip, float* data, uint32_t count)
{
    ManagedCallThread thread(clip);
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBuffers* buffers = manager != nullptr ? manager->GetScriptBufferManager() : nullptr;
    MonoObject* wrapper = thread.CanCall() ? Scripting::ScriptingWrapperFor(&clip) : nullptr;
    if (buffers == nullptr || wrapper == nullptr)
        return false;
    // Held until the samples have been copied out, so another reader taking this lock cannot
    // refill the array between the managed call and the copy. It is released before the thread's
    // attachment ends.
    EngineMutex::AutoLock lock(buffers->GetPCMLock());
    MonoArray* array = buffers->GetPCMReadArray(count);
    if (array == nullptr)
        return false;
    ScriptingInvocation invocation(
        scripting_method_find_any(scripting_object_get_class(wrapper), "InvokePCMReaderCallback_Internal", 1));
    invocation.object = wrapper;
    invocation.contextInstanceID = clip.GetInstanceID();
    invocation.arguments.AddArray(array);
    invocation.InvokeChecked();
    // After a script exception the array's contents are not used. Every false return leaves the
    // caller's data untouched.
    if (invocation.exception != nullptr)
        return false;
    // The destination must have room for count floats; a count of 1024 copies 4096 bytes.
    std::memcpy(data, scripting_array_element_ptr(array, 0, sizeof(float)), count * sizeof(float));
    return true;
}

void BoundScriptingHost::AudioConfigurationChanged(bool deviceWasChanged)
{
    // The method is found by assembly, namespace, class and name, and is invoked without an
    // object.
    ScriptingInvocation invocation = ScriptingInvocation::CreateForNamedMethod(
        "KavriEngine.dll", "KavriEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged");
    if (!invocation.method.IsValid()) // the scripting runtime is not up (or has no such class)
        return;
    invocation.arguments.AddBoolean(deviceWasChanged);
    invocation.InvokeChecked();
}

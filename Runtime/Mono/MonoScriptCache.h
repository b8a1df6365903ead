#pragma once
// What the engine knows about one managed script class: whether it can be a script at all (its
// kind), and for every message the engine may send which method answers it. The method table
// is built once, when the cache is made, so every later dispatch is an index into it. Script
// assets and script components each hold one counted reference; the scripting manager's
// registry shares one cache among all users of a class (and holds a reference of its own).
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/Serialization/SerializationCommandCache.h"

class Object;

// Script kinds: 0, 1 and 2 can have managed instances; the negative ones cannot.
enum ScriptKind
{
    kScriptKindMonoBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindScriptableObjectLike = 2,
    kScriptKindNotInitialized = -1,
    kScriptKindWrongBaseClass = -2,
    kScriptKindClassNotFound = -3,
    kScriptKindAbstract = -4,
    kScriptKindInterface = -5,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7
};

inline bool IsValidScriptKind(int kind)
{
    return kind >= kScriptKindMonoBehaviour && kind <= kScriptKindScriptableObjectLike;
}

// The fixed method slots; slot kFixedMethodSlotCount + i belongs to message identifier i.
enum ScriptMethodSlot
{
    kSlotUpdate = 0,
    kSlotLateUpdate,
    kSlotFixedUpdate,
    kSlotAwake,
    kSlotStart,
    kSlotMain,
    kSlotRenderObject,
    kSlotOnEnable,
    kSlotOnDisable,
    kSlotOnDisableInternal,
    kSlotCoroutineStart,
    kSlotCoroutineMain,
    kSlotRenderImage,
    kSlotDrawGizmos,
    kSlotGUI,
    kSlotValidate,
    kSlotSerializeNetworkView,
    kSlotNetworkInstantiate,
    kSlotOnDestroy,
    kSlotAudioFilterRead,
    kSlotDidApplyAnimationProperties,
    kSlotStateEnter,
    kSlotStateExit,
    kSlotStateUpdate,
    kSlotStateMove,
    kSlotStateIK,
    kSlotStateMachineEnter,
    kSlotStateMachineExit,
    kFixedMethodSlotCount
};

struct MonoScriptCache
{
    std::atomic<int> refCount{1};
    MonoClass* klass = nullptr;                 // null when the class was not found
    dynamic_array<ScriptingMethodMono> methods; // fixed slots, then one per message identifier
    int scriptType = kScriptKindNotInitialized;
    uint32_t keyHash = 0;
    bool isStateMachineBehaviour = false;
    bool sharedBetweenAnimators = false;
    SerializationCommandCacheSlot serializationCache; // built by script serialization on first use

    MonoScriptCache();

    // One more reference; also enters the cache in the scripting manager's registry.
    void Retain();
    // One reference less: when only the registry's own reference is left (the count's first),
    // the cache leaves the registry and is freed. Any thread.
    void Release();
};

// A reference to the registry's cache for the class when there is one, else to a new one (entered
// into the registry unless another thread entered one first). The caller owns the reference and
// gives it back with Release. contextObject only names the object in "Script error" messages.
// Any thread: the loading thread awakes script assets.
MonoScriptCache* GetOrCreateScriptCache(MonoClass* klass, const Object* contextObject);
// MurmurHash2A (seed 0xD00DD00D) of a key text ("assembly:namespace:class" or "ClassNotFound").
uint32_t GetScriptCacheKeyHash(const KavriStr& keyText);
// The text users are given for an unusable script kind ("Unknown" for an empty name); empty for
// the valid kinds.
KavriStr GetScriptErrorMessage(int kind, const KavriStr& fullClassName);

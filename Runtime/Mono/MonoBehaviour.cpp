// Script components: data, the managed instance and missing scripts.
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/TransferScriptInstance.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"

namespace
{
const char* const kMissingScript = "The referenced script on this Behaviour is missing!";
// Depth of managed constructors running on this thread, raised and restored by
// RebuildMonoInstance. It is per thread because instances are also made on the loading thread.
thread_local int t_MonoBehaviourInConstructor = 0;

// The script asset of the ID when it is in memory; never loads it.
MonoScript* ScriptInMemory(int instanceID)
{
    // An instance ID can belong to an object of any class, so the class is checked before the
    // cast.
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(object) : nullptr;
}

MonoScript* AsScript(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(MonoScript)) ? static_cast<MonoScript*>(object) : nullptr;
}

MonoScript* LoadScript(const PPtr<MonoScript>& script) { return AsScript(PPtrToObject(script.GetInstanceID())); }

// The missing-script warning, followed by what tells the component apart: its game object and,
// when the script asset is there, the class it names (which no loaded assembly has).
KavriStr MissingScriptMessage(const MonoBehaviour& behaviour, const MonoScript* script)
{
    KavriStr details;
    const Kavri::GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->GetName() != nullptr && gameObject->GetName()[0] != '\0')
        details = Format("game object '%s'", gameObject->GetName());
    if (script != nullptr && !script->GetScriptClassName().empty())
    {
        if (!details.empty())
            details += ", ";
        details += Format("script class '%s'", script->GetScriptFullClassName().c_str());
    }
    if (details.empty())
        return kMissingScript;
    // With both details the text ends like "... is missing! (game object 'Door', script class
    // 'Game.Door')"; with one of them there is no comma, and with none the plain warning is
    // returned above.
    return Format("%s (%s)", kMissingScript, details.c_str());
}

// While a file is read, a script asset is taken from memory or from the objects of the load in
// progress (on the loading thread through the thread-safe lookup): loading it from there would
// nest one read inside another. An asset read earlier in the same batch is not awoken yet, so its
// class is resolved here.
MonoScript* ResolveScriptWhileReading(const PPtr<MonoScript>& script, bool threaded)
{
    MonoScript* asset = AsScript(ResolveInstanceID(script.GetInstanceID(), threaded));
    // An asset without a cache has not looked up its class yet; without this step GetClass would
    // give null and the behaviour would be built as one with a missing script.
    if (asset != nullptr && asset->GetScriptCache() == nullptr)
        asset->RebuildFromClass();
    return asset;
}

// The runtime script asset of a class, with the reasons it cannot be used.
MonoScript* FindScriptAssetForClass(MonoClass* klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
    // No asset for the class is not logged as an error: SetClass then builds the instance from the
    // class alone. The two checks below do log, and also return null.
    if (script == nullptr)
        return nullptr;
    const char* name = scripting_class_get_name(klass);
    if (!IsValidScriptKind(script->GetScriptType()))
    {
        ErrorString(Format(
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name));
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(
            Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name));
        return nullptr;
    }
    return script;
}
// Whether managed code may run on this thread: a thread the runtime does not know (the loading
// thread) is attached once and stays attached; when the attach table is full it is refused
// (ScopedScriptingThreadAttach logs that once) and the caller makes no managed call.
bool IsThreadReadyForScripting()
{
    // Tested first, so that no domain or attach call is made before the runtime has started.
    if (!IsScriptingRuntimeStarted())
        return false;
    if (scripting_domain_get() != nullptr)
        return true;
    // Initialized once per thread, so the outcome is remembered either way: a thread that was
    // refused stays refused and does not try again.
    thread_local const bool attached = AttachCurrentThreadToScripting(nullptr) != 0;
    if (!attached)
        ScopedScriptingThreadAttach report(nullptr);
    return attached;
}
} // namespace

int GetMonoBehaviourInConstructor() { return t_MonoBehaviourInConstructor; }

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ScriptCache(nullptr), m_Methods(nullptr), m_ActiveCoroutines(nullptr), m_UpdateNode(this),
      m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this), m_RenderObjectNode(this), m_DidAwake(false),
      m_DidStart(false), m_UseGUILayout(true), m_DidWillDestroy(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // Coroutines point back to this component through owner, so they are made to forget it before
    // the rest is torn down.
    DetachCoroutines();
    RemoveBehaviourCallbacks();
    ReleaseScriptCache();
}

void MonoBehaviour::MainThreadCleanup()
{
    RemoveBehaviourCallbacks();
    ReleaseScriptCache();
    Super::MainThreadCleanup();
}

void MonoBehaviour::ReleaseScriptCache()
{
    // m_Methods points into the cache's own slot array, so it is cleared before the reference that
    // keeps the cache is given up. GetMethodInSlot then returns an empty method.
    m_Methods = nullptr;
    if (m_ScriptCache == nullptr)
        return;
    m_ScriptCache->Release();
    // Cleared so that a second call, such as the destructor's after MainThreadCleanup, does not
    // release the same reference twice.
    m_ScriptCache = nullptr;
}

const char* MonoBehaviour::GetName() const
{
    // A component goes by its game object's name; m_Name serves only an instance without a game
    // object. SetName follows the same split, so the two stay in step.
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (Kavri::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

void MonoBehaviour::SmartReset()
{
    Super::SmartReset();
    MonoObject* instance = GetInstance();
    // The script's "Reset" is run only outside play mode, and only when there is an instance to
    // run it on.
    if (Kavri::IsWorldPlaying || instance == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(scripting_method_find_by_name(
        GetClass(), "Reset", 0, kScriptingMethodInstanceOnly | kScriptingMethodWithoutArguments));
    if (!invocation.method.IsValid())
        return;
    invocation.object = instance;
    invocation.contextInstanceID = GetInstanceID();
    invocation.Invoke();
}

MonoClass* MonoBehaviour::GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }

int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptKindNotInitialized;
}

KavriStr MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = ScriptInMemory(m_Script.GetInstanceID()))
        return script->GetScriptClassName();
    MonoClass* klass = GetClass();
    return klass != nullptr ? KavriStr(scripting_class_get_name(klass)) : KavriStr();
}

KavriStr MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = ScriptInMemory(m_Script.GetInstanceID()))
        return script->GetScriptFullClassName();
    MonoClass* klass = GetClass();
    if (klass == nullptr)
        return KavriStr();
    // Gives "Game.Player" for class Player in namespace Game, and plain "Player" for a class
    // without a namespace.
    const KavriStr nameSpace = scripting_class_get_namespace(klass);
    return nameSpace.empty() ? KavriStr(scripting_class_get_name(klass))
                             : nameSpace + "." + scripting_class_get_name(klass);
}

MonoObject* MonoBehaviour::GetInstance() const { return reinterpret_cast<MonoObject*>(GetCachedScriptingObject()); }

bool MonoBehaviour::IsInstanceAlive() const { return GetCachedPtrFromScriptingWrapper(GetInstance()) != nullptr; }

bool MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* existingInstance)
{
    // With the same script and a cache present, SetScriptAsset returns before it uses the asset,
    // so null is passed and the asset is not resolved.
    if (script.GetInstanceID() == m_Script.GetInstanceID() && m_ScriptCache != nullptr)
        return SetScriptAsset(script, nullptr, existingInstance);
    return SetScriptAsset(script, LoadScript(script), existingInstance);
}

bool MonoBehaviour::SetScriptAsset(const PPtr<MonoScript>& script, MonoScript* asset, MonoObject* existingInstance)
{
    // Setting the same script again keeps the present instance. Loading depends on this: an
    // instance made early by GetInstanceForReferenceWhileLoading is the one the fields are read
    // into later, so references already handed out stay valid.
    if (script.GetInstanceID() == m_Script.GetInstanceID() && m_ScriptCache != nullptr)
    {
        if (GetClass() != nullptr)
            return true;
        if (Kavri::IsWorldPlaying)
            WarningStringObject(MissingScriptMessage(*this, ScriptInMemory(m_Script.GetInstanceID())), GetInstanceID());
        return false;
    }
    m_Script = script;
    MonoClass* klass = asset != nullptr ? asset->GetClass() : nullptr;
    // Which manager lists the component joins depends on the script's methods. It leaves them
    // under the old methods and joins again under the new ones; otherwise list membership could
    // disagree with the slots.
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(klass, existingInstance, asset);
    if (wasAdded)
        AddToManager();
    // Reports whether the cache has a valid kind. It does not tell whether a managed object could
    // be created.
    return m_ScriptCache != nullptr && IsValidScriptKind(m_ScriptCache->scriptType);
}

void MonoBehaviour::SetClass(MonoClass* klass, MonoObject* existingInstance)
{
    // A null class changes nothing: the script, cache and instance stay as they are, and at most a
    // warning is logged in play mode.
    if (klass == nullptr)
    {
        if ((m_ScriptCache == nullptr || GetClass() == nullptr) && Kavri::IsWorldPlaying)
            WarningStringObject(MissingScriptMessage(*this, ScriptInMemory(m_Script.GetInstanceID())), GetInstanceID());
        return;
    }
    // Going through the asset also records it in m_Script. Without one, only the cache and
    // instance change below, and m_Script keeps its value.
    if (MonoScript* script = FindScriptAssetForClass(klass))
    {
        SetScript(PPtr<MonoScript>(script), existingInstance);
        return;
    }
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(klass, existingInstance, LoadScript(m_Script));
    if (wasAdded)
        AddToManager();
}

void MonoBehaviour::RebuildScriptCache(const PPtr<MonoScript>& script, MonoScript* asset)
{
    // Stored before the checks, so that after an early return GetInstanceForReferenceWhileLoading
    // or the behaviour's own reading can still build from it.
    m_Script = script;
    // A script asset that is only produced, not read, has no class name yet: its behaviours wait
    // for their own reading, or for a reference that reaches them once it is read.
    if (asset == nullptr || asset->GetScriptClassName().empty() || !IsThreadReadyForScripting())
        return;
    if (asset->GetScriptCache() == nullptr)
        asset->RebuildFromClass();
    if (asset->GetClass() != nullptr)
        RebuildMonoInstance(asset->GetClass(), nullptr, asset);
}

MonoObject* MonoBehaviour::GetInstanceForReferenceWhileLoading()
{
    if (MonoObject* instance = GetInstance())
        return instance;
    // A cache without an instance is a behaviour read already (its script is missing).
    if (m_ScriptCache != nullptr || m_Script.GetInstanceID() == 0)
        return nullptr;
    // Uses the thread-safe lookup, since this may run on the loading thread. If the script is not
    // usable yet, no cache is made and a later reference can try again.
    RebuildScriptCache(m_Script, AsScript(ResolveInstanceID(m_Script.GetInstanceID(), true)));
    return GetInstance();
}

void MonoBehaviour::DropInstance()
{
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
}

bool MonoBehaviour::RebuildMonoInstance(MonoClass* klass, MonoObject* existingInstance, MonoScript* script)
{
    // The old instance and cache go first, so from here on a failure leaves no instance of the
    // previous class behind.
    DropInstance();
    ReleaseScriptCache();
    // The script's class takes precedence over klass, which counts only without a script. A cache
    // comes back even for a missing class, and its kind says why it cannot be used.
    m_ScriptCache = GetOrCreateScriptCache(script != nullptr ? script->GetClass() : klass, this);
    const int kind = m_ScriptCache->scriptType;
    // On an invalid kind the cache is kept but m_Methods stays null. Slot lookups then give empty
    // methods, and the kept cache tells the loading code that this behaviour has been dealt with.
    if (!IsValidScriptKind(kind))
    {
        if (Kavri::IsWorldPlaying)
        {
            const KavriStr name = script != nullptr ? script->GetScriptFullClassName() : GetScriptFullClassName();
            WarningStringObject(kind == kScriptKindMissing ? MissingScriptMessage(*this, script)
                                                           : GetScriptErrorMessage(kind, name),
                                GetInstanceID());
        }
        return false;
    }
    m_Methods = m_ScriptCache->methods.data();
    // An instance handed in by the caller is only connected; its constructor is not run from here.
    if (existingInstance != nullptr)
    {
        ConnectScriptingWrapperToObject(existingInstance, this);
        return true;
    }
    MonoObject* instance = scripting_object_new(m_ScriptCache->klass);
    if (instance == nullptr)
    {
        if (Kavri::IsWorldPlaying)
            WarningStringObject(
                Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()),
                GetInstanceID());
        return false;
    }
    // Connected before the constructor runs, so that script code in it which reaches for the
    // native object finds it.
    ConnectScriptingWrapperToObject(instance, this);
    // Saved and restored rather than reset to 0, because a constructor can cause another instance
    // to be built: the depth goes 0, 1, 2, then back to 1 and 0, and the outer constructor still
    // counts as running.
    const int previous = t_MonoBehaviourInConstructor;
    t_MonoBehaviourInConstructor = previous + 1;
    // Restricted to the class itself, so that a base class's constructor is not picked and run in
    // place of the class's own.
    ScriptingInvocationNoArgs constructor(scripting_method_find_by_name(
        m_ScriptCache->klass, ".ctor", 0,
        kScriptingMethodInstanceOnly | kScriptingMethodWithoutArguments | kScriptingMethodDeclaredOnly));
    if (constructor.method.IsValid())
    {
        constructor.object = instance;
        constructor.contextInstanceID = GetInstanceID();
        constructor.Invoke();
    }
    t_MonoBehaviourInConstructor = previous;
    return true;
}

void MonoBehaviour::ReleaseMonoInstance()
{
    DropInstance();
    ReleaseScriptCache();
}

void MonoBehaviour::InitializeCloneFrom(MonoBehaviour& source)
{
    // With a loadable script asset the clone also takes over the script reference; otherwise it is
    // built from the source's class, which may be null and then leaves the clone without an
    // instance.
    if (LoadScript(source.m_Script) != nullptr)
        SetScript(source.m_Script);
    else
        SetClass(source.GetClass());
}

int MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = LoadScript(m_Script);
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

template<class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // Remapping visits references only, so m_Name is not passed. The instance is rebuilt only when
    // the script's ID really changed; otherwise it stays and its own references are remapped
    // further down.
    if (transfer.IsRemapPPtrTransfer())
    {
        const int before = m_Script.GetInstanceID();
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        if (script.GetInstanceID() != before)
            SetScript(script);
    }
    else
    {
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name", kMetaInnerField);
        // The script reference comes before the script's fields in the data, and the instance has
        // to exist before they can be read into it, so it is built here, in the middle of the
        // transfer.
        if (transfer.IsReading())
        {
            // Reading may run on the loading thread: it needs the runtime to make the instance.
            if (!IsThreadReadyForScripting())
            {
                // The reference is kept although no instance can be made, so the script can still
                // be found from it later. The script's own fields are not read in this case.
                m_Script = script;
                return;
            }
            SetScriptAsset(script, ResolveScriptWhileReading(script, transfer.IsFlagSet(kThreadedLoadMode)), nullptr);
        }
    }
    // Fetched only now, because the steps above may have replaced the instance. Without one, for
    // example with a missing script, the script's fields are not transferred.
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // The reader keeps the root type name's pointer while the fields are read: the name must
    // outlive the transfer of the instance.
    const KavriStr className = GetScriptClassName();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        transfer.OverrideRootTypeName(className.c_str());
    TransferScriptInstance(transfer, instance, GetClass(),
                           m_ScriptCache != nullptr ? &m_ScriptCache->serializationCache : nullptr);
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(MonoBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

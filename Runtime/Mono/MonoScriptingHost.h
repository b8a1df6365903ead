#pragma once
// The scripting host on the managed runtime: the object model's door to scripting
// (ScriptingHost) answered by this library. StartScriptingRuntime installs a host once the root
// domain exists and ShutdownScriptingRuntime removes it, so the answers reach the runtime only
// while it runs.
//
// The answers that need libraries above this one (the managed Collision of physics, the PCM
// reader of script-made audio clips, the audio configuration event) come from the bindings,
// which derive their host from this one, add the registration of their internal calls and hand
// it over before the runtime starts (SetRuntimeScriptingHost). Without them this library's own
// host is installed and those answers stay the base class's.
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

class MonoScriptingHost : public ScriptingHost
{
public:
    constexpr MonoScriptingHost() = default;

    // Registers the managed API's internal calls with the runtime, once the root domain exists
    // and before the first assembly loads. This library's own host has none to register.
    virtual void RegisterInternalCalls();

    ScriptingGCHandle NewStrongHandle(ScriptingObjectPtr wrapper) override;
    void FreeHandle(ScriptingGCHandle handle) override;
    void SetWrapperInstanceID(ScriptingObjectPtr wrapper, int instanceID) override;
    void SetWrapperCachedPtr(ScriptingObjectPtr wrapper, void* cachedPtr) override;
    // The object's cached wrapper, else a new one (loading the object when needed). While
    // objects load, a script component the reference reaches may be produced but not read yet:
    // it makes its managed instance now, and its own reading fills that instance.
    ScriptingObjectPtr WrapperForInstanceID(int32_t instanceID, TransferInstructionFlags flags) override;

    MonoScript* FindScriptForClass(ScriptingClassPtr scriptClass) override;
    MonoScript* FindScriptByClassName(const char* className) override;
    ScriptingClassPtr GetScriptClass(MonoScript* script) override;
    int GetScriptValidity(MonoScript* script) override;
    bool IsEditorScript(MonoScript* script) override;
    void GetRequiredTypes(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& types) override;
    bool IsSubclassOrSame(ScriptingClassPtr klass, ScriptingClassPtr baseClass) override;
    const char* GetClassName(ScriptingClassPtr klass) override;
    const char* GetClassNamespace(ScriptingClassPtr klass) override;
    const char* GetFullClassName(ScriptingClassPtr klass) override;
    ScriptingClassPtr GetComponentManagedClass(Kavri::Component* component) override;
    bool HasManagedObject(Kavri::Component* component) override;
    void SetScript(Kavri::Component* component, MonoScript* script, ScriptingClassPtr scriptClass) override;

    void InitializeCloneFrom(Object& clone, Object& source) override;
    bool IsDestructionStarted(Object& scriptComponent) override;

    int GetExecutionOrder(Object& behaviour) override;
    void SetupProducedBehaviour(Object& behaviour, int scriptInstanceID, Object* script) override;
    void* GetCurrentDomain() override;
    void AttachLoadingThread(void* domain) override;
    void DetachLoadingThread() override;

    // The runtime walks the managed heap and reports the engine objects it reaches (managed
    // objects of the engine's Object class) in batches; the collection gets the instance IDs
    // their wrappers carry, so an asset a script still references, serialized or not, stays
    // loaded.
    void* BeginLivenessWalk(int objectCount, void (*reached)(const int32_t* instanceIDs, int count, void* userData),
                            void* userData) override;
    void LivenessFromStatics(void* walk) override;
    void LivenessFromBehaviour(Object& behaviour, void* walk) override;
    void EndLivenessWalk(void* walk) override;
    int GetBehaviourScript(Object& behaviour) override;
    void RunTeardownCallbacks(Object& behaviour) override;

    // The runtime refuses to make a string of bytes that are not UTF-8.
    bool CanMakeManagedString(const char* text, size_t length) override;

    // Legacy animation's script fields (defined in ScriptAnimationBinding.cpp).
    Object* FindScriptComponent(Kavri::GameObject& gameObject, int32_t script) override;
    bool FindScriptField(Object& script, const char* attribute, uint32_t& offset, int32_t& kind) override;
    void* GetManagedObject(Object& script) override;
    size_t GetManagedObjectSize(Object& script) override;
    bool FindScriptReferenceField(Object& script, const char* name, uint32_t& offset, int32_t& classID) override;
    bool StoreScriptObjectReference(void* slot, Object* object) override;
    int32_t LoadScriptObjectReference(const void* slot) override;

    // Through the managed font, when the font has one.
    void FontTextureRebuilt(Object& font) override;
    void SendWillRenderCanvases() override;

protected:
    ~MonoScriptingHost() = default;
    MonoScriptingHost(const MonoScriptingHost&) = default;
    MonoScriptingHost& operator=(const MonoScriptingHost&) = default;
};

// The host StartScriptingRuntime installs (null: this library's own). Before the runtime
// starts; the object must outlive the runtime.
void SetRuntimeScriptingHost(MonoScriptingHost* host);
// The host the runtime installs when it starts.
MonoScriptingHost& GetRuntimeScriptingHost();

#pragma once
// The one door through which the engine reaches the scripting host, which sits above every
// library that needs it: the managed wrappers of engine objects, script components (adding,
// cloning, destroying, loading and unloading them), the loading thread's place in the scripting
// domain, text the runtime can hold, the script fields animation writes (floats, booleans and
// object references), and the managed
// calls of physics, audio and fonts.
//
// The scripting host derives from ScriptingHost and installs its object when the scripting
// runtime starts; it removes it when the runtime shuts down. Until then, and in programs without
// a scripting host (tools, most tests), GetScriptingHost answers with the base class itself,
// whose answers are those of an absent host: no managed objects, no script classes, no managed
// calls; each function notes its own. Tests may install a subclass of their own.
//
// Physics' collision records (3D and 2D), the audio clip and the font belong to libraries above this one:
// they are named here only, and the host that answers for them knows them.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/Scripting/ScriptingTypes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

class Object;
class MonoScript;
class AudioClip;
struct Collision;
struct ContactRecord2D;
namespace Kavri
{
class Component;
class GameObject;
} // namespace Kavri

class ScriptingHost
{
public:
    constexpr ScriptingHost() = default;

    // --- Managed wrappers of engine objects (any thread that makes or destroys objects) ---

    // A strong GC handle that keeps the wrapper alive; without a host 0 (no handle).
    virtual ScriptingGCHandle NewStrongHandle(ScriptingObjectPtr wrapper);
    // Frees a handle NewStrongHandle gave; without a host nothing.
    virtual void FreeHandle(ScriptingGCHandle handle);
    // Writes the instance ID, or the native object's pointer (null: detached), into a wrapper;
    // without a host nothing.
    virtual void SetWrapperInstanceID(ScriptingObjectPtr wrapper, int instanceID);
    virtual void SetWrapperCachedPtr(ScriptingObjectPtr wrapper, void* cachedPtr);
    // The wrapper a reference field of managed data holds for an instance ID: null when there is
    // no object. With any instruction flag set the transfer runs on the loading thread and the
    // object is found the thread-safe way. Without a host null.
    virtual ScriptingObjectPtr WrapperForInstanceID(int32_t instanceID, TransferInstructionFlags flags);

    // --- Script components (class 114) being added and planned (main thread) ---

    // The script asset of a managed class, or of the class with this name; without a host null.
    virtual MonoScript* FindScriptForClass(ScriptingClassPtr scriptClass);
    virtual MonoScript* FindScriptByClassName(const char* className);
    // The managed class of a script asset; without a host null.
    virtual ScriptingClassPtr GetScriptClass(MonoScript* script);
    // The script's validity code: 0 addable, -1 compiling, -3 name mismatch, -4 abstract,
    // -5 interface, -6 generic, other: not a MonoBehaviour. Without a host 0.
    virtual int GetScriptValidity(MonoScript* script);
    // Whether the script lies in an editor folder; without a host false.
    virtual bool IsEditorScript(MonoScript* script);
    // Appends the managed types the class requires (null entries are skipped by the caller);
    // without a host none.
    virtual void GetRequiredTypes(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& types);
    // Whether klass is baseClass or derives from it; without a host false.
    virtual bool IsSubclassOrSame(ScriptingClassPtr klass, ScriptingClassPtr baseClass);
    // A class's name, namespace and full name ("Namespace.Name", valid until the thread's next
    // call); without a host null.
    virtual const char* GetClassName(ScriptingClassPtr klass);
    virtual const char* GetClassNamespace(ScriptingClassPtr klass);
    virtual const char* GetFullClassName(ScriptingClassPtr klass);
    // The managed class of a component: a script component's script class, else the managed
    // class of its engine class. Without a host null.
    virtual ScriptingClassPtr GetComponentManagedClass(Kavri::Component* component);
    // Whether a script component has a managed object; without a host true.
    virtual bool HasManagedObject(Kavri::Component* component);
    // Gives a new script component its script (or class); the component may destroy itself.
    // Without a host nothing.
    virtual void SetScript(Kavri::Component* component, MonoScript* script, ScriptingClassPtr scriptClass);

    // --- Script components being cloned and destroyed (main thread) ---

    // Gives a script component produced for a clone the source's script, before its state is
    // copied, so that the script's fields can be read into it; without a host nothing.
    virtual void InitializeCloneFrom(Object& clone, Object& source);
    // Whether the script component's own destruction has already begun; without a host false.
    virtual bool IsDestructionStarted(Object& scriptComponent);

    // --- Loading (the loading thread, except the execution order) ---

    // The execution order of the behaviour's script; without a host 0.
    virtual int GetExecutionOrder(Object& behaviour);
    // Hands a freshly produced behaviour its script reference (an instance ID) and the script
    // object (found in memory or among the objects being loaded; may be null), so that its
    // managed fields can be read next. Without a host nothing: it is read without a script.
    virtual void SetupProducedBehaviour(Object& behaviour, int scriptInstanceID, Object* script);
    // The scripting domain the loading thread joins, taken on the main thread when the thread
    // starts; without a host (or before the runtime is up) null, and the thread joins nothing.
    virtual void* GetCurrentDomain();
    // The loading thread joins the domain at its start and leaves it at its end; without a host
    // nothing.
    virtual void AttachLoadingThread(void* domain);
    virtual void DetachLoadingThread();

    // --- Unloading unused assets (main thread) ---

    // The managed heap's part of the collection: begin (object count, a callback receiving the
    // instance IDs of reached engine objects, its user data) gives a handle, or null when the
    // managed heap does not take part (also without a host); then the walk from the statics, from
    // one behaviour's managed roots, and the end.
    virtual void* BeginLivenessWalk(int objectCount,
                                    void (*reached)(const int32_t* instanceIDs, int count, void* userData),
                                    void* userData);
    virtual void LivenessFromStatics(void* walk);
    virtual void LivenessFromBehaviour(Object& behaviour, void* walk);
    virtual void EndLivenessWalk(void* walk);
    // The behaviour's script instance ID; without a host 0.
    virtual int GetBehaviourScript(Object& behaviour);
    // Runs a behaviour's script teardown callbacks before it is destroyed; without a host
    // nothing.
    virtual void RunTeardownCallbacks(Object& behaviour);

    // --- Text assets (main thread) ---

    // Whether the runtime can make a string of the text; without a host true (kept as it is).
    virtual bool CanMakeManagedString(const char* text, size_t length);

    // --- Script fields of animation (main thread) ---

    // The game object's first script component whose class is the script's (a MonoScript's
    // instance ID) or derives from it; without a host null.
    virtual Object* FindScriptComponent(Kavri::GameObject& gameObject, int32_t script);
    // The byte offset from the start of the script's managed object of the float (kind 5) or
    // boolean (kind 6) serialized field that the dotted path names; without a host false.
    virtual bool FindScriptField(Object& script, const char* attribute, uint32_t& offset, int32_t& kind);
    // The script's managed object as it is now (it may move); without a host null.
    virtual void* GetManagedObject(Object& script);
    // The byte size of that object (its class's instance size); without a host 0.
    virtual size_t GetManagedObjectSize(Object& script);
    // The byte offset from the start of the script's managed object of the serialized top-level
    // field named name when it holds a reference to an engine object, with the engine class ID of
    // the field's class (-1 when the class has none); without a host false.
    virtual bool FindScriptReferenceField(Object& script, const char* name, uint32_t& offset, int32_t& classID);
    // Stores the managed wrapper of object (null: none) into the reference field at slot of a
    // managed object; true when the stored reference changed. Without a host false, and nothing
    // is stored.
    virtual bool StoreScriptObjectReference(void* slot, Object* object);
    // The instance ID of the engine object the reference field at slot holds (0 for none);
    // without a host 0.
    virtual int32_t LoadScriptObjectReference(const void* slot);

    // --- Managed calls of physics, audio and fonts ---

    // The managed "Collision" of a collision record, for the record's current receiver (main
    // thread); without a host null, and scripts receive null.
    virtual void* ConvertCollision(const Collision& record);
    // The managed "Collision2D" of a 2D contact record, as its current receiver sees it (the
    // record's accessors give that side), with its "ContactPoint2D" array (main thread); without
    // a host null, and scripts receive null.
    virtual void* ConvertCollision2D(const ContactRecord2D& record);
    // A script-made clip's managed reader asked for count floats into data (on an audio kit
    // thread); false when the reader threw (logged) and the data stays as it is. Without a host
    // false.
    virtual bool ReadAudioClipPCM(AudioClip& clip, float* data, uint32_t count);
    // A script-made stream's managed set-position callback told where reading goes on (on an
    // audio kit thread); without a host nothing.
    virtual void SetAudioClipPCMPosition(AudioClip& clip, uint32_t position);
    // The managed "AudioSettings.InvokeOnAudioConfigurationChanged" (main thread); without a
    // host nothing.
    virtual void AudioConfigurationChanged(bool deviceWasChanged);
    // The managed "Font.textureRebuilt" event of the font (an object of class Font; main
    // thread); without a host nothing.
    virtual void FontTextureRebuilt(Object& font);
    // The managed static "KavriEngine.Canvas.SendWillRenderCanvases", looked up anew on every
    // call (main thread); without a host, or without that method, nothing.
    virtual void SendWillRenderCanvases();

protected:
    // Never deleted through this type: an installed object outlives its installation.
    ~ScriptingHost() = default;
    ScriptingHost(const ScriptingHost&) = default;
    ScriptingHost& operator=(const ScriptingHost&) = default;
};

// The installed host, or the base class's answers when none is installed. Any thread.
ScriptingHost& GetScriptingHost();
// Installs the host (null: back to the base class's answers). While no other thread asks (the
// scripting runtime's start and shutdown, tests); the object must outlive its installation.
void InstallScriptingHost(ScriptingHost* host);

/*
 * Loads the game's managed assemblies and publishes the vtables from which native code creates
 * managed objects. A reload has two halves: the first lets go of managed instances and loads the
 * engine assembly, the second loads the script assemblies and rebuilds the class tables. Names,
 * images and load-mask bits share one index, so the order of m_AssemblyNames must not change while
 * images are loaded. The published vtable pointer aims into the vector of the manager that rebuilt
 * last and has to be withdrawn before that vector is cleared or destroyed.
 */
#include "Runtime/Mono/MonoManager.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/MonoAssemblyLoading.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingPluginResolver.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"

using namespace MonoApi;

namespace
{
const char* const kEngineAssemblyName = "KavriEngine.dll";
// Class IDs stay below 2048 (11 bits of the object's packed word).
const int kClassIDLimit = 2048;
// The first vtable of the class-ID table, for object creation without the manager.
MonoVTable* const* s_ClassIDToVTable = nullptr;
// Set and cleared together with the pointer above; it is the upper bound for class IDs in
// NewScriptingObjectForClassID.
size_t s_ClassIDToVTableCount = 0;

// Every loaded object, in one walk of the instance-ID table (its buckets are many, so the
// reload walks it once at each end rather than once per question).
dynamic_array<int> AllLoadedObjects()
{
    dynamic_array<int> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(ClassID(Object), &objects);
    return objects;
}

// Script components lose their managed instances, then every object its cached wrapper: the
// objects must not hold managed objects of the assemblies being replaced.
void ReleaseManagedObjects(const dynamic_array<int>& objects)
{
    // Both passes resolve the ID again and accept a null result, so an object that has gone since
    // the list was taken is skipped.
    for (int instanceID : objects)
    {
        if (MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(Object::IDToPointer(instanceID)))
            behaviour->ReleaseMonoInstance();
    }
    for (int instanceID : objects)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->GetCachedScriptingObject() != nullptr)
            object->SetCachedScriptingObject(nullptr);
    }
}

bool AnyOfClass(const dynamic_array<int>& objects, int classID)
{
    for (int instanceID : objects)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->IsDerivedFrom(classID))
            return true;
    }
    return false;
}

// The runtime keeps every handler it is given, so they are installed once per process: a
// handler per manager would answer each failed library load once per manager ever made.
void InstallNativeLibraryCallbacks()
{
    static bool s_Installed = false;
    // The runtime is not loaded when the class is only registered or described.
    if (s_Installed || mono_set_find_plugin_callback == nullptr || mono_dl_fallback_register == nullptr)
        return;
    // Set only once both runtime pointers are bound. A manager constructed before the runtime is
    // loaded leaves it false, and a later one can still install the handlers.
    s_Installed = true;
    mono_set_find_plugin_callback(&FindNativePluginForScripts);
    mono_dl_fallback_register(&LoadNativeLibraryFallback, &GetNativeSymbolFallback, &CloseNativeLibraryFallback,
                              nullptr);
}

} // namespace

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
    InstallNativeLibraryCallbacks();
    CleanupClassIDMaps();
}

// The context slot is still empty when the reload starts here, so FindClassByName, which goes
// through that slot, would find nothing. Code on the reload path uses this manager's own look-ups
// instead.
void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only the manager the context is about to take loads the assemblies. Another one read from
    // data while one is in place (a scene file that carries one) must not reload them under the
    // running one, nor finish the loads in progress from inside their own integration.
    if (IsScriptingRuntimeStarted() && GetMonoManagerPtr() == nullptr)
        ReloadAssembly();
}

void MonoManager::MainThreadCleanup()
{
    // The published pointer refers to storage owned by this object. Left in place, it would dangle
    // after destruction and NewScriptingObjectForClassID would read freed memory.
    WithdrawClassIDToVTable();
    Super::MainThreadCleanup();
}

// The mask has just two bits, so LoadAssemblies stops before index 2 and leaves the script slots
// as they are.
dynamic_bitset MonoManager::GetSystemAssemblyMask(bool loadEngine)
{
    dynamic_bitset mask(2, false);
    mask.set(kEngineAssembly, loadEngine);
    return mask;
}

// A script assembly without a file gets a clear bit, so LoadAssemblies skips it instead of
// reporting a failure. With the names "KavriEngine.dll", "", "A.dll", "B.dll" and only A.dll on
// disk, the bits are 1, 0, 1, 0.
dynamic_bitset MonoManager::GetAvailableDllAssemblyMask() const
{
    dynamic_bitset mask(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i == kEngineAssembly)
            mask.set(i);
        else if (i >= kFirstScriptAssembly && IsContainedRelativeName(m_AssemblyNames[i]))
            mask.set(i, IsFileCreated(GetAssemblyPath(static_cast<int>(i))));
    }
    return mask;
}

KavriStr MonoManager::GetAssemblyPath(int index) const { return AppendPathName("Managed", m_AssemblyNames[index]); }

bool MonoManager::IsThisFileAnAssemblyThatCouldChange(const KavriStr& path) const
{
    // Both sides go through the same conversion, so a relative and an absolute spelling of one
    // file compare equal. The search starts at index 2, which leaves out the engine assembly.
    const KavriStr absolute = AbsoluteScriptingPath(PathToAbsolute(path));
    for (size_t i = kFirstScriptAssembly; i < m_AssemblyNames.size(); ++i)
    {
        if (AbsoluteScriptingPath(PathToAbsolute(GetAssemblyPath(static_cast<int>(i)))) == absolute)
            return true;
    }
    return false;
}

// An index past the end is ignored rather than growing the array, so clearing slots before the
// first load keeps it empty, which BeginReloadAssembly relies on. The index must not be negative.
void MonoManager::SetImage(int index, MonoImage* image)
{
    if (index < static_cast<int>(m_AssemblyImages.size()))
        m_AssemblyImages[index] = image;
}

void MonoManager::UnloadScriptAssemblies()
{
    for (size_t i = kFirstScriptAssembly; i < m_AssemblyImages.size(); ++i)
        m_AssemblyImages[i] = nullptr;
}

void MonoManager::UnloadSystemAssemblies()
{
    SetImage(kEngineAssembly, nullptr);
    SetImage(kReservedSystemAssembly, nullptr);
}

bool MonoManager::LoadAssemblies(const dynamic_bitset& mask)
{
    // An empty name list counts as success, because true means failure here.
    if (m_AssemblyNames.empty())
        return false;
    bool failed = false;
    bool loadedSystemAssembly = false;
    for (size_t i = 0; i < mask.size() && i < m_AssemblyNames.size(); ++i)
    {
        const int index = static_cast<int>(i);
        // A clear bit drops the image pointer only; nothing is unloaded from the runtime itself.
        if (!mask.test(i))
        {
            SetImage(index, nullptr);
            continue;
        }
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize(i + 1, nullptr);
        if (i < kFirstScriptAssembly)
        {
            // The second half of a reload passes a mask with bit 0 set again. Keeping the loaded
            // image avoids loading the engine twice and running its initializer twice.
            if (m_AssemblyImages[i] != nullptr)
                continue;
            loadedSystemAssembly = true;
        }
        m_AssemblyImages[i] = nullptr;
        const KavriStr path = GetAssemblyPath(index);
        MonoAssembly* assembly = IsContainedRelativeName(m_AssemblyNames[i]) ? LoadAssemblyFromPath(path) : nullptr;
        m_AssemblyImages[i] = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
        // One failed assembly does not end the loop: its slot stays null, the error is logged, and
        // the remaining assemblies are still loaded.
        if (m_AssemblyImages[i] == nullptr)
        {
            failed = true;
            ErrorStringObject(Format("Loading script assembly \"%s\" failed!", path.c_str()), GetInstanceID());
        }
    }
    // The flag records an attempt, not a success, so this can run after a failed engine load; the
    // null check inside handles that.
    if (loadedSystemAssembly)
        RunClassLibraryInitializer();
    return failed;
}

void MonoManager::RunClassLibraryInitializer()
{
    // Looked up as optional, since a failed engine load has already been logged by LoadAssemblies.
    MonoClass* initializer = GetBuiltinMonoClass("ClassLibraryInitializer", "KavriEngine", true);
    // Without the engine assembly there is nothing to run.
    if (initializer == nullptr)
        return;
    ScriptingInvocation invocation(scripting_method_find_any(initializer, "Init", 0));
    invocation.InvokeChecked();
}

MonoManager::AssemblyLoadFailure MonoManager::BeginReloadAssembly()
{
    printf_console("Begin MonoManager ReloadAssembly\n");
    // Pending loads finish and the preload manager stops before anything is torn down, so no load
    // integrates objects while their assemblies are being replaced.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->CompleteAllOperations();
    StopPreloadManagerIfRunning();
    // The image array grows on loading and never shrinks, so a non-empty one means assemblies were
    // loaded before. This is logged, but the reload still goes on.
    if (!m_AssemblyImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");
    // Whatever refers to the assemblies goes first: managed instances, then the cached common
    // classes, then the images they came from.
    ReleaseManagedObjects(AllLoadedObjects());
    ClearCommonScriptingClasses(m_CommonClasses);
    UnloadScriptAssemblies();
    UnloadSystemAssemblies();

    // These runtime-wide settings come before the first load, so that they already apply to the
    // engine assembly.
    mono_security_set_core_clr_platform_callback(&IsPlatformAssembly);
    mono_security_set_mode(0);
    mono_verifier_set_mode(0);
    mono_kavri_socket_security_enabled_set(0);

    const bool failed = LoadAssemblies(GetSystemAssemblyMask(true));
    // Collecting up to the oldest generation lets the runtime reclaim long-lived objects released
    // above, not just recent ones.
    mono_gc_collect(mono_gc_max_generation());
    if (!failed)
        return kAssemblyLoadSucceeded;
    // A failed engine load leaves neither system images nor class tables behind, so object
    // creation by class ID returns null.
    UnloadSystemAssemblies();
    CleanupClassIDMaps();
    return kEngineAssemblyLoadFailed;
}

MonoManager::AssemblyLoadFailure MonoManager::EndReloadAssembly(const dynamic_bitset& mask)
{
    const bool failed = LoadAssemblies(mask);
    // The tables are rebuilt even after a script assembly failed, so that classes from the
    // assemblies that did load remain usable.
    RebuildClassIDToScriptingClass();
    RebuildCommonMonoClasses();
    // A component or script that exists this early was set up before the script assemblies were
    // loaded. Finding one is logged but does not change the result.
    const dynamic_array<int> objects = AllLoadedObjects();
    if (AnyOfClass(objects, ClassID(MonoBehaviour)))
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (AnyOfClass(objects, ClassID(MonoScript)))
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");
    return failed ? kScriptAssemblyLoadFailed : kAssemblyLoadSucceeded;
}

MonoManager::AssemblyLoadFailure MonoManager::ReloadAssembly()
{
    const TimeTicks start = GetHighResolutionTicks();
    // Without the engine assembly the second half is skipped and no completion line is printed. A
    // failed script assembly still runs to the end and is reported through the result.
    if (BeginReloadAssembly() == kEngineAssemblyLoadFailed)
        return kEngineAssemblyLoadFailed;
    const AssemblyLoadFailure result = EndReloadAssembly(GetAvailableDllAssemblyMask());
    // Nanoseconds are scaled in double and narrowed afterwards: 1,250,000,000 becomes 1.25 and
    // prints as 1.250.
    const float seconds =
        static_cast<float>(static_cast<double>(TicksToNanoseconds(ElapsedHighResolutionTicks(start))) * 1e-9);
    printf_console("- Completed reload, in %6.3f seconds\n", seconds);
    return result;
}

void MonoManager::CleanupClassIDMaps()
{
    ClearClassTables();
    // Withdrawn before the vector is cleared, so the published pointer does not outlive its
    // entries.
    WithdrawClassIDToVTable();
    m_ClassIDToVTable.clear();
    ClearCommonScriptingClasses(m_CommonClasses);
}

void MonoManager::WithdrawClassIDToVTable()
{
    // Only the table this manager published: another manager's stays in use.
    if (s_ClassIDToVTable != m_ClassIDToVTable.data())
        return;
    s_ClassIDToVTable = nullptr;
    s_ClassIDToVTableCount = 0;
}

MonoClass* MonoManager::FindEngineObjectClass() const
{
    return GetMonoClassWithAssemblyName(KavriStr("Object"), KavriStr("KavriEngine"), KavriStr(kEngineAssemblyName));
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    // The base class fills the mapping first, because ClassIDToScriptingClass in the loop below
    // reads it.
    ScriptingManager::RebuildClassIDToScriptingClass();
    UpdateEngineObjectFieldOffsets(FindEngineObjectClass());
    // Assigning may move the storage, which is why the pointer and count are published again after
    // the loop. IDs without a managed class keep a null entry.
    m_ClassIDToVTable.assign(kClassIDLimit, nullptr);
    for (int classID = 0; classID < kClassIDLimit; ++classID)
    {
        // A vtable belongs to one domain, so these entries serve objects created in the domain
        // that is current now.
        if (MonoClass* klass = ClassIDToScriptingClass(classID))
            m_ClassIDToVTable[classID] = mono_class_vtable(mono_domain_get(), klass);
    }
    s_ClassIDToVTable = m_ClassIDToVTable.data();
    s_ClassIDToVTableCount = m_ClassIDToVTable.size();
}

MonoObject* MonoManager::NewScriptingObjectForClassID(int classID)
{
    // Covers calls before the first rebuild or after a withdrawal, as well as IDs out of range:
    // with 2048 entries, 2047 is the last one accepted.
    if (s_ClassIDToVTable == nullptr || classID < 0 || static_cast<size_t>(classID) >= s_ClassIDToVTableCount)
        return nullptr;
    MonoVTable* vtable = s_ClassIDToVTable[classID];
    return vtable != nullptr ? mono_object_new_alloc_specific(vtable) : nullptr;
}

void MonoManager::RebuildCommonMonoClasses()
{
    FillCommonScriptingClasses(*this, m_CommonClasses);
    // The folder can be passed on only if the managed method was found and this thread may run
    // managed code.
    if (!m_CommonClasses.setProjectFolder.IsValid() || !IsCurrentThreadAttachedToScripting())
        return;
    KavriStr folder = FileSystem::GetCurrentDirectory();
    // The folder is sent with a closing slash: "/game" becomes "/game/", while "/" and an empty
    // path stay unchanged.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    ScriptingInvocation invocation(m_CommonClasses.setProjectFolder);
    invocation.arguments.AddString(folder);
    invocation.Invoke();
}

template<class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_MonoScriptManager.GetScripts(), "m_Scripts");
    // Remapping deals with object references, and the assembly names hold none.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    if (!transfer.IsReading() || !transfer.IsVersionSmallerOrEqual(1))
        return;
    // Older data kept the engine's assemblies under other names and the game's extra assemblies
    // in a set of their own.
    if (m_AssemblyNames.size() >= 2)
    {
        // The first two slots are fixed by index, so old names there are overwritten in place and
        // the script assemblies keep their positions.
        m_AssemblyNames[kEngineAssembly] = kEngineAssemblyName;
        m_AssemblyNames[kReservedSystemAssembly] = KavriStr();
    }
    std::set<KavriStr> customDlls;
    transfer.Transfer(customDlls, "m_CustomDlls");
    for (const KavriStr& name : customDlls)
    {
        // Names already listed are skipped and new ones go at the end, which keeps existing
        // indices valid. "Game.dll" at index 2 plus the set "Extra.dll", "Game.dll" gives
        // "Extra.dll" at index 3.
        if (std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), name) == m_AssemblyNames.end())
            m_AssemblyNames.push_back(name);
    }
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

// Dereferences without a check, so call it only once the manager is in its slot; otherwise use
// GetMonoManagerPtr and test the result.
MonoManager& GetMonoManager() { return *GetMonoManagerPtr(); }

IMPLEMENT_REGISTER_CLASS(MonoManager)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

#pragma once
// The scripting manager (global game manager 116, manager-context slot 5), loaded from
// "mainData". Loading it loads the game's assemblies: AwakeFromLoad runs ReloadAssembly, which
// loads "KavriEngine.dll" (index 0) and every listed script assembly (indices 2 and up; index 1
// is a reserved system slot) found in the data folder's "Managed" folder into the root domain,
// runs KavriEngine.ClassLibraryInitializer.Init and rebuilds the class tables.
// Registered with the core classes (RegisterClass_MonoManager). Main thread only.
#include <set>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Containers/dynamic_bitset.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingManager.h"

class MonoManager : public ScriptingManager
{
    REGISTER_CLASS(MonoManager, ScriptingManager)
    DECLARE_OBJECT_SERIALIZE(MonoManager)

public:
    enum AssemblyLoadFailure
    {
        kAssemblyLoadSucceeded = 0,
        kScriptAssemblyLoadFailed = 1,
        kEngineAssemblyLoadFailed = 2
    };
    enum
    {
        kEngineAssembly = 0,
        kReservedSystemAssembly = 1,
        kFirstScriptAssembly = 2
    };

    MonoManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clears the process-wide vtable pointer, then leaves the manager context.
    void MainThreadCleanup() override;

    // --- Assemblies ---
    AssemblyLoadFailure ReloadAssembly();
    // Bit 0: the engine assembly when loadEngine; bit 1 never.
    static dynamic_bitset GetSystemAssemblyMask(bool loadEngine);
    // Bit 0 always, bit 1 never, bit i (i >= 2) when assembly i's file exists.
    dynamic_bitset GetAvailableDllAssemblyMask() const;
    // Loads the assemblies of the set bits and forgets those of the clear ones; true when some
    // assembly failed.
    bool LoadAssemblies(const dynamic_bitset& mask);
    // "Managed/" + the assembly's name (relative to the data folder).
    KavriStr GetAssemblyPath(int index) const;
    bool IsThisFileAnAssemblyThatCouldChange(const KavriStr& path) const;
    void UnloadScriptAssemblies();
    void UnloadSystemAssemblies();

    // --- Look-ups ---
    // The core library first, then the images in index order.
    MonoClass* GetMonoClass(const char* name, const char* nameSpace) const;
    MonoClass* GetMonoClassCaseInsensitive(const char* name, const char* nameSpace) const;
    std::vector<MonoClass*> GetMonoClassesCaseInsensitive(const char* name) const;
    // Only the engine assembly; a missing class is logged unless optional.
    MonoClass* GetBuiltinMonoClass(const char* name, const char* nameSpace, bool optional = false) const;
    MonoClass* GetBuiltinMonoClass(const char* name, bool optional = false) const;
    // "mscorlib.dll", one of the manager's assembly names, or an assembly the runtime loaded.
    MonoClass* GetMonoClassWithAssemblyName(const KavriStr& name, const KavriStr& nameSpace,
                                            const KavriStr& assemblyName) const;
    static MonoClass* FindClassByName(const char* assemblyName, const char* nameSpace, const char* name);
    MonoAssembly* GetAssembly(int index) const;
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    int GetAssemblyIndexFromAssemblyName(const KavriStr& name) const;
    KavriStr GetAssemblyIdentifierFromImage(MonoImage* image) const;

    // --- Class tables ---
    // The registry's tables, then the vtable of every mapped class in the current domain.
    void RebuildClassIDToScriptingClass() override;
    // Refills the common classes and tells StackTraceUtility the project folder.
    virtual void RebuildCommonMonoClasses();
    void CleanupClassIDMaps();
    // A new, not constructed managed object of the class mapped to the ID; null when none.
    static MonoObject* NewScriptingObjectForClassID(int classID);

    // --- Serialized data ---
    const std::vector<KavriStr>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const std::vector<KavriStr>& names) { m_AssemblyNames = names; }
    const MonoScriptManager::Scripts& GetScripts() const { return m_MonoScriptManager.GetScripts(); }
    MonoScriptManager::Scripts& GetScripts() { return m_MonoScriptManager.GetScripts(); }

protected:
    MonoClass* FindEngineObjectClass() const override;

private:
    // Unpublishes the process-wide vtable table when it is this manager's.
    void WithdrawClassIDToVTable();
    AssemblyLoadFailure BeginReloadAssembly();
    AssemblyLoadFailure EndReloadAssembly(const dynamic_bitset& mask);
    void RunClassLibraryInitializer();
    void SetImage(int index, MonoImage* image);

    std::vector<KavriStr> m_AssemblyNames;      // "KavriEngine.dll", "", scripts...
    std::vector<MonoImage*> m_AssemblyImages;   // null where not loaded
    std::vector<MonoVTable*> m_ClassIDToVTable; // by native class ID
};

// The manager in slot 5, or null before it is loaded.
MonoManager* GetMonoManagerPtr();
MonoManager& GetMonoManager();

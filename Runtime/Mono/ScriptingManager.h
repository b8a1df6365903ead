#pragma once
// The scripting manager's class registry, the base of MonoManager: engine class ID to managed
// class and back, the engine class ID stamped into every mapped managed class (through the shim's
// side table, see scripting_class_set_class_id), the common managed classes, the set of script
// assets that exist at run time and the registry of script class caches (one per script class).
// Everything is rebuilt after the assemblies are loaded. Main thread, except the runtime script
// set and the cache registry, which the loading thread also reaches (scripts and script
// components awoken while a scene loads) and which therefore take a lock of their own.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

class MonoScript;
struct MonoScriptCache;

// The script assets that exist at run time, ordered by instance ID: those the scripting manager
// read from its "m_Scripts" and those made at run time for classes without one. Entries whose
// object is gone are dropped when a lookup meets them.
class MonoScriptManager
{
public:
    typedef std::set<PPtr<Object>> Scripts;

    // Any thread.
    void RegisterRuntimeScript(MonoScript& script);
    // The first script (in instance-ID order) whose class is klass; null when none. Any thread:
    // the set is copied under the lock and walked without it (resolving an entry may load it).
    MonoScript* FindRuntimeScript(MonoClass* klass);
    // The first script whose class name (without namespace) is exactly className.
    MonoScript* FindRuntimeScript(const KavriStr& className);

    // The set itself, for the scripting manager's transfer (main thread, no lookups meanwhile).
    Scripts& GetScripts() { return m_Scripts; }
    const Scripts& GetScripts() const { return m_Scripts; }

private:
    template<class Matches> MonoScript* Find(const Matches& matches);

    std::mutex m_Mutex;
    Scripts m_Scripts;
};

class ScriptingManager : public GlobalGameManager
{
public:
    // --- Virtual operations added after GlobalGameManager's, in this order ---
    // Rebuilds both class tables and the class stamps from the classes registered now.
    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken(const KavriStr& token);

    // The managed class of the engine class (its own, or its nearest ancestor's); null for an
    // ID outside the table (registered after the last rebuild, or not a class ID).
    MonoClass* ClassIDToScriptingClass(int classID) const;
    // The engine class ID of a managed class that is an engine class's counterpart, else -1.
    int ClassIDForScriptingClass(MonoClass* klass) const;
    // A new managed object of the class, no constructor run; null for null.
    MonoObject* CreateInstance(MonoClass* klass) const;

    // --- Script cache registry (any thread; each operation under the registry's lock) ---
    // Stores the cache under its key unless a cache is already stored there.
    void RegisterScriptCache(MonoScriptCache* cache);
    // A new reference to the cache stored under the key when its class is klass, else null;
    // taken under the lock, so a release on another thread cannot free the cache meanwhile.
    MonoScriptCache* RetainRegisteredScriptCache(uint32_t key, MonoClass* klass);
    // Drops one reference: when only the registry's own is left, the entry goes and the cache
    // is freed (a cache the registry never took is freed the same way).
    void ReleaseScriptCacheReference(MonoScriptCache* cache);
    MonoScriptCache* GetMonoScriptCache(uint32_t key) const;
    MonoScriptCache* GetMonoScriptCache(const KavriStr& keyText) const;
    // A cache dropped one of its references: when only the registry's reference is left, the
    // entry goes and the cache is released for the last time.
    void NotifyScriptCacheRelease(uint32_t key);
    // Appends every registered cache in ascending order of its key read as a signed integer.
    void GetAllMonoScriptCaches(dynamic_array<MonoScriptCache*>& caches) const;

    MonoScriptManager& GetMonoScriptManager() { return m_MonoScriptManager; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

protected:
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // KavriEngine.Object of "KavriEngine.dll" (no message when missing).
    virtual MonoClass* FindEngineObjectClass() const = 0;
    // Empties both class tables (the stamps in classes of unloaded assemblies go with them).
    void ClearClassTables();

    MonoScriptManager m_MonoScriptManager;
    CommonScriptingClasses m_CommonClasses;

private:
    typedef std::map<int32_t, MonoScriptCache*, std::less<int32_t>,
                     stl_allocator<std::pair<const int32_t, MonoScriptCache*>, kMemScriptManagerId, 16>>
        ScriptCacheMap;

    std::vector<MonoClass*> m_ClassIDToMonoClass;
    mutable std::mutex m_ScriptCachesMutex;
    ScriptCacheMap m_ScriptCaches;
    std::vector<std::pair<MonoClass*, int>> m_MonoClassToClassID; // sorted by class address
};

// The scripting manager in manager-context slot 5 (the MonoManager), or null before it exists.
ScriptingManager* GetScriptingManagerPtr();
// The scripting manager's common classes, or null without a scripting manager.
const CommonScriptingClasses* GetCommonScriptingClassesPtr();
ScriptingManager& GetScriptingManager();

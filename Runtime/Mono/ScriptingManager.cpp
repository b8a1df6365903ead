/*
 * Maps engine class IDs to managed classes and back, finds script assets by class or name, and
 * shares script class caches between threads. RebuildClassIDToScriptingClass fills both class
 * tables, which the lookups then read without a lock, so a rebuild must not overlap them. The
 * script set and the cache registry each have a mutex of their own. Neither is held while an
 * object is resolved or a cache is destroyed.
 */
#include "Runtime/Mono/ScriptingManager.h"
#include <algorithm>
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

// --- MonoScriptManager ---

void MonoScriptManager::RegisterRuntimeScript(MonoScript& script)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only the instance ID is stored, so the entry does not keep the script alive, and registering
    // the same script twice leaves one entry.
    m_Scripts.insert(PPtr<Object>(script.GetInstanceID()));
}

template<class Matches> MonoScript* MonoScriptManager::Find(const Matches& matches)
{
    // Resolving an entry can load an object, and a script awoken by that may come back to
    // RegisterRuntimeScript. The mutex is not recursive, so walking the set itself under the lock
    // could deadlock.
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        instanceIDs.reserve(m_Scripts.size());
        for (const PPtr<Object>& entry : m_Scripts)
            instanceIDs.push_back(entry.GetInstanceID());
    }
    for (int instanceID : instanceIDs)
    {
        if (instanceID == 0 || !IsObjectAvailable(instanceID))
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Erased by value, not by iterator: the set may have changed since the copy, and
            // erasing an ID that is already gone does nothing.
            m_Scripts.erase(PPtr<Object>(instanceID));
            continue;
        }
        Object* object = PPtrToObject(instanceID);
        // An available object that fails to resolve, or is not a MonoScript, is passed over but
        // stays in the set.
        MonoScript* script = object != nullptr && object->IsDerivedFrom(ClassID(MonoScript))
                                 ? static_cast<MonoScript*>(object)
                                 : nullptr;
        if (script != nullptr && matches(*script))
            return script;
    }
    return nullptr;
}

MonoScript* MonoScriptManager::FindRuntimeScript(MonoClass* klass)
{
    return Find([klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(const KavriStr& className)
{
    return Find([&className](MonoScript& script) { return script.GetScriptClassName() == className; });
}

// --- ScriptingManager ---

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

ScriptingManager::~ScriptingManager() = default;

// The base class accepts no token; a derived manager has to override this to accept any.
bool ScriptingManager::IsTrustedToken(const KavriStr&) { return false; }

void ScriptingManager::ClearClassTables()
{
    // Until the next rebuild every class ID now gives null and every managed class gives -1.
    m_ClassIDToMonoClass.clear();
    m_MonoClassToClassID.clear();
}

namespace
{
// The managed class named like the engine class, in "KavriEngine" or "KavriEngine.Audio" of the
// engine assembly, when it derives from the managed Object.
MonoClass* FindCounterpart(int classID, MonoClass* objectClass)
{
    if (objectClass == nullptr)
        return nullptr;
    KavriStr name = Object::ClassIDToString(classID);
    // Engine classes inside a C++ namespace ("Kavri::GameObject") keep their plain name.
    const size_t separator = name.rfind("::");
    // For "Kavri::GameObject" the separator is at 5, so the name continues from 7 as "GameObject".
    // Searching from the end also strips nested namespaces.
    if (separator != KavriStr::npos)
        name = name.substr(separator + 2);
    MonoImage* image = scripting_class_get_image(objectClass);
    MonoClass* klass = scripting_class_from_name(image, "KavriEngine", name.c_str());
    if (klass == nullptr)
        klass = scripting_class_from_name(image, "KavriEngine.Audio", name.c_str());
    // A class found in "KavriEngine" that does not derive from Object ends in null here; the audio
    // namespace is tried only when the first look-up finds nothing.
    return klass != nullptr && scripting_class_is_subclass_of(klass, objectClass) ? klass : nullptr;
}
} // namespace

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID(Object), classIDs, false);
    // The table is indexed directly by class ID, so it must reach the largest one: IDs 1, 4 and 20
    // need 21 slots, and the gaps stay null. Without any classes it has a single null slot.
    const int largest = classIDs.empty() ? 0 : *std::max_element(classIDs.begin(), classIDs.end());
    m_ClassIDToMonoClass.assign(static_cast<size_t>(largest) + 1, nullptr);
    m_MonoClassToClassID.clear();

    MonoClass* objectClass = FindEngineObjectClass();

    // All counterparts are found before any ancestor is consulted, so the result does not depend
    // on parents coming before children in classIDs.
    std::vector<MonoClass*> own(m_ClassIDToMonoClass.size(), nullptr);
    for (int classID : classIDs)
        own[classID] = FindCounterpart(classID, objectClass);
    for (int classID : classIDs)
    {
        MonoClass* klass = own[classID];
        // Without a managed class of its own, an engine class takes its nearest ancestor's.
        for (int ancestor = classID; klass == nullptr && ancestor != ClassID(Object);)
        {
            // The walk ends at the first ancestor with a counterpart, or after Object itself was
            // tried. If a class and its parent have none but the grandparent does, both take the
            // grandparent's. An ID outside the table stops the walk and leaves null.
            ancestor = Object::GetSuperClassID(ancestor);
            if (ancestor < 0 || static_cast<size_t>(ancestor) >= own.size())
                break;
            klass = own[ancestor];
        }
        m_ClassIDToMonoClass[classID] = klass;
        if (own[classID] != nullptr)
        {
            // Only a class's own counterpart is entered here. If class 20 borrows the managed
            // class of its ancestor 4, that managed class still maps back to 4.
            m_MonoClassToClassID.emplace_back(own[classID], classID);
            scripting_class_set_class_id(own[classID], classID, Object::IsClassIDSealed(classID));
        }
    }
    // ClassIDForScriptingClass searches by halves and needs this order. Engine classes with the
    // same plain name in different C++ namespaces can share a managed class; the stable sort keeps
    // such pairs in classIDs order, so the unique step below keeps the first one.
    std::stable_sort(
        m_MonoClassToClassID.begin(), m_MonoClassToClassID.end(),
        [](const std::pair<MonoClass*, int>& a, const std::pair<MonoClass*, int>& b) { return a.first < b.first; });
    m_MonoClassToClassID.erase(std::unique(m_MonoClassToClassID.begin(), m_MonoClassToClassID.end(),
                                           [](const std::pair<MonoClass*, int>& a,
                                              const std::pair<MonoClass*, int>& b) { return a.first == b.first; }),
                               m_MonoClassToClassID.end());
}

MonoClass* ScriptingManager::ClassIDToScriptingClass(int classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToMonoClass.size())
        return nullptr;
    return m_ClassIDToMonoClass[classID];
}

int ScriptingManager::ClassIDForScriptingClass(MonoClass* klass) const
{
    const auto found =
        std::lower_bound(m_MonoClassToClassID.begin(), m_MonoClassToClassID.end(), klass,
                         [](const std::pair<MonoClass*, int>& pair, MonoClass* value) { return pair.first < value; });
    // lower_bound gives the first class not below klass, which may be a different one, so equality
    // is checked as well. Null is never entered and gives -1.
    return found != m_MonoClassToClassID.end() && found->first == klass ? found->second : -1;
}

MonoObject* ScriptingManager::CreateInstance(MonoClass* klass) const
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
    // Keys are stored signed, so 0xFFFFFFFF becomes -1 and sorts before 0. A missing key creates a
    // null entry, which is then filled. refCount is not raised here, although the release
    // functions count one reference as the registry's.
    MonoScriptCache*& entry = m_ScriptCaches[static_cast<int32_t>(cache->keyHash)];
    if (entry == nullptr)
        entry = cache;
}

MonoScriptCache* ScriptingManager::GetMonoScriptCache(uint32_t key) const
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
    const ScriptCacheMap::const_iterator found = m_ScriptCaches.find(static_cast<int32_t>(key));
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

MonoScriptCache* ScriptingManager::GetMonoScriptCache(const KavriStr& keyText) const
{
    return GetMonoScriptCache(GetScriptCacheKeyHash(keyText));
}

MonoScriptCache* ScriptingManager::RetainRegisteredScriptCache(uint32_t key, MonoClass* klass)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
    const ScriptCacheMap::const_iterator found = m_ScriptCaches.find(static_cast<int32_t>(key));
    // The key is only a hash, so another class's cache may be stored under it; comparing klass
    // prevents handing that one out.
    if (found == m_ScriptCaches.end() || found->second == nullptr || found->second->klass != klass)
        return nullptr;
    found->second->refCount.fetch_add(1);
    return found->second;
}

void ScriptingManager::ReleaseScriptCacheReference(MonoScriptCache* cache)
{
    {
        std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
        // fetch_sub returns the count before the drop. From 3, two references remain and the cache
        // stays; from 2, only the registry's is left; from 1, nobody holds it. The lock keeps
        // RetainRegisteredScriptCache from adding a reference between this test and the erase.
        if (cache->refCount.fetch_sub(1) > 2)
            return;
        const ScriptCacheMap::iterator found = m_ScriptCaches.find(static_cast<int32_t>(cache->keyHash));
        // Another cache may have been registered first under the same key, and its entry must
        // survive.
        if (found != m_ScriptCaches.end() && found->second == cache)
            m_ScriptCaches.erase(found);
    }
    // Unlisted: no other thread can reach it any more.
    KAVRI_DELETE(cache, kMemScriptManager);
}

void ScriptingManager::NotifyScriptCacheRelease(uint32_t key)
{
    MonoScriptCache* cache = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
        const ScriptCacheMap::iterator found = m_ScriptCaches.find(static_cast<int32_t>(key));
        if (found == m_ScriptCaches.end() || found->second == nullptr || found->second->refCount.load() > 1)
            return;
        cache = found->second;
        // The entry goes first, so no look-up can return the cache while it is being released.
        // Release runs after the lock ends, which leaves it free to use the registry.
        m_ScriptCaches.erase(found);
    }
    cache->Release();
}

void ScriptingManager::GetAllMonoScriptCaches(dynamic_array<MonoScriptCache*>& caches) const
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
    caches.reserve(caches.size() + m_ScriptCaches.size());
    // The pointers are copied without taking references, so the list itself keeps no cache alive.
    for (const auto& entry : m_ScriptCaches)
        caches.push_back(entry.second);
}

ScriptingManager* GetScriptingManagerPtr()
{
    return static_cast<ScriptingManager*>(GetManagerPtrFromContext(ManagerContext::kMonoManager));
}

// Valid only once the manager exists; code that may run earlier uses the pointer form and tests
// for null.
ScriptingManager& GetScriptingManager() { return *GetScriptingManagerPtr(); }

const CommonScriptingClasses* GetCommonScriptingClassesPtr()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

/*
 * Maps lower-cased resource paths to objects and answers which assets an object depends on, either
 * by listing their IDs or by loading them. Both dependency walks rest on FindDependency, a binary
 * search that works only while m_DependentAssets is sorted by instance ID; Transfer and
 * SetDependentAssets therefore sort after filling it. Paths are lower-cased on insertion and on
 * lookup alike, which is what makes the search ignore ASCII case.
 */
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include <algorithm>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
// Changes only A to Z, whatever the locale: "Textures/Wood" becomes "textures/wood", while bytes
// of non-ASCII characters stay as they are.
KavriStr ToLowerASCII(const KavriStr& text)
{
    KavriStr lower(text);
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Lets PreloadWalk pick out scripts by ID before it asks for the objects; gives -1 when there is
// no persistent manager.
int GetSerializedClassIDOfInstance(int instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return -1;
    PersistentManagerAutoLock lock(*manager);
    return manager->GetSerializedClassIDOfInstance(instanceID);
}
}

template<class TransferFunction> void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}
INSTANTIATE_TEMPLATE_TRANSFER(ResourceManager_Dependency)

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

template<class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Lookups binary-search the dependencies by instance ID, which only exist once read.
    if (transfer.IsReading() || transfer.IsReadingPPtr())
        std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end());
}

// An unknown path gives an empty range, with both iterators equal. One path can have several
// objects, as the container is a multimap.
ResourceManager::range ResourceManager::GetPathRange(const KavriStr& path) const
{
    return m_Container.equal_range(ToLowerASCII(path));
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int instanceID) const
{
    // The key needs no dependency list because operator< compares only the instance IDs of
    // m_Object. If an ID occurs twice, the stable sort and lower_bound together pick the entry
    // stored first.
    ResourceManager_Dependency key;
    key.m_Object = PPtr<Object>(instanceID);
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key);
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*it;
}

// With A depending on B and C, and B on D, the result is A, B, D, C. Checking the list at each pop
// also ends cycles. An ID the caller had already put in the list is not expanded again.
void ResourceManager::CollectDependencies(int instanceID, dynamic_array<int>& result) const
{
    // An explicit work list instead of recursion: dependency chains in data can be long.
    dynamic_array<int> pending(kMemTempAlloc);
    pending.push_back(instanceID);
    while (!pending.empty())
    {
        const int id = pending.back();
        pending.pop_back();
        if (std::find(result.begin(), result.end(), id) != result.end())
            continue;
        result.push_back(id);
        if (const ResourceManager_Dependency* dependency = FindDependency(id))
        {
            // Pushed in reverse so that they are listed in stored order.
            for (auto it = dependency->m_Dependencies.rbegin(); it != dependency->m_Dependencies.rend(); ++it)
                pending.push_back(it->GetInstanceID());
        }
    }
}

// Requests an object's direct dependencies before descending into them; the starting object itself
// is not requested unless something in its chain refers to it. Marking the ID before the recursion
// stops cycles.
void ResourceManager::PreloadWalk(int instanceID, bool scriptsOnly, std::set<int>& visited) const
{
    if (visited.count(instanceID) != 0)
        return;
    const ResourceManager_Dependency* dependency = FindDependency(instanceID);
    if (dependency == nullptr)
        return;
    visited.insert(instanceID);
    for (const PPtr<Object>& child : dependency->m_Dependencies)
    {
        // A scripts-only pass skips loading other children but still walks through them, so
        // scripts deeper down are reached.
        if (!scriptsOnly || GetSerializedClassIDOfInstance(child.GetInstanceID()) == ClassID(MonoScript))
            PPtrToObject(child.GetInstanceID());
    }
    for (const PPtr<Object>& child : dependency->m_Dependencies)
        PreloadWalk(child.GetInstanceID(), scriptsOnly, visited);
}

void ResourceManager::PreloadDependencies(int instanceID) const
{
    // Scripts first: objects with managed fields need their classes before they are read.
    std::set<int> visited;
    PreloadWalk(instanceID, true, visited);
    // Without this the second pass would find the starting ID already visited and return at once.
    visited.clear();
    PreloadWalk(instanceID, false, visited);
}

void ResourceManager::AddResource(const KavriStr& path, PPtr<Object> object)
{
    // Adding a path again keeps the earlier entry and places the new one after it.
    m_Container.insert(container::value_type(ToLowerASCII(path), object));
}

void ResourceManager::SetDependentAssets(std::vector<ResourceManager_Dependency> dependencies)
{
    m_DependentAssets = std::move(dependencies);
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end());
}

void ResourceManager::ClearResources()
{
    m_Container.clear();
    m_DependentAssets.clear();
}

IMPLEMENT_REGISTER_CLASS(ResourceManager)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

ResourceManager* GetResourceManagerPtr()
{
    return dynamic_pptr_cast<ResourceManager>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

// The manager must be loaded; code that can run without it should test GetResourceManagerPtr for
// null.
ResourceManager& GetResourceManager() { return *GetResourceManagerPtr(); }

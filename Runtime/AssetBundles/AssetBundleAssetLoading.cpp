// Reading assets out of loaded bundles: preload lists, dependencies and load order.
#include "Runtime/AssetBundles/AssetBundleAssetLoading.h"

#include <algorithm>
#include <set>
#include "Runtime/AssetBundles/LoadedBundleRegistry.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"

namespace
{
const int kMonoScriptClassID = 115;

// Sort key for one object, compared in the order scriptKey, fileIndex, localIdentifier. The
// instance ID is carried along to rebuild the list and takes no part in the comparison.
struct PreloadLoadOrderRecord
{
    int32_t instanceID;
    int32_t fileIndex;
    int64_t localIdentifier;
    int32_t scriptKey; // -1 for script objects, so they come first
};

bool IsLoaded(int instanceID) { return instanceID != 0 && Object::IDToPointer(instanceID) != nullptr; }

bool IsScript(PersistentManager& manager, int instanceID)
{
    return manager.GetSerializedClassIDOfInstance(instanceID) == kMonoScriptClassID;
}

PreloadLoadOrderRecord MakeRecord(PersistentManager& manager, int instanceID)
{
    SerializedObjectIdentifier identifier;
    // An object the manager cannot place stays in the list and sorts as file 0, local identifier
    // 0.
    if (!manager.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        identifier = SerializedObjectIdentifier(0, 0);
    return {instanceID, identifier.serializedFileIndex, identifier.localIdentifierInFile,
            IsScript(manager, instanceID) ? -1 : 0};
}

// Rebuilds list from the records, dropping what it held. A script in file 3 comes before a
// non-script in file 1; within a group, objects of one file sit together in ascending local
// identifier. The sort is not stable, so records with equal keys may come out in either order.
void SortByLoadOrder(std::vector<PreloadLoadOrderRecord>& records, dynamic_array<int32_t>& list)
{
    std::sort(records.begin(), records.end(), [](const PreloadLoadOrderRecord& a, const PreloadLoadOrderRecord& b) {
        if (a.scriptKey != b.scriptKey)
            return a.scriptKey < b.scriptKey;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localIdentifier < b.localIdentifier;
    });
    list.clear();
    for (const PreloadLoadOrderRecord& record : records)
        list.push_back(record.instanceID);
}

// The first named dependency bundle whose container holds the object appends its preload data.
const AssetBundle* FindAssetInDependencies(int instanceID, const std::vector<KavriStr>& names,
                                           dynamic_array<int32_t>& list)
{
    for (const KavriStr& name : names)
    {
        const AssetBundle* dependency = LoadedBundleRegistry::Find(name);
        // A dependency that is not loaded is passed over and the later names are still tried.
        if (dependency != nullptr && dependency->AppendPreloadForAsset(instanceID, list))
            return dependency;
    }
    return nullptr;
}

// Gathers in visited the listed objects and, through the dependency bundles that hold them,
// everything those objects preload in turn.
void CollectDependencyClosure(const std::vector<KavriStr>& names, const dynamic_array<int32_t>& list,
                              std::set<int32_t>& visited)
{
    dynamic_array<int32_t> found(kMemTempAlloc);
    for (const int32_t instanceID : list)
    {
        // The result set is also the guard against cycles: an object seen before is not followed
        // again, so bundles that depend on each other still end the recursion.
        if (!visited.insert(instanceID).second)
            continue;
        if (const AssetBundle* dependency = FindAssetInDependencies(instanceID, names, found))
        {
            // The next level searches the dependency's own dependency names, since its preload
            // entries may lie in bundles the first one does not name.
            CollectDependencyClosure(dependency->m_Dependencies, found, visited);
            // The lookup appends to this shared buffer, so it must be emptied or the next object
            // would inherit these entries.
            found.clear();
        }
    }
}

// Rewrites list in place. With dependency names, a closure larger than the list replaces it in
// load order, whatever sortWithoutDependencies says. Without names, the two flags decide
// separately whether to keep only scripts and whether to sort.
void CollectPreloadDependencies(const std::vector<KavriStr>& names, dynamic_array<int32_t>& list, bool scriptsOnly,
                                bool sortWithoutDependencies)
{
    if (list.empty())
        return;
    PersistentManager& manager = GetPersistentManager();
    std::vector<PreloadLoadOrderRecord> records;
    if (!names.empty())
    {
        std::set<int32_t> closure;
        CollectDependencyClosure(names, list, closure);
        if (closure.size() <= list.size())
            return;
        for (const int32_t instanceID : closure)
        {
            if (!scriptsOnly || IsScript(manager, instanceID))
                records.push_back(MakeRecord(manager, instanceID));
        }
        SortByLoadOrder(records, list);
        return;
    }
    if (scriptsOnly)
    {
        dynamic_array<int32_t> scripts(kMemTempAlloc);
        for (const int32_t instanceID : list)
            if (IsScript(manager, instanceID))
                scripts.push_back(instanceID);
        list = scripts;
    }
    // Leaving here keeps the order of the preload table.
    if (!sortWithoutDependencies)
        return;
    for (const int32_t instanceID : list)
        records.push_back(MakeRecord(manager, instanceID));
    SortByLoadOrder(records, list);
}

void ReadNotLoaded(const dynamic_array<int32_t>& list)
{
    for (const int32_t instanceID : list)
    {
        // Tested just before each read, so an ID listed twice is not read again once its object
        // exists.
        if (instanceID != 0 && !IsLoaded(instanceID))
            ReadObjectFromPersistentManager(instanceID);
    }
}

void LoadPreloadRange(const AssetInfo& info, const AssetBundle& bundle, bool scriptsOnly)
{
    dynamic_array<int32_t> list(kMemTempAlloc);
    bundle.AppendPreloadRange(info.preloadIndex, info.preloadSize, list);
    // Sorting is off, so a bundle without dependencies is read in preload table order.
    CollectPreloadDependencies(bundle.m_Dependencies, list, scriptsOnly, false);
    ReadNotLoaded(list);
}
} // namespace

void AddPreloadDependencies(const AssetBundle& bundle, dynamic_array<int32_t>& list, bool sort)
{
    // The copy must be taken before the next call, which may cut list down to its scripts.
    dynamic_array<int32_t> everything = list;
    CollectPreloadDependencies(bundle.m_Dependencies, list, true, sort);
    CollectPreloadDependencies(bundle.m_Dependencies, everything, false, sort);
    // Puts scripts first, then appends what is not yet held. For 7, 9, 12 with 9 a script, no
    // dependencies and no sorting, list becomes 9 and the result is 9, 7, 12.
    std::set<int32_t> held(list.begin(), list.end());
    for (const int32_t instanceID : everything)
    {
        if (held.insert(instanceID).second)
            list.push_back(instanceID);
    }
}

// Fills list with the objects to read. The return value is the main asset's ID when an empty name
// is given without all; a lookup by name or over the whole container returns 0 even when it
// succeeds.
int GetAssetPreloadData(const KavriStr& name, const AssetBundle& bundle, bool all, dynamic_array<int32_t>& list)
{
    list.clear();
    if (name.empty() && !all)
    {
        const AssetInfo& main = bundle.m_MainAsset;
        if (main.preloadSize == 0)
            return 0;
        const int mainID = main.asset.GetInstanceID();
        // With the main asset already in memory, list stays empty and the ID alone is enough for
        // the caller.
        if (IsLoaded(mainID))
            return mainID;
        bundle.AppendPreloadRange(main.preloadIndex, main.preloadSize, list);
        AddPreloadDependencies(bundle, list, false);
        return mainID;
    }
    const AssetBundle::Range range = name.empty() ? bundle.GetContainerRange() : bundle.FindContainerRange(name);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        // A loaded asset adds no range, yet it still counts as the first entry: without all, the
        // loop ends after it.
        if (!IsLoaded(entry->second.asset.GetInstanceID()))
            bundle.AppendPreloadRange(entry->second.preloadIndex, entry->second.preloadSize, list);
        if (!all)
            break;
    }
    // The same flag asks for sorting, so only the request for all entries is put in load order
    // when the bundle has no dependencies.
    AddPreloadDependencies(bundle, list, all);
    return 0;
}

void LoadAssetsOfType(const AssetTypeFilter& filter, const AssetBundle& bundle, AssetBundle::Range range,
                      std::vector<Object*>& result, bool firstOnly)
{
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        // The scripts pass comes before the asset itself is fetched, so that a scripted asset
        // finds its script already read.
        LoadPreloadRange(entry->second, bundle, true);
        const int instanceID = entry->second.asset.GetInstanceID();
        Object* object = instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
        // The filter needs the actual object, so it can run only after the fetch. Rejecting here
        // spares the full preload pass below.
        if (object == nullptr || !filter(*object))
            continue;
        LoadPreloadRange(entry->second, bundle, false);
        result.push_back(object);
        if (firstOnly)
            return;
    }
}

Object* LoadAsset(const AssetBundle& bundle, const KavriStr& name, const AssetTypeFilter& filter)
{
    std::vector<Object*> result;
    // Several entries may share the path, and the first one to pass the filter wins, which can be
    // a sub-asset. Null means that no path matched or that nothing passed.
    LoadAssetsOfType(filter, bundle, bundle.FindContainerRange(name), result, true);
    return result.empty() ? nullptr : result.front();
}

void LoadAssetWithSubAssets(const AssetBundle& bundle, const KavriStr& name, const AssetTypeFilter& filter,
                            std::vector<Object*>& result)
{
    // An empty name stands for the whole bundle, so each entry is tried against the filter.
    LoadAssetsOfType(filter, bundle, name.empty() ? bundle.GetContainerRange() : bundle.FindContainerRange(name),
                     result, false);
}

Object* LoadMainAsset(const AssetBundle& bundle)
{
    LoadPreloadRange(bundle.m_MainAsset, bundle, true);
    dynamic_array<int32_t> list(kMemTempAlloc);
    // An empty name without all selects the main asset branch. A result of 0 covers a bundle whose
    // main asset has no preload range.
    const int mainID = GetAssetPreloadData(KavriStr(), bundle, false, list);
    if (mainID == 0)
        return nullptr;
    ReadNotLoaded(list);
    return PPtrToObject(mainID);
}

PreloadObjectsOperation* LoadAssetAsync(const AssetBundle& bundle, const KavriStr& name, bool withSubAssets)
{
    dynamic_array<int32_t> list(kMemDynamicArray);
    // An empty name queues the main asset's objects, or those of the whole container when
    // withSubAssets is set. The returned ID is not needed, as the operation works from the list.
    GetAssetPreloadData(name, bundle, withSubAssets, list);
    return PreloadObjectsOperation::Start(list);
}

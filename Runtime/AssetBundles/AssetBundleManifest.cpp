// The asset bundle manifest: its stored form and its queries.
#include "Runtime/AssetBundles/AssetBundleManifest.h"

#include <algorithm>
#include <map>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
// The entry of a key in a vector kept sorted by key, inserted with a default value when missing.
template<class Value> Value& FindOrInsert(std::vector<std::pair<int, Value>>& entries, int key)
{
    // Finds the first entry whose key is not below the wanted one, which is also the place to
    // insert: with keys 1 and 4, key 3 stops at 4 and goes in before it. The vector must be
    // sorted, and the returned reference holds only until the next insertion.
    auto at = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const std::pair<int, Value>& entry, int wanted) { return entry.first < wanted; });
    if (at == entries.end() || at->first != key)
        at = entries.insert(at, {key, Value()});
    return at->second;
}

// Entries stored out of order are put back in key order, so lookups by binary search hold.
template<class Value> void SortByKey(std::vector<std::pair<int, Value>>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::pair<int, Value>& a, const std::pair<int, Value>& b) { return a.first < b.first; });
}
} // namespace

template<class TransferFunction> void AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(AssetBundleHash, "AssetBundleHash");
    // Stored as a set: the writers keep it in ascending order.
    std::set<int> dependencies(AssetBundleDependencies.begin(), AssetBundleDependencies.end());
    // One function serves both directions: the set is filled from the vector beforehand for
    // writing and copied back afterwards for reading. Duplicate dependencies collapse to one.
    transfer.Transfer(dependencies, "AssetBundleDependencies");
    if (transfer.IsReading())
        AssetBundleDependencies.assign(dependencies.begin(), dependencies.end());
}
INSTANTIATE_TEMPLATE_TRANSFER(AssetBundleInfo)

AssetBundleManifest::AssetBundleManifest(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    SetHideFlagsObjectOnly(61);
}

template<class TransferFunction> void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // Stored as maps and a set; held as vectors sorted by bundle index.
    std::map<int, KavriStr> names(AssetBundleNames.begin(), AssetBundleNames.end());
    std::set<int> withVariant(AssetBundlesWithVariant.begin(), AssetBundlesWithVariant.end());
    std::map<int, AssetBundleInfo> infos(AssetBundleInfos.begin(), AssetBundleInfos.end());
    // The maps and the set are temporary copies, so a read changes the members only in the block
    // below. An index that occurs twice in a vector is written once.
    transfer.Transfer(names, "AssetBundleNames");
    transfer.Transfer(withVariant, "AssetBundlesWithVariant");
    transfer.Transfer(infos, "AssetBundleInfos");
    if (transfer.IsReading())
    {
        AssetBundleNames.assign(names.begin(), names.end());
        AssetBundlesWithVariant.assign(withVariant.begin(), withVariant.end());
        AssetBundleInfos.assign(infos.begin(), infos.end());
        SortByKey(AssetBundleNames);
        SortByKey(AssetBundleInfos);
    }
}

int AssetBundleManifest::GetBundleIndex(const KavriStr& name) const
{
    // The entries are sorted by index and not by name, so this is a linear search; if two bundles
    // share a name, the lower index wins. Callers take a negative result as an unknown name.
    for (const auto& [index, bundleName] : AssetBundleNames)
        if (bundleName == name)
            return index;
    return -1;
}

// Asking for a missing index adds a default entry, so the queries built on this and on
// GetBundleName can change the manifest and are not const. Do not keep the reference across
// another call that may insert.
AssetBundleInfo& AssetBundleManifest::GetInfo(int index) { return FindOrInsert(AssetBundleInfos, index); }

KavriStr& AssetBundleManifest::GetBundleName(int index) { return FindOrInsert(AssetBundleNames, index); }

void AssetBundleManifest::GetAllAssetBundles(std::vector<KavriStr>& names)
{
    names.clear();
    for (const auto& entry : AssetBundleNames)
        names.push_back(entry.second);
    // Sorted by name; the entries themselves are in index order.
    std::sort(names.begin(), names.end());
}

void AssetBundleManifest::GetAllAssetBundlesWithVariant(std::vector<KavriStr>& names)
{
    names.clear();
    const std::vector<int> indices = AssetBundlesWithVariant;
    for (const int index : indices)
        names.push_back(GetBundleName(index));
    std::sort(names.begin(), names.end());
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const KavriStr& name)
{
    const int index = GetBundleIndex(name);
    // An unknown name gives a default hash, and so does a known bundle without an info entry, for
    // which GetInfo adds one.
    return index < 0 ? Hash128() : GetInfo(index).AssetBundleHash;
}

void AssetBundleManifest::GetDirectDependencies(const KavriStr& name, std::vector<KavriStr>& names)
{
    names.clear();
    const int index = GetBundleIndex(name);
    if (index < 0)
        return;
    const std::vector<int> dependencies = GetInfo(index).AssetBundleDependencies;
    // The names come in the order of the stored dependencies and are not sorted by name.
    for (const int dependency : dependencies)
        names.push_back(GetBundleName(dependency));
}

void AssetBundleManifest::CollectAllDependencies(int index, std::set<int>& found)
{
    // Searches directly and not through GetInfo, so that a bundle without an info entry ends the
    // walk and no entry is added for it.
    const auto info =
        std::lower_bound(AssetBundleInfos.begin(), AssetBundleInfos.end(), index,
                         [](const std::pair<int, AssetBundleInfo>& entry, int wanted) { return entry.first < wanted; });
    if (info == AssetBundleInfos.end() || info->first != index)
        return;
    const std::vector<int> dependencies = info->second.AssetBundleDependencies;
    // Only a newly found index is followed, which visits shared dependencies once and ends cycles.
    // With 1 needing 2 and 3, 2 needing 3, and 3 needing 1, the walk from 1 finds 2, 3 and then 1,
    // and stops. The starting index is in the result only if a dependency leads back to it.
    for (const int dependency : dependencies)
        if (found.insert(dependency).second)
            CollectAllDependencies(dependency, found);
}

void AssetBundleManifest::GetAllDependencies(const KavriStr& name, std::vector<KavriStr>& names)
{
    names.clear();
    const int index = GetBundleIndex(name);
    if (index < 0)
        return;
    std::set<int> found;
    CollectAllDependencies(index, found);
    // The set yields ascending bundle indices, so the names follow index order and not the order
    // in which bundles depend on each other.
    for (const int dependency : found)
        names.push_back(GetBundleName(dependency));
}

IMPLEMENT_REGISTER_CLASS(AssetBundleManifest)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundleManifest)

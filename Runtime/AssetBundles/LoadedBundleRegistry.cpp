// The loaded-bundle registry.
#include "Runtime/AssetBundles/LoadedBundleRegistry.h"

#include <algorithm>
#include <utility>
#include <vector>
#include "Runtime/AssetBundles/AssetBundle.h"

namespace
{
// (name, bundle instance ID), sorted by name. IDs rather than pointers: a bundle destroyed
// without being unloaded is then simply not found.
std::vector<std::pair<KavriStr, int>> g_Bundles;

// Gives the first entry not before the name, which may be another name or the end: with "a" and
// "c" listed, "b" gives "c". Callers must test for both.
std::vector<std::pair<KavriStr, int>>::iterator LowerBound(const KavriStr& name)
{
    return std::lower_bound(
        g_Bundles.begin(), g_Bundles.end(), name,
        [](const std::pair<KavriStr, int>& entry, const KavriStr& key) { return entry.first < key; });
}
} // namespace

void LoadedBundleRegistry::Register(AssetBundle& bundle)
{
    if (bundle.m_AssetBundleName.empty())
        return;
    auto slot = LowerBound(bundle.m_AssetBundleName);
    // Inserting at the lower bound keeps the list sorted, which the binary search relies on. The 0
    // is replaced at once below.
    if (slot == g_Bundles.end() || slot->first != bundle.m_AssetBundleName)
        slot = g_Bundles.insert(slot, {bundle.m_AssetBundleName, 0});
    slot->second = bundle.GetInstanceID();
}

void LoadedBundleRegistry::Unregister(AssetBundle& bundle)
{
    if (bundle.m_AssetBundleName.empty())
        return;
    const auto slot = LowerBound(bundle.m_AssetBundleName);
    // The ID is compared too: if bundle 10 lost its name to bundle 12, unregistering 10 must leave
    // the entry of 12 alone.
    if (slot != g_Bundles.end() && slot->first == bundle.m_AssetBundleName && slot->second == bundle.GetInstanceID())
        g_Bundles.erase(slot);
}

AssetBundle* LoadedBundleRegistry::Find(const KavriStr& name)
{
    const auto slot = LowerBound(name);
    if (slot == g_Bundles.end() || slot->first != name)
        return nullptr;
    // The entry of a destroyed bundle gives null but stays listed; registering the same name again
    // reuses it.
    return dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(slot->second));
}

#pragma once
// AssetBundleManifest (class 290): what the game builder records of a set of bundles built
// together: every bundle's name, a 128-bit hash of each, the bundles each one depends on and the
// bundles with variants, all by bundle index. Scripts read it after loading it from its bundle
// like any asset; the engine itself does not consult it.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"

struct AssetBundleInfo
{
    Hash128 AssetBundleHash;
    std::vector<int> AssetBundleDependencies; // bundle indices in stored order

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AssetBundleManifest : public NamedObject
{
    REGISTER_CLASS(AssetBundleManifest, NamedObject)
    DECLARE_OBJECT_SERIALIZE(AssetBundleManifest)

public:
    AssetBundleManifest(MemLabelId label, ObjectCreationMode mode);

    // The index of the first bundle of exactly that name, or -1.
    int GetBundleIndex(const KavriStr& name) const;
    // Every bundle name, sorted byte-wise.
    void GetAllAssetBundles(std::vector<KavriStr>& names);
    // The names of the bundles with variants, sorted byte-wise.
    void GetAllAssetBundlesWithVariant(std::vector<KavriStr>& names);
    // All zero for an unknown name.
    Hash128 GetAssetBundleHash(const KavriStr& name);
    // The names of the bundle's own dependencies, in stored order (none for an unknown name).
    void GetDirectDependencies(const KavriStr& name, std::vector<KavriStr>& names);
    // The names of every bundle reached through dependencies, by ascending index; a bundle on a
    // cycle finds itself.
    void GetAllDependencies(const KavriStr& name, std::vector<KavriStr>& names);

    // The stored maps, by ascending bundle index.
    std::vector<std::pair<int, AssetBundleInfo>> AssetBundleInfos;
    std::vector<std::pair<int, KavriStr>> AssetBundleNames;
    std::vector<int> AssetBundlesWithVariant;

private:
    // The index's entry and name, inserted empty at their sorted places when missing.
    AssetBundleInfo& GetInfo(int index);
    KavriStr& GetBundleName(int index);
    void CollectAllDependencies(int index, std::set<int>& found);
};

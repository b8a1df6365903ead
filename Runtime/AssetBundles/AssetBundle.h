#pragma once
// AssetBundle (class 142): the index object in a bundle's main serialized file. It says which
// asset paths the bundle offers (the container: lower-case paths with "/" separators, an asset
// and its sub-assets under one path, in insertion order among equal keys), which objects loading
// each asset reads (ranges of the preload table), the main asset, the bundles it depends on and
// whether it holds scenes. A loaded bundle also holds the storage its files came from: the
// content stream (one reference), the uncompressed archive reader or the download-cache entry,
// at most one of them.
//
// Invariants:
// - Bundles read from a stored version before 3 keep m_RuntimeCompatibility 0, so the loaders
//   refuse them; a new bundle has 1.
// - Ranges that reach past the preload table contribute only the entries inside it.
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"

class ArchiveStorageReader;
class CachedBundleFolder;
class WebStream;

struct AssetInfo
{
    int preloadIndex = 0;
    int preloadSize = 0; // 0: nothing preloaded (for the main asset: no main asset)
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AssetBundle : public NamedObject
{
    REGISTER_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE(AssetBundle)

public:
    typedef std::multimap<KavriStr, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The entries of a path (any case, either separator) or of a bare file name (with or without
    // its extension; the first matching path in key order wins); empty when none matches.
    Range FindContainerRange(const KavriStr& path) const;
    Range GetContainerRange() const { return Range(m_Container.begin(), m_Container.end()); }
    // Appends the preload range of every entry whose asset is the object; true when one matched.
    bool AppendPreloadForAsset(int instanceID, dynamic_array<int32_t>& list) const;
    // Appends `count` preload table entries from `first` (those inside the table).
    void AppendPreloadRange(int first, int count, dynamic_array<int32_t>& list) const;
    // Each path once, in key order (none for a scene bundle).
    void GetAllAssetNames(std::vector<KavriStr>& names) const;
    // Every key in order (only for a scene bundle).
    void GetAllScenePaths(std::vector<KavriStr>& paths) const;

    // --- The index, as read (and as the game builder fills it) ---
    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    KavriStr m_AssetBundleName;
    std::vector<KavriStr> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

    // --- The storage the loaded bundle came from (never stored) ---
    WebStream* GetWebStream() const { return m_WebStream; }
    // Takes a reference of the stream and records the bundle in it.
    void AttachWebStream(WebStream* stream);
    ArchiveStorageReader* GetArchiveStorage() const { return m_ArchiveStorage; }
    void SetArchiveStorage(ArchiveStorageReader* reader) { m_ArchiveStorage = reader; }
    // The download-cache entry the bundle was loaded from (owned), or null.
    CachedBundleFolder* GetCachedFolder() const { return m_CachedFolder; }
    void SetCachedFolder(CachedBundleFolder* folder);

private:
    ~AssetBundle() override;

    WebStream* m_WebStream = nullptr;
    ArchiveStorageReader* m_ArchiveStorage = nullptr; // owned; destroyed by unloading
    CachedBundleFolder* m_CachedFolder = nullptr;     // owned; its entry is released with the bundle
};

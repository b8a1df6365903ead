// The asset bundle's index object: its stored form and its container lookups.
#include "Runtime/AssetBundles/AssetBundle.h"

#include <algorithm>
#include <string_view>
#include "Runtime/AssetBundles/CachedBundleFolder.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
// Brings a caller's path to the form the container keys use, so "Assets\UI\Icon.PNG" becomes
// "assets/ui/icon.png". Only ASCII letters are lowered; other bytes pass through unchanged.
KavriStr NormalisedPath(const KavriStr& path)
{
    KavriStr result = path;
    for (char& c : result)
        c = c == '\\' ? '/' : ToLowerASCII(c);
    return result;
}

} // namespace

template<class TransferFunction> void AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}
INSTANTIATE_TEMPLATE_TRANSFER(AssetInfo)

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) { SetHideFlagsObjectOnly(61); }

AssetBundle::~AssetBundle()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    // Passing null takes the replace path, which releases the cache entry and deletes the folder
    // object.
    SetCachedFolder(nullptr);
}

void AssetBundle::SetCachedFolder(CachedBundleFolder* folder)
{
    // Without this test, setting the current folder again would delete it and then store the
    // dangling pointer.
    if (folder == m_CachedFolder)
        return;
    if (m_CachedFolder != nullptr)
    {
        // The entry has to be released before the delete, because its folder is read from the
        // object about to go.
        GetCachingManager().ReleaseFolder(m_CachedFolder->GetFolder());
        delete m_CachedFolder;
    }
    m_CachedFolder = folder;
}

void AssetBundle::AttachWebStream(WebStream* stream)
{
    // Attaching the same stream again must not retain it twice, since the bundle gives back a
    // single reference.
    if (stream == m_WebStream)
        return;
    if (stream != nullptr)
    {
        stream->Retain();
        stream->SetAssetBundleInstanceID(GetInstanceID());
    }
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = stream;
}

template<class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Cleared before anything is read, because the older forms never reach the line that reads
    // this field: version 1 returns early and version 2 skips it. Both therefore end with 0 rather
    // than the constructor's 1.
    if (transfer.IsReading())
        m_RuntimeCompatibility = 0;
    if (transfer.IsOldVersion(1))
    {
        // The first stored form: paths straight to objects, and nothing preloaded.
        std::multimap<KavriStr, PPtr<Object>> container;
        PPtr<Object> mainAsset;
        transfer.Transfer(container, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
        m_Container.clear();
        for (const auto& [path, object] : container)
        {
            AssetInfo info;
            info.asset = object;
            // Insertion places an entry after those with an equal key, so assets sharing a path
            // keep their stored order.
            m_Container.insert(Container::value_type(path, info));
        }
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
        return;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if (!transfer.IsOldVersion(2))
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
}

AssetBundle::Range AssetBundle::FindContainerRange(const KavriStr& path) const
{
    KavriStr key = NormalisedPath(path);
    // A key with a slash is taken as a full path and goes straight to the ordered lookup; only
    // bare names need the walk.
    if (key.find('/') == KavriStr::npos)
    {
        // A bare file name: the first path whose last component matches it, with the extension
        // compared only when the name has one.
        // The keys are compared in place (no copies): a bundle of many assets is walked once per
        // lookup.
        const bool hasExtension = key.find('.') != KavriStr::npos;
        // This view points into key, so key may be reassigned only when the walk is about to end,
        // as the match below does.
        const std::string_view wanted(key.data(), key.size());
        for (const auto& entry : m_Container)
        {
            std::string_view component(entry.first.data(), entry.first.size());
            const size_t slash = component.rfind('/');
            if (slash != std::string_view::npos)
                component.remove_prefix(slash + 1);
            if (!hasExtension)
            {
                // Only the last extension is cut: "icon.atlas.png" is compared as "icon.atlas". A
                // wanted name containing a dot is compared with the whole component instead.
                const size_t dot = component.rfind('.');
                if (dot != std::string_view::npos)
                    component = component.substr(0, dot);
            }
            if (component == wanted)
            {
                // Taking over the full path lets the lookup below return every entry under it,
                // sub-assets included, not just the one that matched.
                key = entry.first;
                break;
            }
        }
    }
    return m_Container.equal_range(key);
}

void AssetBundle::AppendPreloadRange(int first, int count, dynamic_array<int32_t>& list) const
{
    const int64_t size = int64_t(m_PreloadTable.size());
    const int64_t begin = std::clamp<int64_t>(first, 0, size);
    // The sum is made in 64 bits so that a large first and count cannot overflow. With a table of
    // 10, first 8 and count 5 give 8 to 10, two entries; first -2 and count 5 give 0 to 3. A
    // negative count counts as 0.
    const int64_t end = std::clamp<int64_t>(int64_t(first) + std::max(count, 0), begin, size);
    for (int64_t index = begin; index < end; ++index)
        list.push_back(m_PreloadTable[size_t(index)].GetInstanceID());
}

bool AssetBundle::AppendPreloadForAsset(int instanceID, dynamic_array<int32_t>& list) const
{
    bool matched = false;
    for (const auto& entry : m_Container)
    {
        // The walk goes on after a match, because one object may be listed under several paths,
        // each with its own range. The same preload entry can therefore be appended more than
        // once.
        if (entry.second.asset.GetInstanceID() != instanceID)
            continue;
        AppendPreloadRange(entry.second.preloadIndex, entry.second.preloadSize, list);
        matched = true;
    }
    return matched;
}

void AssetBundle::GetAllAssetNames(std::vector<KavriStr>& names) const
{
    if (m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
    {
        // Equal keys are neighbours in a multimap, so comparing with the last name added is enough
        // to drop repeats.
        if (names.empty() || names.back() != entry.first)
            names.push_back(entry.first);
    }
}

void AssetBundle::GetAllScenePaths(std::vector<KavriStr>& paths) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
        paths.push_back(entry.first);
}

IMPLEMENT_REGISTER_CLASS(AssetBundle)
IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

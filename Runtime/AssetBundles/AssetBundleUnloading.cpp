// Unloading asset bundles.
#include "Runtime/AssetBundles/AssetBundleUnloading.h"

#include <mutex>
#include <set>
#include <vector>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleFileNames.h"
#include "Runtime/AssetBundles/CachedBundleFolder.h"
#include "Runtime/AssetBundles/LoadedBundleRegistry.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveRedirectFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"

namespace
{
enum BundleFileSource
{
    kNoFiles,
    kStreamFiles,  // a content stream holds them in memory, redirected from their archive paths
    kArchiveFiles, // a mounted bundle file serves them
    kCacheFiles    // a download-cache entry holds them, redirected from their archive paths
};

// The names of the bundle's files and where they come from.
BundleFileSource CollectBundleFiles(const AssetBundle& bundle, std::vector<KavriStr>& names)
{
    const WebStream* stream = bundle.GetWebStream();
    const WebStreamFileWriter* writer = stream != nullptr ? stream->GetWriter() : nullptr;
    if (writer != nullptr && (writer->GetKind() == kLzmaToMemory || writer->GetKind() == kRawToMemory))
    {
        std::lock_guard<std::mutex> lock(writer->GetDirectoryMutex());
        for (const WebStreamFileEntry& entry : writer->GetDirectory())
            names.push_back(entry.name);
        return kStreamFiles;
    }
    if (const CachedBundleFolder* folder = bundle.GetCachedFolder())
    {
        names = folder->GetFileNames();
        return kCacheFiles;
    }
    if (const ArchiveStorageReader* reader = bundle.GetArchiveStorage())
    {
        for (const ArchiveNode& node : reader->GetNodes())
            names.push_back(node.path);
        return kArchiveFiles;
    }
    return kNoFiles;
}

void DestroyLoadedObjectsOfFile(PersistentManager& manager, const KavriStr& path, int keptInstanceID)
{
    std::set<int32_t> loaded;
    manager.GetLoadedInstanceIDsAtPath(path, loaded);
    for (const int32_t instanceID : loaded)
    {
        // Destroying a game object takes its components with it: each ID is looked up again.
        if (instanceID != keptInstanceID)
            DestroyObjectHighLevel(Object::IDToPointer(instanceID), true);
    }
}
} // namespace

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    LoadedBundleRegistry::Unregister(bundle);
    std::vector<KavriStr> names;
    const BundleFileSource source = CollectBundleFiles(bundle, names);
    if (source == kNoFiles)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    const KavriStr prefix = names.empty() ? KavriStr() : GetArchivePathPrefix(names[0]);
    const int bundleID = bundle.GetInstanceID();
    for (const KavriStr& name : names)
    {
        if (unloadAllLoadedObjects)
            DestroyLoadedObjectsOfFile(manager, prefix + name, bundleID);
        // Objects that stay no longer belong to the file, and the rest can no longer be loaded.
        manager.ForgetFileMappings(prefix + name);
        if (source == kStreamFiles || source == kCacheFiles)
            GetArchiveFileSystemHandler().RemoveRedirect(prefix + name);
    }
    ArchiveStorageReader* archive = bundle.GetArchiveStorage();
    manager.MakeObjectUnpersistent(bundleID, kDontDestroyFromFile);
    DestroySingleObject(&bundle);
    for (const KavriStr& name : names)
    {
        if (IsSerializedFileName(name))
            manager.UnloadStream(prefix + name, true);
    }
    if (source == kArchiveFiles)
    {
        GetArchiveFileSystemHandler().RemoveArchive(archive);
        delete archive;
    }
}

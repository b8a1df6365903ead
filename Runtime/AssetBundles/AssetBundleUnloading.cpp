// Unloading asset bundles.
#include "Runtime/AssetBundles/AssetBundleUnloading.h"

#include <mutex>
#include <set>
#include <vector>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleFileNames.h"
#include "Runtime/AssetBundles/LoadedBundleRegistry.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
// The names of the bundle's files, from the content stream that holds them in memory.
bool CollectBundleFiles(const AssetBundle& bundle, std::vector<KavriStr>& names)
{
    const WebStream* stream = bundle.GetWebStream();
    const WebStreamFileWriter* writer = stream != nullptr ? stream->GetWriter() : nullptr;
    if (writer == nullptr || (writer->GetKind() != kLzmaToMemory && writer->GetKind() != kRawToMemory))
        return false;
    std::lock_guard<std::mutex> lock(writer->GetDirectoryMutex());
    for (const WebStreamFileEntry& entry : writer->GetDirectory())
        names.push_back(entry.name);
    return true;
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
    if (!CollectBundleFiles(bundle, names))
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
    }
    manager.MakeObjectUnpersistent(bundleID, kDontDestroyFromFile);
    DestroySingleObject(&bundle);
    for (const KavriStr& name : names)
    {
        if (IsSerializedFileName(name))
            manager.UnloadStream(prefix + name, true);
    }
}

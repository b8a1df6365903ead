#pragma once
// Loading a bundle from its download-cache entry in the background: the loading thread finds the
// entry of the URL and version, reads its "__info", renews its use and checks the files' CRC-32
// when one is expected (a mismatching entry is deleted); the main thread then opens the files
// and finds the bundle (LoadAssetBundleFromCacheFolder). Without a result the error text says
// why; `IsFatal` says that downloading again cannot help.
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"

class AssetBundle;

class LoadCachedAssetBundleOperation : public PreloadManagerOperation
{
public:
    LoadCachedAssetBundleOperation(const KavriStr& url, const Hash128& hash, uint32_t crc);

    void Perform() override;
    void IntegrationComplete() override;

    // The loaded bundle's instance ID, 0 without one.
    int GetResult() const { return m_Result; }
    AssetBundle* GetAssetBundle() const;
    const KavriStr& GetErrorText() const { return m_Error; }
    bool IsFatal() const { return m_Fatal; }

private:
    ~LoadCachedAssetBundleOperation() override = default;

    int m_Result = 0;
    KavriStr m_Url;
    KavriStr m_Error;
    Hash128 m_Hash;
    uint32_t m_CRC;
    bool m_Fatal = false;
    KavriStr m_Folder;                 // the entry, once found
    std::vector<KavriStr> m_FileNames; // its files, once read
};

// Starts loading a URL's cached bundle on the loading thread (queued with the preload manager);
// the caller owns the reference.
LoadCachedAssetBundleOperation* CreateLoadOperation(const KavriStr& url, const Hash128& hash, uint32_t crc);

// The CRC-32 of the files' bytes, in order, read from the folder in blocks of 64 KiB; a file that
// cannot be opened adds nothing, and one that reads short ends the sum (so it cannot match).
uint32_t ComputeCacheEntryCRC(const KavriStr& folder, const std::vector<KavriStr>& fileNames, bool& complete);

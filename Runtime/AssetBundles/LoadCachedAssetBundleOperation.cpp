// Loading a bundle from the download cache.
#include "Runtime/AssetBundles/LoadCachedAssetBundleOperation.h"

#include <cstdio>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/CacheInfoFiles.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

namespace
{
const size_t kCRCBlockSize = 65536;
}

uint32_t ComputeCacheEntryCRC(const KavriStr& folder, const std::vector<KavriStr>& fileNames, bool& complete)
{
    complete = true;
    uint32_t crc = kCRC32Start;
    std::vector<uint8_t> block(kCRCBlockSize);
    for (const KavriStr& name : fileNames)
    {
        File file;
        // Skipping a file leaves `complete` true, so only a differing sum can show that it was
        // missing.
        if (!file.Open(AppendPathName(folder, name), kReadPermission))
            continue;
        const uint64_t length = file.GetFileLength();
        uint64_t done = 0;
        while (done < length)
        {
            // A file of 150000 bytes is read as 65536, 65536 and 18928 bytes; an empty one never
            // enters the loop.
            const size_t wanted = size_t(length - done < kCRCBlockSize ? length - done : kCRCBlockSize);
            const size_t read = file.ReadAt(int64_t(done), block.data(), wanted);
            if (read != wanted)
            {
                complete = false;
                return CRC32Finish(crc);
            }
            // The state runs on from file to file, so the sum is that of the files joined together
            // and depends on the order of the names.
            crc = CRC32Update(crc, block.data(), read);
            done += read;
        }
    }
    return CRC32Finish(crc);
}

LoadCachedAssetBundleOperation* CreateLoadOperation(const KavriStr& url, const Hash128& hash, uint32_t crc)
{
    // The destructor is private, so the caller gives up its reference instead of deleting the
    // operation.
    LoadCachedAssetBundleOperation* operation = new LoadCachedAssetBundleOperation(url, hash, crc);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

LoadCachedAssetBundleOperation::LoadCachedAssetBundleOperation(const KavriStr& url, const Hash128& hash, uint32_t crc)
    : m_Url(url), m_Hash(hash), m_CRC(crc)
{
}

// Every failure returns with m_Folder still empty, which is how IntegrationComplete knows that
// there is nothing to open.
void LoadCachedAssetBundleOperation::Perform()
{
    CachingManager& manager = GetCachingManager();
    const KavriStr folder = manager.GetEntryFolder(m_Url, m_Hash);
    if (folder.empty())
    {
        m_Error = "Cannot find cache folder for " + m_Url;
        return;
    }
    std::vector<KavriStr> names;
    if (!ReadEntryInfo(folder, nullptr, &names))
    {
        m_Error = "Could not read __info file.";
        return;
    }
    // Renewed before the CRC pass, so the entry already counts as just used while its files are
    // being read.
    const uint64_t now = GetCacheTimeNow();
    WriteEntryInfo(folder, names, now);
    manager.GetCurrentCache().RenewEntry(folder, now);
    // Zero means that no check is wanted, so an expected CRC-32 that really is 0 cannot be
    // checked.
    if (m_CRC != 0)
    {
        bool complete = true;
        const uint32_t computed = ComputeCacheEntryCRC(folder, names, complete);
        // `complete` is tested as well, because the sum of a file cut short could still equal the
        // expected one by chance.
        if (computed != m_CRC || !complete)
        {
            // Removing the entry takes its "__info" along, so IsVersionCached no longer reports
            // the version and it can be downloaded afresh.
            DeleteFileOrDirectory(folder);
            char text[160];
            std::snprintf(text, sizeof(text),
                          "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load cached "
                          "AssetBundle",
                          m_CRC, computed);
            m_Error = text;
            return;
        }
    }
    // Set only once all checks have passed.
    m_Folder = folder;
    m_FileNames = names;
}

void LoadCachedAssetBundleOperation::IntegrationComplete()
{
    if (m_Folder.empty())
        return;
    AssetBundle* bundle = LoadAssetBundleFromCacheFolder(m_Folder, m_FileNames, m_Hash, m_Url, m_Error, m_Fatal);
    // Keeping the ID instead of the pointer means that a bundle destroyed later is looked up as
    // null by GetAssetBundle and leaves no dangling pointer.
    m_Result = bundle != nullptr ? bundle->GetInstanceID() : 0;
}

AssetBundle* LoadCachedAssetBundleOperation::GetAssetBundle() const
{
    return m_Result != 0 ? dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(m_Result)) : nullptr;
}

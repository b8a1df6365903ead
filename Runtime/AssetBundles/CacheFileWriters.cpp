// Writing a content stream's files into the download cache.
#include "Runtime/AssetBundles/CacheFileWriters.h"

#include "Runtime/AssetBundles/CacheInfoFiles.h"
#include "Runtime/AssetBundles/CachePaths.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"

namespace
{
// Turns a content stream into a cache entry in two steps shared by the LZMA and raw cache writers.
// PrepareCacheFolder deletes an earlier folder for the same URL and version, makes room and points
// targetFolder at a new temporary folder. FinalizeCacheFolder adds the file list, moves that
// folder to its final path and counts it in the cache. Both get the final path from
// FinalCacheFolder, so they must be given the same URL and hash.
KavriStr FinalCacheFolder(const KavriStr& cacheURL, const Hash128& versionHash)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    return GetCachePath(AppendPathName(cache.GetName(), GetCacheEntryName(cacheURL, versionHash)), false);
}
} // namespace

bool WebStreamFileWriter::PrepareCacheFolder(const KavriStr& cacheURL, const Hash128& versionHash)
{
    const KavriStr finalFolder = FinalCacheFolder(cacheURL, versionHash);
    if (finalFolder.empty())
    {
        SetErrorText("Couldn't create cache directory!");
        return false;
    }
    if (IsDirectoryCreated(finalFolder) && !DeleteFileOrDirectory(finalFolder))
    {
        SetErrorText("Couldn't remove existing cached file.");
        return false;
    }
    Cache& cache = GetCachingManager().GetCurrentCache();
    // FreeSpace deletes entries, so it runs only when the free bytes fall short of the stream's
    // total size.
    if (cache.GetFreeBytes() < int64_t(GetTotalSize()) && !cache.FreeSpace(GetTotalSize()))
    {
        SetErrorText("Not enough space in cache to write file.");
        return false;
    }
    targetFolder = GetCachingManager().MakeTempFolder();
    if (targetFolder.empty())
    {
        SetErrorText("Couldn't create cache directory!");
        return false;
    }
    return true;
}

bool WebStreamFileWriter::FinalizeCacheFolder(const KavriStr& cacheURL, const Hash128& versionHash)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    // Called for its side effect: it creates the game folder that the moved entry will lie in.
    GetCachePath(cache.GetName(), true);
    std::vector<KavriStr> names;
    {
        std::lock_guard<std::mutex> lock(directoryMutex);
        for (const WebStreamFileEntry& entry : directory)
            names.push_back(entry.name);
    }
    const size_t infoSize = WriteEntryInfo(targetFolder, names, GetCacheTimeNow());
    if (infoSize == 0)
    {
        SetErrorText("Couldn't write cache header file.");
        return false;
    }
    // The info file lies in the entry folder too, so its bytes join the size passed to AddEntry
    // below.
    bytesWritten += infoSize;
    // The lock file is closed and deleted before the move, or it would travel into the finished
    // entry.
    lockFile.Close();
    DeleteFileOrDirectory(AppendPathName(targetFolder, "__lock"));
    const KavriStr finalFolder = FinalCacheFolder(cacheURL, versionHash);
    if (finalFolder.empty() || !MoveFileOrDirectoryThroughFileSystem(targetFolder.c_str(), finalFolder.c_str()))
    {
        SetErrorText("Couldn't move cache data into place.");
        return false;
    }
    SetFileFlags(finalFolder, kFileFlagTemporary, 0);
    printf_console("%s cached to %s\n", cacheURL.c_str(), finalFolder.c_str());
    cache.AddEntry(finalFolder, bytesWritten);
    return true;
}

// One game's download cache: its entries, their space and their expiry.
#include "Runtime/AssetBundles/Cache.h"

#include <cstdio>
#include "Runtime/AssetBundles/CacheInfoFiles.h"
#include "Runtime/AssetBundles/CachePaths.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

// Keeps the account of one download cache folder: its entry folders, the bytes they take and when
// each was last used. Open takes the stored expiry and starts ReadIndex, which measures each
// subfolder and hands it to AddEntry to be counted or, when expired, deleted. FreeSpace, SetEntry
// and RenewEntry then work on the same time-ordered multimap, whose first element is the least
// recently used entry. The mutex is recursive because methods holding it call others that lock it
// again, as FreeSpace does with GetFreeBytes.
uint64_t GetFolderSize(const KavriStr& path)
{
    if (!IsDirectoryCreated(path))
        return 0;
    FolderContents contents;
    if (!GetFolderContents(path, contents))
        return 0;
    uint64_t size = 0;
    for (const KavriStr& inside : contents)
        size += IsDirectoryCreated(inside) ? GetFolderSize(inside) : GetFileLength(inside);
    return size;
}

Cache::Cache() { m_IndexThread.SetName("ReadCacheIndex"); }

Cache::~Cache() { StopIndexThread(); }

void Cache::StopIndexThread()
{
    // The ready flag doubles as the stop request: ReadIndex tests it before each folder, so the
    // join need not wait for the remaining ones.
    m_Ready.store(true, std::memory_order_release);
    m_IndexThread.WaitForExit(true);
}

KavriStr Cache::GetFolder() const { return GetCachePath(m_Name, false); }

bool Cache::Open(const KavriStr& name, bool startIndexThread)
{
    // The thread must be gone before m_Name changes, since ReadIndex reads the name through
    // GetFolder without the mutex.
    StopIndexThread();
    m_Name = name;
    m_Expiry = GetCacheTimeNow() + uint64_t(m_ExpirationDelay);
    uint64_t leastRecentlyUsed = 0;
    const KavriStr folder = GetFolder();
    if (!folder.empty())
        ReadFolderInfo(folder, m_Expiry, leastRecentlyUsed);
    if (!startIndexThread)
    {
        m_Ready.store(true, std::memory_order_release);
        return true;
    }
    // The flag must drop before the thread starts; left true, ReadIndex would leave its loop
    // before the first folder.
    m_Ready.store(false, std::memory_order_release);
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        m_UsedBytes = 0;
        m_Entries.clear();
    }
    if (!m_IndexThread.Run(IndexThreadEntry, this))
        ReadIndex();
    return true;
}

void* Cache::IndexThreadEntry(void* cache)
{
    static_cast<Cache*>(cache)->ReadIndex();
    return nullptr;
}

void Cache::ReadIndex()
{
    const KavriStr folder = GetFolder();
    FolderContents contents;
    if (!folder.empty() && IsDirectoryCreated(folder))
        GetFolderContents(folder, contents);
    for (const KavriStr& path : contents)
    {
        if (IsReady() || m_IndexThread.IsQuitSignaled())
            break;
        // Loose files, such as the folder's own "__info", are not entries and are passed over.
        if (IsDirectoryCreated(path))
            AddEntry(path, GetFolderSize(path));
    }
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    WriteFolderInfo(false);
    m_Ready.store(true, std::memory_order_release);
}

uint64_t Cache::GetUsedBytes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_UsedBytes;
}

uint64_t Cache::GetMaximumBytes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_MaximumBytes;
}

void Cache::SetMaximumBytes(uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_MaximumBytes = bytes;
}

int64_t Cache::GetFreeBytes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // When more is used than allowed, the unsigned difference wraps and the cast makes it
    // negative: a maximum of 100 with 130 used gives -30.
    return int64_t(m_MaximumBytes - m_UsedBytes);
}

size_t Cache::GetEntryCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Entries.size();
}

void Cache::SetExpirationDelay(int seconds)
{
    if (seconds > kMaxExpirationDelay)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Cache expiration may not be higher then %d", kMaxExpirationDelay);
        ErrorString(text);
        seconds = kMaxExpirationDelay;
    }
    m_ExpirationDelay = seconds < 0 ? 0 : seconds;
    WriteFolderInfo(true);
}

void Cache::AddEntry(const KavriStr& path, uint64_t size)
{
    uint64_t time = 0;
    ReadEntryInfo(path, &time, nullptr);
    const uint64_t now = GetCacheTimeNow();
    // A time of 0, as when the info file is missing, never counts as expired. With a delay of 100,
    // an entry stamped 1000 is kept at 1100 and deleted at 1101.
    if (time > 0 && time + uint64_t(m_ExpirationDelay) < now)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_UsedBytes += size;
    m_Entries.emplace(time, CacheEntry{path, size});
}

bool Cache::FreeSpace(uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto entry = m_Entries.begin();
    // Free space is worked out anew after each deletion. With a maximum of 100, 90 used and 30
    // asked for, deleting a 15-byte entry leaves 25 free and the loop goes on; a further 10-byte
    // entry gives 35 and ends it.
    while (GetFreeBytes() < int64_t(bytes) && entry != m_Entries.end())
    {
        const KavriStr& path = entry->second.path;
        if (IsDirectoryCreated(path) && !IsFileLocked(path) && m_FoldersInUse.count(path) == 0 &&
            DeleteFileOrDirectory(path))
        {
            // The amount taken off is capped at the used total, so the unsigned counter stops at 0
            // instead of wrapping.
            m_UsedBytes -= entry->second.size < m_UsedBytes ? entry->second.size : m_UsedBytes;
            // `path` refers into the erased entry and must not be used after this.
            entry = m_Entries.erase(entry);
        }
        else
            ++entry;
    }
    return GetFreeBytes() >= int64_t(bytes);
}

void Cache::SetEntry(const KavriStr& path, uint64_t size, uint64_t time)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The map is keyed by time, so a path can only be found by walking the entries.
    for (auto entry = m_Entries.begin(); entry != m_Entries.end(); ++entry)
        if (entry->second.path == path)
        {
            m_UsedBytes -= entry->second.size < m_UsedBytes ? entry->second.size : m_UsedBytes;
            m_Entries.erase(entry);
            break;
        }
    if (size == 0)
        return;
    m_UsedBytes += size;
    m_Entries.emplace(time, CacheEntry{path, size});
}

void Cache::RenewEntry(const KavriStr& path, uint64_t time)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (auto entry = m_Entries.begin(); entry != m_Entries.end(); ++entry)
    {
        if (entry->second.path != path)
            continue;
        // A map key cannot be changed in place, so the entry is copied out before the erase and
        // inserted again under the new time. The used bytes stay the same.
        CacheEntry renewed = entry->second;
        m_Entries.erase(entry);
        m_Entries.emplace(time, renewed);
        return;
    }
}

uint64_t Cache::LeastRecentlyUsedTime() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Entries.empty() ? 0 : m_Entries.begin()->first;
}

void Cache::WriteFolderInfo(bool renew)
{
    const KavriStr folder = m_Name.empty() ? GetCacheRoot() : GetFolder();
    if (folder.empty() || !IsDirectoryCreated(folder))
        return;
    if (renew)
        m_Expiry = GetCacheTimeNow() + uint64_t(m_ExpirationDelay);
    WriteFolderInfoFile(folder, m_Expiry, LeastRecentlyUsedTime());
}

bool Cache::CleanCache()
{
    // The join must come before the lock: ReadIndex needs the mutex to finish, so waiting for it
    // with the mutex held would deadlock.
    if (!IsReady())
        StopIndexThread();
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!DeleteCacheFolder(m_Name))
        return false;
    m_UsedBytes = 0;
    m_Entries.clear();
    return true;
}

void Cache::AddFolderInUse(const KavriStr& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The set keeps duplicates: a folder added twice must be removed twice before FreeSpace may
    // delete it.
    m_FoldersInUse.insert(path);
}

void Cache::RemoveFolderInUse(const KavriStr& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    auto found = m_FoldersInUse.find(path);
    // Erasing through the iterator drops one hold; erasing by path would drop them all.
    if (found != m_FoldersInUse.end())
        m_FoldersInUse.erase(found);
}

bool Cache::IsFolderInUse(const KavriStr& path) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_FoldersInUse.count(path) != 0;
}

// The download cache's manager.
#include "Runtime/AssetBundles/CachingManager.h"

#include "Runtime/AssetBundles/CacheInfoFiles.h"
#include "Runtime/AssetBundles/CachePaths.h"
#include "Runtime/Foundation/Utility/GUID.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

CachingManager& GetCachingManager()
{
    // The lambda finishes Initialise before the pointer is stored, and C++ makes other first
    // callers wait for it. Initialise must therefore not call GetCachingManager itself.
    static CachingManager* s_Manager = [] {
        CachingManager* manager = new CachingManager();
        manager->Initialise();
        return manager;
    }();
    return *s_Manager;
}

void CachingManager::Initialise()
{
    m_IndexList.clear();
    m_IndexListBuilt = false;
    // The current cache comes first: opening it renews its folder's expiry, so the deletion of
    // expired folders that follows does not take the game's own folder. The limit is 2^63 - 1
    // bytes, in practice none.
    OpenCache(GetCacheFolderName(), 0x7FFFFFFFFFFFFFFFull);
    DeleteExpiredCaches();
    CleanTempFolders();
    m_Enabled = true;
}

void CachingManager::OpenCache(const KavriStr& name, uint64_t maximumBytes)
{
    // The old Cache is destroyed here, so references from GetCurrentCache end with it. The first
    // Open starts no index thread; the folder info and the limit are set before the second Open
    // starts one.
    m_Cache.reset(new Cache());
    m_Cache->Open(name, false);
    if (IsDirectoryCreated(m_Cache->GetFolder()))
        m_Cache->WriteFolderInfo(true);
    m_Cache->SetMaximumBytes(maximumBytes);
    m_Cache->Open(name, true);
}

KavriStr CachingManager::GetEntryFolder(const KavriStr& url, const Hash128& hash) const
{
    // Only builds the path and makes no folder, so a result that is not empty does not show that
    // the entry exists.
    const KavriStr entry = AppendPathName(m_Cache->GetName(), GetCacheEntryName(url, hash));
    return GetCachePath(entry, false);
}

bool CachingManager::IsVersionCached(const KavriStr& url, const Hash128& hash) const
{
    const KavriStr folder = GetEntryFolder(url, hash);
    std::vector<KavriStr> names;
    return !folder.empty() && ReadEntryInfo(folder, nullptr, &names);
}

bool CachingManager::MarkAsUsed(const KavriStr& url, const Hash128& hash)
{
    const KavriStr folder = GetEntryFolder(url, hash);
    std::vector<KavriStr> names;
    if (folder.empty() || !ReadEntryInfo(folder, nullptr, &names))
        return false;
    // One time serves both "__info" and the index, so that the two agree on the last use.
    const uint64_t now = GetCacheTimeNow();
    WriteEntryInfo(folder, names, now);
    m_Cache->RenewEntry(folder, now);
    return true;
}

bool CachingManager::CleanCacheFolder(const KavriStr& name)
{
    // An empty name means the whole root. A name such as "../x" contains "/", so it gives an empty
    // path and is refused below.
    const KavriStr folder = name.empty() || IsPlainCacheFolderName(name) ? GetCachePath(name, false) : KavriStr();
    if (folder.empty() || !IsDirectoryCreated(folder) || IsFileLocked(folder))
        return false;
    // Forgotten before the deletion, as these caches were opened on folders about to go. This
    // empties the vector that GetCacheIndexList handed out; its next call rebuilds it.
    m_IndexList.clear();
    m_IndexListBuilt = false;
    return DeleteCacheFolder(name);
}

KavriStr CachingManager::MakeTempFolder()
{
    GUID guid;
    guid.Init();
    return GetCachePath(AppendPathName("Temp", GUIDToString(guid)), true);
}

void CachingManager::ReleaseFolder(const KavriStr& entryFolder) { m_Cache->RemoveFolderInUse(entryFolder); }

const std::vector<std::unique_ptr<Cache>>& CachingManager::GetCacheIndexList()
{
    // The flag decides, not the list's size: a root without game folders gives an empty list that
    // still counts as built.
    if (!m_IndexListBuilt)
    {
        EnumerateCaches(m_IndexList, true);
        m_IndexListBuilt = true;
    }
    return m_IndexList;
}

void CachingManager::EnumerateCaches(std::vector<std::unique_ptr<Cache>>& caches, bool startIndexThreads)
{
    caches.clear();
    const KavriStr root = GetCacheRoot();
    FolderContents contents;
    if (root.empty() || !IsDirectoryCreated(root) || !GetFolderContents(root, contents))
        return;
    const uint64_t now = GetCacheTimeNow();
    for (const KavriStr& path : contents)
    {
        const KavriStr name = GetLastPathNameComponent(path);
        if (name == "Temp" || !IsDirectoryCreated(path))
            continue;
        std::unique_ptr<Cache> cache(new Cache());
        cache->Open(name, startIndexThreads);
        // A folder whose expiry equals the current time is still kept.
        if (cache->GetExpiry() < now)
        {
            cache.reset();
            DeleteFileOrDirectory(path);
            continue;
        }
        caches.push_back(std::move(cache));
    }
}

void CachingManager::DeleteExpiredCaches()
{
    // The list is thrown away; the deletion happens while enumerating, and index threads would be
    // wasted on such short-lived caches.
    std::vector<std::unique_ptr<Cache>> caches;
    EnumerateCaches(caches, false);
}

void CachingManager::CleanTempFolders()
{
    const KavriStr temp = GetCachePath("Temp", false);
    FolderContents contents;
    if (temp.empty() || !IsDirectoryCreated(temp) || !GetFolderContents(temp, contents))
        return;
    for (const KavriStr& path : contents)
    {
        // A folder stays only when it has a "__lock" and is reported locked; a "__lock" left
        // behind that nobody holds does not keep it.
        if (!IsFileCreated(AppendPathName(path, "__lock")) || !IsFileLocked(path))
            DeleteFileOrDirectory(path);
    }
}

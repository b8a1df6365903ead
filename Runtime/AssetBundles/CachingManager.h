#pragma once
// The download cache's owner: the current game's Cache, whether caching is enabled, and the
// operations scripts reach through KavriEngine.Caching and cached downloads use: whether a URL's
// version is cached, marking it used, cleaning, temporary folders for downloads being written,
// and the list of every game's cache. Created on first use and never destroyed; main thread,
// except where noted.
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/AssetBundles/Cache.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"

class CachingManager
{
public:
    CachingManager() = default;
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Opens the game's cache (GetCacheFolderName), deletes expired game folders and abandoned
    // temporary folders, and enables caching.
    void Initialise();
    // Replaces the current cache with the named one, renewing its folder's expiry.
    void OpenCache(const KavriStr& name, uint64_t maximumBytes);
    Cache& GetCurrentCache() { return *m_Cache; }

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    // The entry folder of a URL and version in the current cache; empty without a cache root.
    KavriStr GetEntryFolder(const KavriStr& url, const Hash128& hash) const;
    // The entry exists with a readable "__info".
    bool IsVersionCached(const KavriStr& url, const Hash128& hash) const;
    // Renews the entry's last-use time (its "__info" and the index); false when it is not cached.
    bool MarkAsUsed(const KavriStr& url, const Hash128& hash);
    // Deletes the named game folder (DeleteCacheFolder) and forgets the list of caches built
    // before. True when it was deleted.
    bool CleanCacheFolder(const KavriStr& name);
    // A new folder under the root's "Temp" for a download being written; empty when it cannot be
    // made. Any thread.
    KavriStr MakeTempFolder();
    // A bundle loaded from the entry folder is gone: the folder may be freed again. Any thread.
    void ReleaseFolder(const KavriStr& entryFolder);
    // Every game's cache under the root (built once, each reading its index on its own thread).
    const std::vector<std::unique_ptr<Cache>>& GetCacheIndexList();

private:
    // Lists the game folders under the root; expired ones are deleted instead.
    void EnumerateCaches(std::vector<std::unique_ptr<Cache>>& caches, bool startIndexThreads);
    void DeleteExpiredCaches();
    void CleanTempFolders();

    std::unique_ptr<Cache> m_Cache{new Cache()};
    std::vector<std::unique_ptr<Cache>> m_IndexList;
    bool m_IndexListBuilt = false;
    bool m_Enabled = false;
};

// The manager, created and initialised on first use.
CachingManager& GetCachingManager();

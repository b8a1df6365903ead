#pragma once
// One game's download cache: its folder under the cache root, the entries in it (one folder per
// cached download) ordered by last use, the bytes they take and the most they may take, and the
// expiry of the folder and of single entries. Opening a cache reads its entries on a thread of
// its own ("ReadCacheIndex"); until that is done (IsReady) the counts are incomplete.
//
// Invariants:
// - The entries, the used bytes and the set of folders in use are read and changed under the
//   cache's mutex (the index thread, the main thread, a stream's thread writing into the cache
//   and the loading thread all reach them).
// - FreeSpace deletes only entries whose folder is not locked and not in use by a loaded bundle,
//   in one pass from the least recently used; a folder that cannot be deleted stays counted.
// - Times are 64-bit seconds since 1970.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Threads/Thread.h"

struct CacheEntry
{
    KavriStr path;
    uint64_t size;
};

class Cache
{
public:
    // 150 days: the default and the largest expiration delay.
    static const int kMaxExpirationDelay = 12960000;

    Cache();
    // Stops the index thread and joins it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Names the cache (its game folder under the cache root; empty: the root itself), takes its
    // stored expiry, and reads the entries on the index thread (or marks the cache ready at once).
    bool Open(const KavriStr& name, bool startIndexThread);
    const KavriStr& GetName() const { return m_Name; }
    // The game folder; empty without a cache root.
    KavriStr GetFolder() const;

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    // Asks the index thread to stop and joins it.
    void StopIndexThread();

    uint64_t GetExpiry() const { return m_Expiry; }
    uint64_t GetUsedBytes() const;
    uint64_t GetMaximumBytes() const;
    void SetMaximumBytes(uint64_t bytes);
    // The maximum minus the used bytes (negative when over).
    int64_t GetFreeBytes() const;
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    // Stores the delay (a delay above kMaxExpirationDelay logs an error and is clamped; a
    // negative one counts as 0) and renews the folder's expiry.
    void SetExpirationDelay(int seconds);

    // Counts an entry folder: an entry whose "__info" time is older than the expiration delay is
    // deleted instead.
    void AddEntry(const KavriStr& path, uint64_t size);
    // Deletes unused entries from the least recently used until `bytes` are free; true when they
    // are.
    bool FreeSpace(uint64_t bytes);
    // Moves the entry of the path to the given last-use time.
    void RenewEntry(const KavriStr& path, uint64_t time);
    // Counts the entry of the path at `size` bytes, last used at `time`, in place of what was
    // counted for it (an entry written or grown while the cache is open); a size of 0 (a folder
    // deleted) forgets the entry.
    void SetEntry(const KavriStr& path, uint64_t size, uint64_t time);
    // Writes the game folder's "__info" when the folder exists; `renew` sets the expiry to now
    // plus the delay first.
    void WriteFolderInfo(bool renew);
    // Stops the index thread, deletes the game folder (refused while something in it is locked)
    // and forgets the entries; true when the folder was deleted.
    bool CleanCache();

    // The entry folders loaded bundles hold.
    void AddFolderInUse(const KavriStr& path);
    void RemoveFolderInUse(const KavriStr& path);
    bool IsFolderInUse(const KavriStr& path) const;
    // The number of entries counted.
    size_t GetEntryCount() const;
    std::recursive_mutex& GetMutex() const { return m_Mutex; }

private:
    static void* IndexThreadEntry(void* cache);
    void ReadIndex();
    uint64_t LeastRecentlyUsedTime() const;

    KavriStr m_Name;
    uint64_t m_Expiry = 0x7FFFFFFF;
    uint64_t m_UsedBytes = 0;
    uint64_t m_MaximumBytes = 0x7FFFFFFFFFFFFFFFull;
    int m_ExpirationDelay = kMaxExpirationDelay;
    Thread m_IndexThread;
    mutable std::recursive_mutex m_Mutex;
    std::atomic<bool> m_Ready{false};
    std::multimap<uint64_t, CacheEntry> m_Entries; // by last-use time, equal times in insertion order
    std::multiset<KavriStr> m_FoldersInUse;
};

// The size of a folder's files, recursively, in 64 bits; 0 for a path that is no folder.
uint64_t GetFolderSize(const KavriStr& path);

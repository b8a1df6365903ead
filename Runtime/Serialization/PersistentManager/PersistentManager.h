#pragma once
// The persistent manager: the one registry through which serialized files become sources of
// objects.
//
// Every file objects are read from is known under a path and a global file index that it keeps
// for the whole run. Each object stored in a registered file, named by (global file index, local
// identifier in the file), maps to a positive even instance ID and back. Files are opened on
// demand; for every open file two tables translate the file's own numbering of its external
// references into global file indices. Objects destroyed while they came from a file are
// remembered so that they are not read again.
//
// Loading happens in two halves: on any thread an object is produced, read and given its
// threaded awake inside the activation map; on the main thread it is entered in the instance-ID
// table and awoken (AwakeFromLoad). Whole batches are awoken through an AwakeFromLoadQueue.
//
// Locks, in the order in which they may be nested: the manager mutex (Lock/Unlock), the
// integration mutex (activation map), the object-creation lock of the instance-ID table
// (LockObjectCreation, Object.h); the external-stream mutex is innermost. All are recursive.
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/PersistentObjectHooks.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager/SerializedObjectIdentifier.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"

class SerializedFile;
class ResourceImage;
struct ExternalFileRef;
class Remapper;
struct ActivationEntry;
struct ActivationMap;

// One per global file index.
struct StreamEntry
{
    SerializedFile* stream = nullptr;                               // the open file (one reference held), or null
    int64_t highestLocalIdentifier = 0;                             // largest local identifier the file ever had
    dynamic_array<int64_t>* destroyedObjects = nullptr;             // owned, sorted; null until an object is destroyed
    ResourceImage* resourceImages[3] = {nullptr, nullptr, nullptr}; // owned side files while open
    // The file was there but could not be opened (damaged): later accesses do not try again,
    // so its corruption is reported once, not once per reference. Cleared when the entry closes.
    bool failedToOpen = false;

    bool IsDestroyed(int64_t localIdentifier) const;
    void AddDestroyed(int64_t localIdentifier);
};

// A sorted table of (key, value) pairs searched by binary search.
class FileIndexRemap
{
public:
    // Inserts in order, or replaces the value of a present key.
    void Set(int32_t key, int32_t value);
    // True and the value when the key is present.
    bool Find(int32_t key, int32_t& value) const;
    void Clear() { m_Pairs.clear(); }
    size_t Size() const { return m_Pairs.size(); }

private:
    dynamic_array<std::pair<int32_t, int32_t>> m_Pairs;
};

// Progress of a batch load (the preload operations pass it).
struct LoadProgress
{
    typedef void Callback(Object* object, void* userData);

    float* output = nullptr; // receives maximum * processed / total (1 when total is 0)
    float maximum = 0.9f;
    float total = 0.0f;
    float processed = 0.0f;
    Callback* callback = nullptr; // called for every object read
    void* userData = nullptr;

    // Counts one item (loaded or skipped) and updates the output.
    void ItemProcessed();
};

class PersistentManager : public SerializedObjectIdentifierRemapper
{
public:
    // The options a file is opened with when it is one of the built-in resource files.
    enum
    {
        kBuiltinResourceFileOption = 0x1000000
    };
    // The block size files are read through.
    enum
    {
        kCacheBlockSize = 7168
    };

    PersistentManager(int options, int cacheCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- Path registry (callers hold the manager mutex unless noted "locked") ---
    virtual int ExternalFileRefToFileIndex(const ExternalFileRef& ref, bool create);
    // The file index of a path (ASCII case-insensitive); -1 when unknown and create is false.
    virtual int PathToFileIndex(const KavriStr& path, bool create) = 0;
    // The path as it was first registered; empty for an unknown index.
    virtual KavriStr FileIndexToPath(int fileIndex) const = 0;
    virtual ExternalFileRef FileIndexToExternalFileRef(int fileIndex) const;
    int GetFileCount() const { return static_cast<int>(m_Streams.size()); }

    // Adds "from" -> "to" unless "from" already has a remapping; an empty "to" removes it.
    void SetPathRemap(const KavriStr& from, const KavriStr& to);
    // The remapped path, else the path made absolute by the file system.
    KavriStr RemapPath(const KavriStr& path) const;
    bool IsFileLoaded(const KavriStr& path); // locked
    // The open file of a path, registered and opened on demand; null when it cannot be opened.
    SerializedFile* GetSerializedFile(const KavriStr& path);
    // The entry of an index, opening its file when needed (stream stays null on failure).
    StreamEntry& GetStreamEntry(int fileIndex);
    // Opens a file (or a byte range of it) as an external stream under a path name.  Locked.
    bool LoadFileStream(const KavriStr& pathName, const KavriStr& filePath, int options, int64_t readOffset = 0,
                        int64_t endOffset = -1);
    bool IsExternalStreamLoaded(const KavriStr& path);
    // Closes the path's file and empties its index tables; mappings and destroyed lists stay
    // (the latter unless releaseDestroyed).  Locked.
    void UnloadStream(const KavriStr& path, bool releaseDestroyed);
    // Closes every open file that is neither an external stream nor holds destroyed objects.
    void UnloadUnusedStreams();

    // --- Identifiers ---
    int GetInstanceIDFromPathAndFileID(const KavriStr& path, int64_t localIdentifier);                   // locked
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier); // locked
    // Relative to the active read / write file (SerializedObjectIdentifierRemapper).
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                     int32_t& instanceID) override;
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                     LocalSerializedObjectIdentifier& identifier) override;
    // Removes every instance-ID mapping of the path's file; false when the path is unknown.
    bool ForgetFileMappings(const KavriStr& path);
    // Adds the IDs of the file's objects that are in the instance-ID table.
    void GetLoadedInstanceIDsAtPath(const KavriStr& path, std::set<int32_t>& instanceIDs);
    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
    // Moves the file-object counter to at least 10000 and calls Object::DoneLoadingManagers.
    void DoneLoadingManagers();

    // Preallocated ID ranges: every object of one file gets base + 2 * local identifier without
    // map entries. Opening fails (false, nothing changes) when the range would leave 32 bits.
    bool PreallocateInstanceIDRange(int fileIndex, int64_t largestLocalIdentifier);
    void ClearPreallocatedInstanceIDRange();
    int GetHighestInstanceID();

    int GetActiveReadFileIndex() const { return m_ActiveReadFileIndex; }
    void SetActiveWriteFileIndex(int fileIndex) { m_ActiveWriteFileIndex = fileIndex; }

    // --- Queries on file contents (open the file on demand) ---
    bool IsObjectAvailable(int instanceID);
    int GetSerializedClassID(const KavriStr& path, int64_t localIdentifier);
    int GetSerializedClassIDOfInstance(int instanceID);
    void GetLoadableFileIDs(const KavriStr& path, dynamic_array<int64_t>& localIdentifiers);
    void GetLoadableFileIDsAndClassIDs(const KavriStr& path, dynamic_array<int64_t>& localIdentifiers,
                                       dynamic_array<int32_t>& classIDs);

    // --- Loading and awakening ---
    Object* ProduceObject(SerializedFile& file, int fileIndex, int64_t localIdentifier, int instanceID);
    ActivationEntry* CreateActivationEntry(SerializedFile& file, int fileIndex, int64_t localIdentifier, int instanceID,
                                           bool readRequested);
    // The same with the integration mutex already held.
    ActivationEntry* CreateActivationEntryLocked(SerializedFile& file, int fileIndex, int64_t localIdentifier,
                                                 int instanceID, bool readRequested);
    // Reads the object into the activation map (any thread); null when it cannot be loaded.
    Object* LoadObjectThreaded(int instanceID);
    // Table, then activation map, else produced into the activation map without reading.
    Object* FindObjectThreadSafe(int instanceID);
    void LoadRemainingActivationEntries();
    // Main thread: registers and awakes everything in the activation map.
    void IntegrateAllThreadedObjects();
    // Main thread: the object loaded, registered and awoken; null when it cannot be.
    Object* ReadObject(int instanceID);
    // Main thread, caller holds the integration mutex (always released): the object of a
    // complete entry, removed, registered and awoken with kLoadedFromFileAwakeFromLoad.
    Object* TakeCompletedObject(int instanceID);
    Object* FindInActivationMap(int instanceID);
    Object* FindCompletedInActivationMap(int instanceID);
    // Reads the listed objects into the activation map.
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // Reads a whole file's objects (count -1) or the listed ones into the activation map; the
    // IDs go to instanceIDs when given. 0 on success, 1 when the file cannot be opened.
    int LoadFileCompletelyThreaded(const KavriStr& path, const int64_t* localIdentifiers, int32_t* instanceIDs,
                                   int count, bool preallocateIDs, LoadProgress* progress);
    // Sets to 0 every ID already in the activation map or in the instance-ID table.
    void FilterNotLoadedInstanceIDs(int32_t* instanceIDs, int count);
    void MoveObjectsToQueue(const int32_t* instanceIDs, int count, AwakeFromLoadQueue& queue);
    void MoveActivationMapToQueue(AwakeFromLoadQueue& queue);
    // The IDs of every activation-map entry (for a loading operation's integration queue).
    void GetActivationMapIDs(dynamic_array<int32_t>& instanceIDs);
    template<class Fifo> void PostActivationMapIDs(Fifo& fifo)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        GetActivationMapIDs(ids);
        for (int32_t id : ids)
            fifo.Push(id);
    }
    size_t GetActivationMapSize();
    // Main thread: reads the object again from its file and awakes it again.
    bool ReloadFromDisk(Object* object);

    // --- Locks ---
    void Lock()
    {
        m_Mutex.Lock();
        if (m_LockDepth++ == 0)
            m_LockOwner.store(uintptr_t(pthread_self()), std::memory_order_relaxed);
    }
    void Unlock()
    {
        if (--m_LockDepth == 0)
            m_LockOwner.store(0, std::memory_order_relaxed);
        m_Mutex.Unlock();
    }
    // Whether the calling thread holds the manager's lock (then locking again is not needed).
    bool IsLockedByCurrentThread() const
    {
        return m_LockOwner.load(std::memory_order_relaxed) == uintptr_t(pthread_self());
    }
    EngineMutex& GetIntegrationMutex() { return m_IntegrationMutex; }

    // Main thread: loads every loadable object of a file (no preallocation), then registers and
    // awakes them. 0 on success, 1 when the file cannot be opened.
    int LoadFileCompletely(const KavriStr& path);

protected:
    void AddStreamEntry();

private:
    friend struct PersistentManagerInternal;

    void BuildFileIndexTables(int fileIndex);
    void CloseStreamEntry(int fileIndex, bool releaseDestroyed);
    // Translates, opens and checks; the file and local identifier of a loadable ID.
    bool ResolveLoadable(int instanceID, SerializedObjectIdentifier& identifier, SerializedFile*& file);
    // Resolves a loadable ID and creates its activation entry; null when it cannot be loaded.
    ActivationEntry* CreateActivationEntryForID(int instanceID, bool readRequested,
                                                SerializedObjectIdentifier& identifier, SerializedFile*& file);
    // The loadable identifiers of a file, and their class IDs when asked for.
    void CollectLoadableFileIDs(const KavriStr& path, dynamic_array<int64_t>& localIdentifiers,
                                dynamic_array<int32_t>* classIDs);
    // Reads the object with the file active, runs its threaded awake and marks its entry complete.
    void ReadObjectIntoEntry(SerializedFile& file, int fileIndex, int64_t localIdentifier, Object& object,
                             bool persistent);
    // The two halves of ReadObjectIntoEntry: reading (no lock held), then, under the integration
    // mutex, the threaded awake and marking the entry complete.
    void ReadObjectData(SerializedFile& file, int fileIndex, int64_t localIdentifier, Object& object, bool persistent);
    void CompleteActivationEntryLocked(Object& object);
    bool IsExternalStreamNoLock(const KavriStr& path) const;
    // The instance ID of a reference stored in the given file; 0 for null or unresolvable.
    int LocalIdentifierToInstanceIDInFile(int fileIndex, const LocalSerializedObjectIdentifier& identifier);
    // Reads the scripts of the file's script components that are stored in other files and are
    // not in memory yet (the file's script types), before the file's own objects are read.
    void LoadExternalScriptTypesThreaded(int fileIndex, const SerializedFile& file);
    // The phases of LoadFileCompletelyThreaded. The instance IDs of the listed objects: from a
    // preallocated range when asked for and every identifier fits one (then true), else mapped
    // one by one with the IDs of objects already loaded set to 0.
    bool AssignFileInstanceIDs(const KavriStr& path, int fileIndex, const int64_t* localIdentifiers,
                               int32_t* instanceIDs, int count, bool preallocateIDs);
    // Produces, reads and completes the listed objects, a batch at a time.
    void ReadFileObjectsInBatches(SerializedFile& file, int fileIndex, const int64_t* localIdentifiers,
                                  const int32_t* instanceIDs, int count, bool persistent, LoadProgress* progress);
    // With the integration mutex held: the activation entries of one batch; batch[i] gets the
    // object to read for the i-th identifier, null when there is none to read.
    void ProduceBatchLocked(SerializedFile& file, int fileIndex, const int64_t* localIdentifiers,
                            const int32_t* instanceIDs, int size, Object** batch);
    // Counts a read batch as progress, completes its entries and reports its objects.
    void CompleteBatch(Object* const* batch, int size, LoadProgress* progress);

    dynamic_array<StreamEntry> m_Streams;
    std::vector<FileIndexRemap> m_GlobalToLocal;
    std::vector<FileIndexRemap> m_LocalToGlobal;
    Remapper* m_Remapper;
    std::vector<std::pair<KavriStr, KavriStr>> m_PathRemaps; // sorted by "from", case-insensitive
    int m_ActiveReadFileIndex;
    int m_ActiveWriteFileIndex;
    std::multiset<KavriStr> m_ExternalStreams;
    EngineMutex m_Mutex;
    std::atomic<uintptr_t> m_LockOwner{0}; // the holding thread's pthread_self(), 0 when free
    int m_LockDepth = 0;                   // written by the holding thread only
    EngineMutex m_IntegrationMutex;
    EngineMutex m_ExternalStreamMutex;
    ActivationMap* m_ActivationMap;
    int m_Options;
    int m_CacheCount;
};

// The player's manager: paths kept in an ordered map of their lower-cased form.
class PathPersistentManager : public PersistentManager
{
public:
    PathPersistentManager(int options, int cacheCount);
    ~PathPersistentManager() override;

    int PathToFileIndex(const KavriStr& path, bool create) override;
    KavriStr FileIndexToPath(int fileIndex) const override;

private:
    std::map<KavriStr, int> m_PathToIndex;
    std::vector<KavriStr> m_IndexToPath;
};

// The one instance; null before creation and after clean-up.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
// Creates the player's manager (label kMemManager), installs the object model's persistent
// hooks and the identifier remapper, and enters the standard type converters.
PersistentManager* CreatePersistentManager(int cacheCount = 2);
// Deletes the manager, withdraws the hooks and empties the converter table.
void CleanupPersistentManager();

// Scoped manager mutex.
struct PersistentManagerAutoLock
{
    explicit PersistentManagerAutoLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~PersistentManagerAutoLock() { m_Manager.Unlock(); }
    PersistentManagerAutoLock(const PersistentManagerAutoLock&) = delete;
    PersistentManagerAutoLock& operator=(const PersistentManagerAutoLock&) = delete;

private:
    PersistentManager& m_Manager;
};

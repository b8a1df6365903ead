#pragma once
// The persistent manager's two-way map between file objects (file index, local identifier) and
// positive even instance IDs, with the preallocated ID range of a whole level file. Callers hold
// the manager mutex.
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Containers/HashMapAllocator.h"
#include "Runtime/Foundation/Hash/ConsecutiveKeyHash.h"
#include "Runtime/Serialization/PersistentManager/ActivationMap.h"
#include "Runtime/Serialization/PersistentManager/SerializedObjectIdentifier.h"

// Hash of a file object for the remapper's lookup index. A file's objects mostly have runs of
// consecutive local identifiers; the file index goes into the high bits, so the runs of
// different files land apart.
struct SerializedObjectIdentifierHashFunctor
{
    size_t operator()(const SerializedObjectIdentifier& identifier) const
    {
        const uint64_t file = uint64_t(uint32_t(identifier.serializedFileIndex)) << 40;
        return HashConsecutiveKeys(static_cast<uint64_t>(identifier.localIdentifierInFile) ^ file);
    }
};

// Map nodes come from one pool so that mapping tens of thousands of objects makes no heap
// traffic. Requests larger than a block (never a map node) go to the heap.
template<class T> class RemapperPoolAllocator
{
public:
    typedef T value_type;
    template<class U> friend class RemapperPoolAllocator;

    explicit RemapperPoolAllocator(MemoryPool* pool) noexcept : m_Pool(pool) {}
    template<class U> RemapperPoolAllocator(const RemapperPoolAllocator<U>& other) noexcept : m_Pool(other.m_Pool) {}

    T* allocate(size_t count)
    {
        if (count * sizeof(T) <= m_Pool->GetBlockSize())
            return static_cast<T*>(m_Pool->Allocate());
        return static_cast<T*>(KAVRI_MALLOC(kMemPoolAlloc, count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count)
    {
        if (count * sizeof(T) <= m_Pool->GetBlockSize())
            m_Pool->Deallocate(pointer);
        else
            KAVRI_FREE(kMemPoolAlloc, pointer);
    }

    template<class U> bool operator==(const RemapperPoolAllocator<U>& other) const noexcept
    {
        return m_Pool == other.m_Pool;
    }
    template<class U> bool operator!=(const RemapperPoolAllocator<U>& other) const noexcept
    {
        return m_Pool != other.m_Pool;
    }

private:
    MemoryPool* m_Pool;
};

class Remapper
{
public:
    enum
    {
        kPoolBlockSize = 64,
        kPoolChunkSize = 16384
    };
    static constexpr float kIndexMaxLoadFactor = 0.5f; // the library's default growth rule

    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // The ID of a file object, made when it has none: 0 for file -1; inside an active
    // preallocated range base + 2 * local identifier; else the mapped ID or the next free one.
    int GetOrGenerateInstanceID(const SerializedObjectIdentifier& identifier)
    {
        // Inside the preallocated range the ID is computed (every object and reference of a
        // level file). Identifiers outside [0, largest] (a pointer met while loading the file
        // to an object the load did not size the range for) take the ordinary path: computing
        // them would collide with other IDs.
        if (identifier.serializedFileIndex == m_PreallocatedFileIndex && m_PreallocatedFileIndex != -1 &&
            uint64_t(identifier.localIdentifierInFile) <= uint64_t(m_PreallocatedLargest))
            return static_cast<int>(m_PreallocatedBase + 2 * identifier.localIdentifierInFile);
        return MapInstanceID(identifier);
    }
    // True and the identifier of a mapped (or preallocated) ID; else false and {-1, 0}.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;
    bool IsInstanceIDMapped(int instanceID) const;
    void RemoveInstanceID(int instanceID);
    // Removes every mapping of a file and appends the IDs it had to `removed` (when given).
    void RemoveFile(int fileIndex, dynamic_array<int32_t>* removed);
    // Appends the mapped IDs of a file.
    void GetAllFileInstanceIDs(int fileIndex, dynamic_array<int32_t>& instanceIDs) const;

    // Room in the hashed indexes for `count` more mappings: one growth up front instead of a
    // rehash every time they double while a whole file is mapped.
    void ReserveMappings(size_t count);

    // Opens the range for a file whose largest local identifier is `largest`; false (nothing
    // changes) when the range would not fit in positive 32-bit IDs.
    bool PreallocateIDs(int fileIndex, int64_t largest);
    void ClearPreallocatedIDs();
    bool IsPreallocating() const { return m_PreallocatedFileIndex != -1; }

    int GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int instanceID) { m_HighestInstanceID = instanceID; }
    size_t GetMappedCount() const { return m_IdentifierToInstanceID.size(); }

private:
    // GetOrGenerateInstanceID outside the preallocated range.
    int MapInstanceID(const SerializedObjectIdentifier& identifier);

    typedef std::map<SerializedObjectIdentifier, int32_t, std::less<SerializedObjectIdentifier>,
                     RemapperPoolAllocator<std::pair<const SerializedObjectIdentifier, int32_t>>>
        IdentifierToInstanceIDMap;
    // Instance ID -> identifier needs no order, so it is hashed (mapped IDs are positive).
    typedef google::dense_hash_map<
        int32_t, SerializedObjectIdentifier, ActivationMapHashFunctor, std::equal_to<int32_t>,
        HashMapAllocator<std::pair<const int32_t, SerializedObjectIdentifier>, kMemSerializationId>>
        InstanceIDToIdentifierMap;
    typedef google::dense_hash_map<
        SerializedObjectIdentifier, int32_t, SerializedObjectIdentifierHashFunctor,
        std::equal_to<SerializedObjectIdentifier>,
        HashMapAllocator<std::pair<const SerializedObjectIdentifier, int32_t>, kMemSerializationId>>
        IdentifierIndex;

    MemoryPool m_Pool; // nodes of m_IdentifierToInstanceID
    IdentifierToInstanceIDMap m_IdentifierToInstanceID;
    InstanceIDToIdentifierMap m_InstanceIDToIdentifier;
    // The same pairs as m_IdentifierToInstanceID, hashed: looking an identifier up (every
    // persistent pointer read resolves one) takes one probe instead of a walk down the tree,
    // which keeps the file-ordered view for the per-file queries.
    IdentifierIndex m_IdentifierIndex;
    // Entries erased from the two hashed maps since their deleted buckets were last cleared out.
    size_t m_ErasedFromIndex = 0;
    size_t m_ErasedFromInstanceIDs = 0;
    // The entry mapped last (end() when none, or after anything was removed).
    IdentifierToInstanceIDMap::iterator m_LastMapped;
    int32_t m_HighestInstanceID;
    int32_t m_PreallocatedBase;
    int32_t m_PreallocatedEnd;
    int32_t m_PreallocatedFileIndex;
    int64_t m_PreallocatedLargest; // the largest local identifier the range holds
};

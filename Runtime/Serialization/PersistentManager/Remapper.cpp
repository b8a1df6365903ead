/*
 * Hands out instance IDs for file objects and resolves them back. A mapping is kept in three
 * containers that must change together: an ordered map for per-file ranges, a hash from identifier
 * to ID and a hash from ID to identifier. New mappings and preallocated ranges both advance
 * m_HighestInstanceID, which keeps their IDs apart. IDs in an open preallocated range are computed
 * from its base and are not stored in the containers. Removal also resets the m_LastMapped
 * shortcut, since it may point at an erased node.
 */
#include "Runtime/Serialization/PersistentManager/Remapper.h"

#include <climits>
#include <iterator>
#include "Runtime/Foundation/Containers/DenseHashMapRoom.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

// m_Pool is declared before the map, so it is constructed before the map's allocator takes its
// address and destroyed after the map.
Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kPoolBlockSize, kPoolChunkSize, kMemPoolAlloc, 16),
      m_IdentifierToInstanceID(IdentifierToInstanceIDMap::key_compare(),
                               IdentifierToInstanceIDMap::allocator_type(&m_Pool)),
      m_HighestInstanceID(0), m_PreallocatedBase(0), m_PreallocatedEnd(0), m_PreallocatedFileIndex(-1),
      m_PreallocatedLargest(0)
{
    m_LastMapped = m_IdentifierToInstanceID.end();
    // File index -1 never maps (it is "no file") and -2 is never registered.
    m_IdentifierIndex.set_empty_key(SerializedObjectIdentifier(-1, 0));
    m_IdentifierIndex.set_deleted_key(SerializedObjectIdentifier(-2, 0));
    m_InstanceIDToIdentifier.set_empty_key(-1);
    m_InstanceIDToIdentifier.set_deleted_key(-2);
    // The indexes keep their buckets when a file's mappings go: the next file mapped would
    // otherwise rehash them from the library's minimum size up again.
    m_IdentifierIndex.set_resizing_parameters(0.0f, kIndexMaxLoadFactor);
    m_InstanceIDToIdentifier.set_resizing_parameters(0.0f, kIndexMaxLoadFactor);
    static_assert(sizeof(IdentifierToInstanceIDMap::value_type) + 32 <= kPoolBlockSize,
                  "map node must fit a pool block");
}

Remapper::~Remapper()
{
    // The maps give their nodes back to the pool before the pool goes.
    m_IdentifierToInstanceID.clear();
    m_InstanceIDToIdentifier.clear();
}

int Remapper::MapInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;

    // A file's objects are mostly mapped in ascending order: when the identifier falls right
    // after the one mapped last, it is absent and goes in next to it without a search.
    // The last entry of the map is checked first: stepping forward from it would climb the
    // whole height of the tree.
    IdentifierToInstanceIDMap::iterator at;
    bool fresh;
    const IdentifierToInstanceIDMap::iterator end = m_IdentifierToInstanceID.end();
    IdentifierToInstanceIDMap::iterator next = end;
    // With {3,10} mapped last and {3,20} after it, {3,11} passes both comparisons and next becomes
    // the {3,20} entry. When the last mapped entry ends the map, next stays end(), which is then
    // the right hint.
    const bool afterLast = m_LastMapped != end && m_LastMapped->first < identifier &&
                           (m_LastMapped == std::prev(end) || identifier < (next = std::next(m_LastMapped))->first);
    // Only real file indices are indexed (the index's empty and deleted keys are negative).
    const bool indexable = identifier.serializedFileIndex >= 0;
    if (afterLast)
    {
        at = m_IdentifierToInstanceID.emplace_hint(next, identifier, 0);
        fresh = true;
    }
    else
    {
        // A hit here ends the call. Negative file indices are not in the hash, so for them the
        // insert below finds an existing entry and fresh becomes false.
        if (indexable)
        {
            auto indexed = m_IdentifierIndex.find(identifier);
            if (indexed != m_IdentifierIndex.end())
                return indexed->second;
        }
        auto inserted = m_IdentifierToInstanceID.insert(std::make_pair(identifier, 0));
        at = inserted.first;
        fresh = inserted.second;
    }
    if (!fresh)
        return at->second;

    // The highest ID that can still be handed out from an even count is 2147483646; one more step
    // of 2 would overflow. The entry was inserted with ID 0, so it is erased again, or later calls
    // would take that 0 for a finished mapping.
    if (m_HighestInstanceID > INT_MAX - 2)
    {
        if (m_LastMapped == at)
            m_LastMapped = m_IdentifierToInstanceID.end();
        m_IdentifierToInstanceID.erase(at);
        ErrorString("Out of instance IDs for objects of serialized files");
        return 0;
    }
    m_LastMapped = at;
    m_HighestInstanceID += 2;
    at->second = m_HighestInstanceID;
    if (indexable)
    {
        ReserveDenseHashMap(m_IdentifierIndex, m_ErasedFromIndex, 1);
        m_IdentifierIndex[identifier] = m_HighestInstanceID;
    }
    ReserveDenseHashMap(m_InstanceIDToIdentifier, m_ErasedFromInstanceIDs, 1);
    m_InstanceIDToIdentifier.insert(std::make_pair(m_HighestInstanceID, identifier));
    return m_HighestInstanceID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    // The range is tested first because its IDs are in neither hash. With base 102, ID 108 gives
    // (108 - 102) / 2 = 3, the inverse of the computation in GetOrGenerateInstanceID.
    if (m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedBase && instanceID <= m_PreallocatedEnd)
    {
        identifier.serializedFileIndex = m_PreallocatedFileIndex;
        identifier.localIdentifierInFile = (int64_t(instanceID) - m_PreallocatedBase) / 2;
        return true;
    }
    // Zero and negative IDs skip the lookup: -1 and -2 are the hash's empty and deleted keys and
    // must not be searched for.
    auto found = instanceID > 0 ? m_InstanceIDToIdentifier.find(instanceID) : m_InstanceIDToIdentifier.end();
    if (found == m_InstanceIDToIdentifier.end())
    {
        identifier = SerializedObjectIdentifier(-1, 0);
        return false;
    }
    identifier = found->second;
    return true;
}

bool Remapper::IsInstanceIDMapped(int instanceID) const
{
    SerializedObjectIdentifier identifier;
    return InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

void Remapper::RemoveInstanceID(int instanceID)
{
    if (instanceID <= 0)
        return; // never mapped
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    m_LastMapped = m_IdentifierToInstanceID.end();
    if (found->second.serializedFileIndex >= 0 && m_IdentifierIndex.erase(found->second) != 0)
        m_ErasedFromIndex++;
    // found->second is the key for both identifier erasures, so the entry that holds it is erased
    // last.
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
    m_ErasedFromInstanceIDs++;
}

void Remapper::RemoveFile(int fileIndex, dynamic_array<int32_t>* removed)
{
    // The bounds span the whole signed range of local identifiers, so negative ones are included.
    // A file without mappings gives an empty range and nothing is removed.
    auto begin = m_IdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(fileIndex, INT64_MIN));
    auto end = m_IdentifierToInstanceID.upper_bound(SerializedObjectIdentifier(fileIndex, INT64_MAX));
    for (auto i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != fileIndex)
        {
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
            continue;
        }
        // Both hashes are cleared while the map nodes still exist, because those nodes supply the
        // keys. Each erase returns the number of entries removed, which keeps the erased counts
        // exact.
        m_ErasedFromInstanceIDs += m_InstanceIDToIdentifier.erase(i->second);
        if (fileIndex >= 0)
            m_ErasedFromIndex += m_IdentifierIndex.erase(i->first);
        if (removed != nullptr)
            removed->push_back(i->second);
    }
    m_LastMapped = m_IdentifierToInstanceID.end();
    m_IdentifierToInstanceID.erase(begin, end);
}

void Remapper::GetAllFileInstanceIDs(int fileIndex, dynamic_array<int32_t>& instanceIDs) const
{
    // Entries come out in ascending local identifier order. IDs computed from a preallocated range
    // are not listed, as they have no map entry.
    auto begin = m_IdentifierToInstanceID.lower_bound(SerializedObjectIdentifier(fileIndex, INT64_MIN));
    auto end = m_IdentifierToInstanceID.upper_bound(SerializedObjectIdentifier(fileIndex, INT64_MAX));
    for (auto i = begin; i != end; ++i)
        instanceIDs.push_back(i->second);
}

void Remapper::ReserveMappings(size_t count)
{
    ReserveDenseHashMap(m_IdentifierIndex, m_ErasedFromIndex, count);
    ReserveDenseHashMap(m_InstanceIDToIdentifier, m_ErasedFromInstanceIDs, count);
}

bool Remapper::PreallocateIDs(int fileIndex, int64_t largest)
{
    if (largest < 0)
        largest = 0;
    // Checked before the multiplication below, so that 2 * largest cannot overflow 64 bits.
    if (largest > INT_MAX)
        return false;
    // With a highest ID of 100 and largest 3, base is 102 and end is 108, covering local
    // identifiers 0 to 3. The highest ID then becomes 108, so the next ordinary mapping gets 110.
    const int64_t base = int64_t(m_HighestInstanceID) + 2;
    const int64_t end = base + 2 * largest;
    if (end > INT_MAX)
        return false;
    m_PreallocatedBase = static_cast<int32_t>(base);
    m_PreallocatedEnd = static_cast<int32_t>(end);
    m_HighestInstanceID = static_cast<int32_t>(end);
    m_PreallocatedFileIndex = fileIndex;
    m_PreallocatedLargest = largest;
    return true;
}

void Remapper::ClearPreallocatedIDs()
{
    // m_HighestInstanceID is left where it is, so IDs from the closed range are not handed out
    // again by later mappings. They no longer resolve through the range check.
    m_PreallocatedBase = 0;
    m_PreallocatedEnd = 0;
    m_PreallocatedFileIndex = -1;
    m_PreallocatedLargest = 0;
}

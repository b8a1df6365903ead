/*
 * Stores planes in an open-addressing hash table made of three parallel arrays, where a bucket
 * index means the same entry in each. Inserting and finding both hash the ray into a key and let
 * Slot probe linearly for its bucket. The table doubles before it would pass half full, which
 * guarantees that every probe reaches an empty bucket and ends. A plane is found again only if the
 * lookup uses the same cell size as the insert.
 */
#include "Runtime/Particles/PlaneCache.h"
#include <cmath>
#include "Runtime/Foundation/Hash/MurmurHash.h"

namespace Particles
{
namespace
{
constexpr size_t kSmallestBucketCount = 32;
constexpr uint64_t kCellSeed = (uint64_t(0xDEADBEEFu) << 32) | 0x186726FEu;

// floor(v) as an int32; beyond the range (or not a number) it saturates, so no cell index
// overflows.
int32_t CellIndex(float v)
{
    // Worked in double because the largest int32 has no exact float value.
    const double f = std::floor(double(v));
    // The negated comparison also catches NaN, which ends up at INT32_MIN.
    if (!(f > -2147483648.0))
        return INT32_MIN;
    if (f > 2147483647.0)
        return INT32_MAX;
    return int32_t(f);
}

uint32_t DominantAxisCode(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0u : 1u;
    if (ay >= az)
        return d.y > 0.0f ? 2u : 3u;
    return d.z > 0.0f ? 4u : 5u;
}

// The bucket a key starts probing at (the table size is a power of two).
size_t Home(uint64_t key, size_t bucketCount) { return size_t(key ^ (key >> 32)) & (bucketCount - 1); }
} // namespace

uint64_t ComputePlaneCacheKey(const Vector3f& o, const Vector3f& d, float s)
{
    // With s 0.5 the origin (1.2, 3.0, -0.1) is divided to 2.4, 1.5 and -0.2, which gives the cell
    // (2, 1, -1).
    const int32_t cell[3] = {CellIndex(o.x / s), CellIndex(o.y / (4.0f * s)), CellIndex(o.z / s)};
    const uint64_t hash = MurmurHash64A(cell, int32_t(sizeof(cell)), kCellSeed);
    return hash ^ uint64_t(DominantAxisCode(d));
}

PlaneCache::PlaneCache() : m_Keys(kMemParticles), m_Used(kMemParticles), m_Entries(kMemParticles) { Clear(); }

void PlaneCache::Clear()
{
    // Occupancy has its own array because 0 is a possible key. Clearing also returns a grown table
    // to the smallest size.
    m_Keys.assign(kSmallestBucketCount, 0);
    m_Used.assign(kSmallestBucketCount, 0);
    m_Entries.assign(kSmallestBucketCount, Entry());
    m_Count = 0;
}

// Returns the bucket that holds the key or, if it is absent, the empty one where it belongs;
// callers tell them apart by m_Used.
size_t PlaneCache::Slot(uint64_t key) const
{
    const size_t mask = m_Keys.size() - 1;
    size_t i = Home(key, m_Keys.size());
    while (m_Used[i] != 0 && m_Keys[i] != key)
        i = (i + 1) & mask;
    // The mask wraps the probe: in a table of 32, bucket 31 is followed by bucket 0.
    return i;
}

void PlaneCache::Grow()
{
    dynamic_array<uint64_t> keys(kMemParticles);
    dynamic_array<uint8_t> used(kMemParticles);
    dynamic_array<Entry> entries(kMemParticles);
    keys.swap(m_Keys);
    used.swap(m_Used);
    entries.swap(m_Entries);
    const size_t bucketCount = keys.size() * 2;
    m_Keys.assign(bucketCount, 0);
    m_Used.assign(bucketCount, 0);
    m_Entries.assign(bucketCount, Entry());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (used[i] == 0)
            continue;
        // Slot probes the member arrays, so they must already have their new size. Home depends on
        // that size, hence entries are placed anew instead of copied across.
        const size_t slot = Slot(keys[i]);
        m_Keys[slot] = keys[i];
        m_Used[slot] = 1;
        m_Entries[slot] = entries[i];
    }
}

void PlaneCache::Insert(const Vector3f& o, const Vector3f& d, const Plane& plane, int32_t colliderInstanceID,
                        int32_t componentInstanceID, float s)
{
    const uint64_t key = ComputePlaneCacheKey(o, d, s);
    size_t slot = Slot(key);
    if (m_Used[slot] == 0)
    {
        // Only a new key can trigger growth. With 32 buckets the 16th entry still fits (32 is not
        // above 32), while the 17th doubles the table to 64.
        if ((m_Count + 1) * 2 > m_Keys.size())
        {
            Grow();
            // Growing moves the entries, so the bucket found before is no longer valid.
            slot = Slot(key);
        }
        m_Used[slot] = 1;
        m_Keys[slot] = key;
        ++m_Count;
    }
    m_Entries[slot] = {plane, colliderInstanceID, componentInstanceID};
}

bool PlaneCache::Find(const Vector3f& o, const Vector3f& d, Plane& plane, int32_t& colliderInstanceID,
                      int32_t& componentInstanceID, float s) const
{
    const size_t slot = Slot(ComputePlaneCacheKey(o, d, s));
    // On a miss the output arguments keep their values.
    if (m_Used[slot] == 0)
        return false;
    const Entry& entry = m_Entries[slot];
    plane = entry.plane;
    colliderInstanceID = entry.colliderInstanceID;
    componentInstanceID = entry.componentInstanceID;
    return true;
}
} // namespace Particles

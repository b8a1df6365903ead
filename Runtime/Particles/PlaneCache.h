#pragma once
// PlaneCache: the planes world collisions found, keyed by a cell of space and a travel direction,
// so that particles whose rays were not cast this pass can still collide with what earlier rays
// hit. A key is the cell of the ray's origin (cells s wide and 4 s tall) hashed with
// MurmurHash64A, its low 32 bits XORed with the code of the direction's dominant axis (0 +x, 1 -x,
// 2 +y, 3 -y, 4 +z, 5 -z; x wins ties over y and z, y over z; a component of exactly 0 counts as
// negative). Different cells may share a key: the later insert replaces the earlier entry.
//
// Invariants: the table has a power-of-two bucket count of at least 32 and is kept at most half
// full; entries stay until replaced under their key or cleared.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Plane.h"

namespace Particles
{
// The key of a ray from o in direction d for cells of size s (> 0).
uint64_t ComputePlaneCacheKey(const Vector3f& o, const Vector3f& d, float s);

class PlaneCache
{
public:
    struct Entry
    {
        Plane plane;
        int32_t colliderInstanceID = 0;
        int32_t componentInstanceID = 0;
    };

    PlaneCache();
    void Insert(const Vector3f& o, const Vector3f& d, const Plane& plane, int32_t colliderInstanceID,
                int32_t componentInstanceID, float s);
    // True and the stored entry when the key of (o, d, s) is present.
    bool Find(const Vector3f& o, const Vector3f& d, Plane& plane, int32_t& colliderInstanceID,
              int32_t& componentInstanceID, float s) const;
    void Clear();
    size_t GetCount() const { return m_Count; }
    size_t GetBucketCount() const { return m_Keys.size(); }

private:
    size_t Slot(uint64_t key) const;
    void Grow();

    dynamic_array<uint64_t> m_Keys;
    dynamic_array<uint8_t> m_Used;
    dynamic_array<Entry> m_Entries;
    size_t m_Count = 0;
};
} // namespace Particles

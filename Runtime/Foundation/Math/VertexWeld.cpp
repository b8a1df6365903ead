#include "Runtime/Foundation/Math/VertexWeld.h"

#include <cmath>
#include <cstring>

namespace
{
inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A sign bit only reaches bit 31 of the sum (0x80000000 times an odd factor is 0x80000000),
// which the mask drops, so +0 and -0 hash alike and can merge as the comparison wants.
inline uint32_t HashPosition(const Vector3f& p)
{
    uint32_t h = (FloatBits(p.y) * 11u + FloatBits(p.x) - FloatBits(p.z) * 17u) & 0x7FFFFFFFu;
    h = (((h >> 10) ^ h) >> 12) ^ h;
    return h;
}

inline bool SameInfluence(const BoneInfluence& a, const BoneInfluence& b)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!(std::fabs(a.weight[i] - b.weight[i]) <= 0.000001f) || a.boneIndex[i] != b.boneIndex[i])
            return false;
    }
    return true;
}

void SetIdentity(dynamic_array<uint16_t>& remap, size_t count)
{
    remap.resize_uninitialized(count);
    for (size_t j = 0; j < count; ++j)
        remap[j] = uint16_t(j);
}
}

bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence, 16>& boneInfluences,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const size_t vertexCount = positions.size();
    const bool skinned = !boneInfluences.empty();

    // Inputs outside the contract are left alone rather than read past their ends: influences
    // that do not match the positions one to one, and more vertices than 16-bit indices reach.
    if ((skinned && boneInfluences.size() != vertexCount) || vertexCount > 65536)
    {
        SetIdentity(remap, vertexCount);
        return false;
    }

    size_t bucketCount = 1;
    while (bucketCount < vertexCount)
        bucketCount <<= 1;
    const uint32_t bucketMask = uint32_t(bucketCount - 1);

    // One block: the bucket heads, then a "next" link per merged vertex; -1 ends a chain.
    int32_t* table = static_cast<int32_t*>(KAVRI_MALLOC(kMemDefault, (bucketCount + vertexCount) * sizeof(int32_t)));
    int32_t* buckets = table;
    int32_t* next = table + bucketCount;
    for (size_t i = 0; i < bucketCount; ++i)
        buckets[i] = -1;

    remap.resize_uninitialized(vertexCount);

    Vector3f* position = positions.data();
    BoneInfluence* influence = skinned ? boneInfluences.data() : nullptr;
    uint32_t merged = 0;
    for (size_t j = 0; j < vertexCount; ++j)
    {
        const Vector3f p = position[j];
        const uint32_t bucket = HashPosition(p) & bucketMask;

        // Most recently merged first. Exact float equality: +0 == -0, NaN matches nothing.
        int32_t match = -1;
        for (int32_t t = buckets[bucket]; t != -1; t = next[t])
        {
            if (position[t] == p && (!skinned || SameInfluence(influence[t], influence[j])))
            {
                match = t;
                break;
            }
        }

        if (match != -1)
        {
            remap[j] = uint16_t(match);
            continue;
        }

        // Compaction in place: merged <= j, so the slot written here has been read already.
        remap[j] = uint16_t(merged);
        position[merged] = p;
        if (skinned)
            influence[merged] = influence[j];
        next[merged] = buckets[bucket];
        buckets[bucket] = int32_t(merged);
        ++merged;
    }

    KAVRI_FREE(kMemDefault, table);

    if (merged == vertexCount)
        return false;

    positions.resize(merged);
    if (skinned)
        boneInfluences.resize(merged);
    // An index that is not a vertex has no merged vertex; it is left as it was instead of
    // reading past the remap array.
    for (uint16_t& index : indices)
    {
        if (index < vertexCount)
            index = remap[index];
    }
    return true;
}

bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap)
{
    dynamic_array<BoneInfluence, 16> noInfluences;
    return WeldVertexArray(positions, noInfluences, indices, remap);
}

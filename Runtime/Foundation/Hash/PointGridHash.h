#pragma once
// The point-grid hash: a 64-bit key for "a point in this grid cell, on a surface facing this
// way", and the map the particle collision cache keeps its results in under such keys. Cells
// are cubes of the cell size in x and z and four times as tall in y.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <sparsehash/dense_hash_map>
#include "Runtime/Foundation/Containers/HashMapAllocator.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

// MurmurHash64A of the cell coordinates (floor(x / cell), floor(y / (4 cell)), floor(z / cell)
// as signed 32-bit integers) with its low bits XORed with the code of the normal's dominant
// axis: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z. Coordinates outside the 32-bit range (and NaN)
// quantise to INT32_MIN, as the processor's conversion does.
uint64_t PointGridHash(const Vector3f& point, const Vector3f& normal, float cellSize);

// What one key of a PointGridHashMap holds: a 16-byte value, a pointer and an integer.
struct PointGridRecord
{
    Vector4f value;
    void* pointer = nullptr;
    int32_t integer = 0;
};

class PointGridHashMap
{
public:
    typedef PointGridRecord Record;

    PointGridHashMap();

    // Stores the record under PointGridHash(point, normal, cellSize), replacing any record the
    // key had. Always true.
    bool Insert(const Vector3f& point, const Vector3f& normal, const Vector4f& value, void* pointer, int32_t integer,
                float cellSize);
    // True and the record when the key is present; the outputs are untouched otherwise.
    bool Lookup(const Vector3f& point, const Vector3f& normal, Vector4f& value, void*& pointer, int32_t& integer,
                float cellSize) const;

    // The same with a key computed by the caller. Every 64-bit key works, the two values the
    // table reserves for its own use included.
    void InsertKey(uint64_t key, const Record& record);
    const Record* LookupKey(uint64_t key) const;

    // Empties the map and shrinks its table to the minimum.
    void Clear();
    size_t GetCount() const;

private:
    // Keys the table reserves; records under these keys live beside it.
    static constexpr uint64_t kEmptyKey = ~0ull;
    static constexpr uint64_t kDeletedKey = ~0ull - 1;

    struct KeyHasher
    {
        size_t operator()(uint64_t key) const { return static_cast<size_t>(key ^ (key >> 32)); }
    };
    typedef google::dense_hash_map<uint64_t, Record, KeyHasher, std::equal_to<uint64_t>,
                                   HashMapAllocator<std::pair<const uint64_t, Record>, kMemParticlesId>>
        Table;

    Table m_Table;
    Record m_ReservedRecords[2]; // [0] under kEmptyKey, [1] under kDeletedKey
    bool m_HasReservedRecord[2];
};

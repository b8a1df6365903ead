/*
 * Turns a position and a surface normal into a 64-bit key and stores records under such keys.
 * Insert and Lookup both build the key with PointGridHash and hand it to InsertKey and LookupKey,
 * which send two reserved key values to side slots and the rest to the hash table. Only the key is
 * kept, not the point, so points in one cell with the same facing share a record, and the latest
 * insert wins.
 */
#include "Runtime/Foundation/Hash/PointGridHash.h"

#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Hash/MurmurHash.h"

namespace
{
constexpr uint64_t kPointGridSeed = 0xDEADBEEF186726FEull;

// floor(v) as a signed 32-bit cell coordinate; values the conversion cannot represent give
// INT32_MIN, the x86 conversion's answer, without undefined behaviour.
int32_t CellCoordinate(float v)
{
    // Floor rather than truncation keeps cells equal in width around zero: -0.5 goes to cell -1,
    // not 0.
    const float f = std::floor(v);
    // NaN fails both comparisons. The upper bound is strict because 2^31 itself does not fit.
    if (f >= -2147483648.0f && f < 2147483648.0f)
        return static_cast<int32_t>(f);
    return INT32_MIN;
}

uint64_t DominantAxisCode(const Vector3f& n)
{
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties prefer x, then y, and a zero component counts as negative, so a zero normal gives code
    // 1.
    if (ax >= ay && ax >= az)
        return n.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return n.y > 0.0f ? 2 : 3;
    return n.z > 0.0f ? 4 : 5;
}
} // namespace

uint64_t PointGridHash(const Vector3f& point, const Vector3f& normal, float cellSize)
{
    // With cell size 0.5, the point (1.2, 3, -0.1) gives 2.4, 1.5 and -0.2, hence cell (2, 1, -1).
    const int32_t cell[3] = {
        CellCoordinate(point.x / cellSize),
        CellCoordinate(point.y / (4.0f * cellSize)),
        CellCoordinate(point.z / cellSize),
    };
    const uint64_t h = MurmurHash64A(cell, sizeof(cell), kPointGridSeed);
    // The code is below 8, so the keys of one cell's different facings differ only in their low
    // three bits.
    return h ^ DominantAxisCode(normal);
}

PointGridHashMap::PointGridHashMap() : m_HasReservedRecord{false, false}
{
    // dense_hash_map needs its empty key set before the first insertion, and neither reserved key
    // may be inserted as an ordinary one.
    m_Table.set_empty_key(kEmptyKey);
    m_Table.set_deleted_key(kDeletedKey);
}

void PointGridHashMap::InsertKey(uint64_t key, const Record& record)
{
    if (key == kEmptyKey || key == kDeletedKey)
    {
        const int slot = key == kEmptyKey ? 0 : 1;
        m_ReservedRecords[slot] = record;
        m_HasReservedRecord[slot] = true;
        return;
    }
    m_Table[key] = record;
}

// The result points into the map's own storage. Do not hold it across an insertion, which may
// rehash the table, or across Clear.
const PointGridHashMap::Record* PointGridHashMap::LookupKey(uint64_t key) const
{
    if (key == kEmptyKey || key == kDeletedKey)
    {
        const int slot = key == kEmptyKey ? 0 : 1;
        return m_HasReservedRecord[slot] ? &m_ReservedRecords[slot] : nullptr;
    }
    Table::const_iterator it = m_Table.find(key);
    return it != m_Table.end() ? &it->second : nullptr;
}

bool PointGridHashMap::Insert(const Vector3f& point, const Vector3f& normal, const Vector4f& value, void* pointer,
                              int32_t integer, float cellSize)
{
    Record record;
    record.value = value;
    record.pointer = pointer;
    record.integer = integer;
    InsertKey(PointGridHash(point, normal, cellSize), record);
    return true;
}

bool PointGridHashMap::Lookup(const Vector3f& point, const Vector3f& normal, Vector4f& value, void*& pointer,
                              int32_t& integer, float cellSize) const
{
    // The cell size must match the one used on insertion, since it shapes the key.
    const Record* record = LookupKey(PointGridHash(point, normal, cellSize));
    if (record == nullptr)
        return false;
    value = record->value;
    pointer = record->pointer;
    integer = record->integer;
    return true;
}

void PointGridHashMap::Clear()
{
    m_Table.clear();
    // Dropping the flags is enough to hide the side records; their contents stay until
    // overwritten.
    m_HasReservedRecord[0] = m_HasReservedRecord[1] = false;
}

size_t PointGridHashMap::GetCount() const
{
    return m_Table.size() + (m_HasReservedRecord[0] ? 1 : 0) + (m_HasReservedRecord[1] ? 1 : 0);
}

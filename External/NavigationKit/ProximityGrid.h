#pragma once
// Who is near whom in the crowd: a hashed grid of cells in the x-z plane, filled once per crowd
// update with the swept bounds of every agent and obstacle, asked by each agent for the ids in a
// rectangle around it, nearest cells first.
//
// Invariants:
// - Items and buckets are 16-bit: at most 65535 items; cells added past the capacity are
//   dropped. Cell coordinates are kept within the 16-bit range.
// - A query of one cell answers every item of that cell (an id as often as it was added); a
//   query of several cells answers each id once, from the centre cell outward in a square spiral.
#include <cstdint>
#include <vector>

class ProximityGrid
{
public:
    bool Init(int maxItems);
    void Clear(float cellSizeX, float cellSizeZ);
    void AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    int QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* outIds, int maxIds) const;

    int ItemCount() const { return int(m_Items.size()); }
    int Capacity() const { return m_Capacity; }
    int BucketCount() const { return int(m_Buckets.size()); }
    // The occupied cell range (min x, min y, max x, max y).
    void Bounds(int32_t out[4]) const;

private:
    struct Item
    {
        uint16_t id, next;
        int16_t x, y;
    };
    int32_t CellX(float x) const;
    int32_t CellY(float z) const;
    uint32_t Bucket(int32_t x, int32_t y) const;

    float m_InvCellX = 1.0f, m_InvCellZ = 1.0f;
    std::vector<Item> m_Items;
    int m_Capacity = 0;
    std::vector<uint16_t> m_Buckets;
    int32_t m_Min[2] = {65535, 65535};
    int32_t m_Max[2] = {-65535, -65535};
};

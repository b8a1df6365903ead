/*
 * Hashes grid cells into buckets and chains the items of a bucket through 16-bit indices. Init
 * sets the capacity, Clear empties the grid and sets the cell size, AddItem stores one item per
 * covered cell, and QueryItems walks the cells of a rectangle. Clear has to come before the adds
 * of a new round, since the cell size decides where items go.
 */
#include "External/NavigationKit/ProximityGrid.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr uint16_t kNoItem = 0xFFFF;
// The last index is then 65534, which leaves 0xFFFF free to end a chain.
constexpr int kMaxGridItems = 65535;

// The cell of a coordinate, kept within the 16-bit cell range (NaN: cell 0).
int32_t GridCell(float value, float inverseSize)
{
    const float cell = std::floor(value * inverseSize);
    if (!(cell == cell))
        return 0;
    return int32_t(std::clamp(cell, -32768.0f, 32767.0f));
}
} // namespace

bool ProximityGrid::Init(int maxItems)
{
    m_Capacity = std::clamp(maxItems, 0, kMaxGridItems);
    // A power of two lets Bucket mask the hash instead of dividing: a capacity of 100 gives 128
    // buckets, and 0 still gives one.
    size_t buckets = 1;
    while (buckets < size_t(m_Capacity))
        buckets <<= 1;
    m_Buckets.assign(buckets, kNoItem);
    m_Items.clear();
    m_Items.reserve(size_t(m_Capacity));
    m_InvCellX = m_InvCellZ = 1.0f;
    return true;
}

void ProximityGrid::Clear(float cellSizeX, float cellSizeZ)
{
    std::fill(m_Buckets.begin(), m_Buckets.end(), kNoItem);
    m_InvCellX = 1.0f / cellSizeX;
    m_InvCellZ = 1.0f / cellSizeZ;
    m_Items.clear();
    // An inverted range, so the first item sets both ends and a query on an empty grid finds x0
    // above x1 and returns 0.
    m_Min[0] = m_Min[1] = 65535;
    m_Max[0] = m_Max[1] = -65535;
}

int32_t ProximityGrid::CellX(float x) const { return GridCell(x, m_InvCellX); }
int32_t ProximityGrid::CellY(float z) const { return GridCell(z, m_InvCellZ); }

// Different cells can share a bucket, which is why each item stores its cell and the queries
// compare it.
uint32_t ProximityGrid::Bucket(int32_t x, int32_t y) const
{
    const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
    return hash & uint32_t(m_Buckets.size() - 1);
}

void ProximityGrid::AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    const int32_t x0 = CellX(minX), y0 = CellY(minZ), x1 = CellX(maxX), y1 = CellY(maxZ);
    m_Min[0] = std::min(m_Min[0], x0);
    m_Min[1] = std::min(m_Min[1], y0);
    m_Max[0] = std::max(m_Max[0], x1);
    m_Max[1] = std::max(m_Max[1], y1);
    for (int32_t y = y0; y <= y1; ++y)
    {
        for (int32_t x = x0; x <= x1; ++x)
        {
            if (int(m_Items.size()) >= m_Capacity || m_Buckets.empty())
                return;
            uint16_t& head = m_Buckets[Bucket(x, y)];
            m_Items.push_back(Item{id, head, int16_t(x), int16_t(y)});
            head = uint16_t(m_Items.size() - 1);
        }
    }
}

int ProximityGrid::QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* outIds, int maxIds) const
{
    if (m_Buckets.empty() || maxIds <= 0)
        return 0;
    const int32_t x0 = std::max(CellX(minX), m_Min[0]), y0 = std::max(CellY(minZ), m_Min[1]);
    const int32_t x1 = std::min(CellX(maxX), m_Max[0]), y1 = std::min(CellY(maxZ), m_Max[1]);
    if (x0 > x1 || y0 > y1)
        return 0;
    int count = 0;
    if (x0 == x1 && y0 == y1)
    {
        for (uint16_t i = m_Buckets[Bucket(x0, y0)]; i != kNoItem && count < maxIds; i = m_Items[i].next)
        {
            if (m_Items[i].x == x0 && m_Items[i].y == y0)
                outIds[count++] = m_Items[i].id;
        }
        return count;
    }
    // A square spiral from the centre cell: +x first, then turning counter-clockwise.
    int32_t side = std::max(x1 - x0, y1 - y0) + 1;
    // An odd side gives the spiral a centre cell. For cells 0 to 3 the side grows from 4 to 5 and
    // the centre is 1, so the walk spans -1 to 3; cells outside the rectangle are stepped over.
    if (side % 2 == 0)
        ++side;
    int32_t x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    // The side can reach 65537, and its square doesn't fit 32 bits.
    const int64_t cells = int64_t(side) * side;
    const int32_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    int direction = 0, legLength = 1, legDone = 0, legsAtLength = 0;
    for (int64_t visited = 0; visited < cells; ++visited)
    {
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
        {
            for (uint16_t i = m_Buckets[Bucket(x, y)]; i != kNoItem; i = m_Items[i].next)
            {
                const Item& item = m_Items[i];
                // An id stored in several cells is taken at its first one; the search through
                // outIds makes the cost grow with the results already found.
                if (item.x != x || item.y != y || std::find(outIds, outIds + count, item.id) != outIds + count)
                    continue;
                outIds[count++] = item.id;
                if (count == maxIds)
                    return count;
            }
        }
        x += dx[direction];
        y += dy[direction];
        // Legs grow after every second turn: 1, 1, 2, 2, 3, 3 steps.
        if (++legDone == legLength)
        {
            legDone = 0;
            direction = (direction + 1) % 4;
            if (++legsAtLength == 2)
            {
                legsAtLength = 0;
                ++legLength;
            }
        }
    }
    return count;
}

void ProximityGrid::Bounds(int32_t out[4]) const
{
    out[0] = m_Min[0];
    out[1] = m_Min[1];
    out[2] = m_Max[0];
    out[3] = m_Max[1];
}

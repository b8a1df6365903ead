/*
 * Collects cells, objects, portals and sights, and turns them into one block of bytes: a header
 * with counts and offsets, followed by tables of fixed-size records and a shared list of portal
 * indices. The Add calls only append, and most return the position of the new entry, which is the
 * index by which other records refer to it. Write computes the whole layout before it fills
 * anything in, then adds the checksum last. It leaves the collected data unchanged, so more can be
 * added and written again.
 */
#include "External/Occlusion/OcclusionDataWriter.h"

#include <algorithm>
#include <cstring>

namespace OcclusionKit
{
namespace
{
// Copies the number in the machine's own byte order. memcpy also frees the offset from any
// alignment rule, but the vector must already be large enough.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// A box takes 24 bytes: three 4-byte numbers for its lower corner, then three for its upper one.
void PutBox(std::vector<uint8_t>& bytes, size_t offset, const Box& box)
{
    std::memcpy(&bytes[offset], box.min, 12);
    std::memcpy(&bytes[offset + 12], box.max, 12);
}
} // namespace

uint32_t DataWriter::AddCell(const Box& box)
{
    m_Cells.push_back(box);
    return uint32_t(m_Cells.size() - 1);
}

uint32_t DataWriter::AddObject(int32_t userIndex, uint32_t cell, const Box& box)
{
    m_Objects.push_back({userIndex, cell, box});
    return uint32_t(m_Objects.size() - 1);
}

uint32_t DataWriter::AddPortal(int32_t userIndex, uint32_t cellA, uint32_t cellB, const Box& box)
{
    m_Portals.push_back({userIndex, cellA, cellB, box});
    return uint32_t(m_Portals.size() - 1);
}

// `from` and `to` are cell indices and the direction counts: a view that works both ways needs two
// calls. The portal list may be empty.
void DataWriter::AddSight(uint32_t from, uint32_t to, const std::vector<uint32_t>& portals)
{
    m_Sights.push_back({from, to, portals});
}

// Adds cells row by row, so cell (x, z) gets index first + z * columns + x. `origin` is the lowest
// corner of the whole grid, and each cell can see the cells at most `reach` steps away in both
// directions.
uint32_t DataWriter::AddCellGrid(int columns, int rows, float cellSize, float height, const float origin[3], int reach)
{
    // Cells added earlier keep their indices; the grid's numbers start behind them.
    const uint32_t first = GetCellCount();
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x)
        {
            Box box;
            box.min[0] = origin[0] + float(x) * cellSize;
            box.max[0] = box.min[0] + cellSize;
            box.min[1] = origin[1];
            box.max[1] = origin[1] + height;
            box.min[2] = origin[2] + float(z) * cellSize;
            box.max[2] = box.min[2] + cellSize;
            AddCell(box);
        }
    // The window is clamped to the grid and includes the cell itself. In a 3 by 3 grid with reach
    // 1, a corner sees 4 cells and the centre 9, which makes 49 sights in all.
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x)
            for (int tz = std::max(0, z - reach); tz <= std::min(rows - 1, z + reach); ++tz)
                for (int tx = std::max(0, x - reach); tx <= std::min(columns - 1, x + reach); ++tx)
                    AddSight(first + uint32_t(z * columns + x), first + uint32_t(tz * columns + tx));
    return first;
}

std::vector<uint8_t> DataWriter::Write() const
{
    // Sights grouped by their cell, in the order given.
    std::vector<const Sight*> sights;
    for (const Sight& sight : m_Sights)
        sights.push_back(&sight);
    // Each cell stores just a start and a count, so its sights have to lie next to each other. The
    // stable sort keeps their given order within a cell, so the same input gives the same bytes.
    std::stable_sort(sights.begin(), sights.end(), [](const Sight* a, const Sight* b) { return a->from < b->from; });
    size_t chainCount = 0;
    for (const Sight* sight : sights)
        chainCount += sight->portals.size();

    // Each table begins where the one before it ends, so a table's offset depends on the sizes of
    // all earlier ones. The loops below must fill them with the same strides.
    const size_t cells = kHeaderSize;
    const size_t objects = cells + m_Cells.size() * kCellStride;
    const size_t portals = objects + m_Objects.size() * kObjectStride;
    const size_t visibility = portals + m_Portals.size() * kPortalStride;
    const size_t chain = visibility + sights.size() * kVisibilityStride;
    const size_t size = chain + chainCount * 4;
    // Zero-filled, so bytes that no later write touches have a fixed value, and the checksum
    // doesn't depend on leftovers.
    std::vector<uint8_t> bytes(size, 0);
    PutU32(bytes, 0, kMagic);
    PutU32(bytes, 4, kVersion);
    PutU32(bytes, 8, uint32_t(size));
    PutU32(bytes, 12, uint32_t(m_Cells.size()));
    PutU32(bytes, 16, uint32_t(m_Portals.size()));
    PutU32(bytes, 20, uint32_t(cells));
    PutU32(bytes, 24, uint32_t(objects));
    PutU32(bytes, 28, uint32_t(portals));
    PutU32(bytes, 32, uint32_t(visibility));
    PutU32(bytes, 36, uint32_t(sights.size()));
    PutU32(bytes, 40, uint32_t(chain));
    PutU32(bytes, 44, uint32_t(chainCount));
    PutU32(bytes, kObjectCountOffset, uint32_t(m_Objects.size()));

    size_t sightIndex = 0;
    for (size_t c = 0; c < m_Cells.size(); ++c)
    {
        const size_t at = cells + c * kCellStride;
        PutBox(bytes, at, m_Cells[c]);
        const size_t firstSight = sightIndex;
        // One index moves through the sorted sights across all cells. Sights from cells 0, 0 and 2
        // give the start and count pairs (0, 2), (2, 0) and (2, 1): a cell without sights gets a
        // count of zero. This works only because the cells are visited in ascending order.
        while (sightIndex < sights.size() && sights[sightIndex]->from == c)
            ++sightIndex;
        PutU32(bytes, at + 24, uint32_t(firstSight));
        PutU32(bytes, at + 28, uint32_t(sightIndex - firstSight));
    }
    for (size_t o = 0; o < m_Objects.size(); ++o)
    {
        const size_t at = objects + o * kObjectStride;
        PutU32(bytes, at, uint32_t(m_Objects[o].userIndex));
        PutU32(bytes, at + 4, m_Objects[o].cell);
        PutBox(bytes, at + 8, m_Objects[o].box);
    }
    for (size_t p = 0; p < m_Portals.size(); ++p)
    {
        const size_t at = portals + p * kPortalStride;
        PutU32(bytes, at, uint32_t(m_Portals[p].userIndex));
        PutU32(bytes, at + 4, m_Portals[p].cellA);
        PutU32(bytes, at + 8, m_Portals[p].cellB);
        PutBox(bytes, at + 12, m_Portals[p].box);
    }
    // Counts entries of the shared portal list, not bytes. Sights with 2, 0 and 3 portals start at
    // 0, 2 and 2.
    size_t chainIndex = 0;
    for (size_t v = 0; v < sights.size(); ++v)
    {
        const size_t at = visibility + v * kVisibilityStride;
        PutU32(bytes, at, sights[v]->to);
        PutU32(bytes, at + 4, uint32_t(chainIndex));
        PutU32(bytes, at + 8, uint32_t(sights[v]->portals.size()));
        for (uint32_t portal : sights[v]->portals)
            PutU32(bytes, chain + 4 * chainIndex++, portal);
    }
    // Has to stay the last write, because the checksum is taken over the finished block. Its own
    // field still holds zero at that moment.
    PutU32(bytes, 48, ComputeChecksum(bytes.data(), uint32_t(size)));
    return bytes;
}
} // namespace OcclusionKit

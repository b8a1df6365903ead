#pragma once
// Writes occlusion images for the kit (OcclusionKit.h): the engine's tests, the game builder,
// the fuzz seeds and the benchmarks make their data with it. The cells are given by hand or as a
// grid on the ground.
#include <cstdint>
#include <vector>
#include "External/Occlusion/OcclusionKit.h"

namespace OcclusionKit
{
class DataWriter
{
public:
    uint32_t AddCell(const Box& box);
    // An object (a baked renderer) of the caller's user index, in one cell.
    uint32_t AddObject(int32_t userIndex, uint32_t cell, const Box& box);
    // A portal of the caller's user index between two cells.
    uint32_t AddPortal(int32_t userIndex, uint32_t cellA, uint32_t cellB, const Box& box);
    // From `from` the cell `to` is seen when every portal of the chain is open.
    void AddSight(uint32_t from, uint32_t to, const std::vector<uint32_t>& portals = {});

    // A grid of columns x rows cells of `cellSize` on the ground (x and z from `origin`, y from
    // origin.y to origin.y + height); cell (x, z) is number first + z * columns + x. Each cell
    // sees the cells at most `reach` columns and rows away (no portals). Returns `first`.
    uint32_t AddCellGrid(int columns, int rows, float cellSize, float height, const float origin[3], int reach);

    uint32_t GetCellCount() const { return uint32_t(m_Cells.size()); }
    uint32_t GetObjectCount() const { return uint32_t(m_Objects.size()); }

    // The image: header, cells, objects, portals, sights, chains, with its checksum.
    std::vector<uint8_t> Write() const;

private:
    struct Object
    {
        int32_t userIndex;
        uint32_t cell;
        Box box;
    };
    struct Portal
    {
        int32_t userIndex;
        uint32_t cellA, cellB;
        Box box;
    };
    struct Sight
    {
        uint32_t from, to;
        std::vector<uint32_t> portals;
    };
    std::vector<Box> m_Cells;
    std::vector<Object> m_Objects;
    std::vector<Portal> m_Portals;
    std::vector<Sight> m_Sights;
};
} // namespace OcclusionKit

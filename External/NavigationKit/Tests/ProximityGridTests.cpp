// The crowd's proximity grid: its 16-bit sizes, one cell answering every item added to it, several
// cells answering each id once from the centre outward, the capacity dropping further cells, and
// clearing.
#include <gtest/gtest.h>
#include <vector>
#include "External/NavigationKit/ProximityGrid.h"

namespace
{
std::vector<uint16_t> Query(const ProximityGrid& grid, float minX, float minZ, float maxX, float maxZ, int maxIds = 16)
{
    std::vector<uint16_t> ids(static_cast<size_t>(maxIds));
    ids.resize(size_t(grid.QueryItems(minX, minZ, maxX, maxZ, ids.data(), maxIds)));
    return ids;
}

// Adds an item covering the one cell (x, y) of a grid of unit cells.
void AddAt(ProximityGrid& grid, uint16_t id, int x, int y)
{
    grid.AddItem(id, float(x) + 0.5f, float(y) + 0.5f, float(x) + 0.5f, float(y) + 0.5f);
}
} // namespace

TEST(ProximityGrid, SizesStayWithinSixteenBits)
{
    struct Case
    {
        int maxItems, capacity, buckets;
    };
    const Case cases[] = {{100, 100, 128}, {128, 128, 128}, {70000, 65535, 65536}, {1, 1, 1}};
    for (const Case& c : cases)
    {
        ProximityGrid grid;
        ASSERT_TRUE(grid.Init(c.maxItems));
        EXPECT_EQ(grid.Capacity(), c.capacity) << c.maxItems;
        EXPECT_EQ(grid.BucketCount(), c.buckets) << c.maxItems;
    }

    ProximityGrid small;
    small.Init(4);
    small.Clear(1, 1);
    small.AddItem(7, 0.5f, 0.5f, 2.5f, 2.5f);
    EXPECT_EQ(small.ItemCount(), 4) << "the cells past the capacity are dropped";
    int32_t bounds[4];
    small.Bounds(bounds);
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{0, 0, 2, 2}));

    ProximityGrid far;
    far.Init(8);
    far.Clear(1, 1);
    far.AddItem(1, 1e9f, -1e9f, 1e9f, -1e9f);
    far.Bounds(bounds);
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{32767, -32768, 32767, -32768}))
        << "cells are kept within the 16-bit range";
}

TEST(ProximityGrid, OneCellAnswersEveryItemAndSeveralCellsEachIdOnce)
{
    ProximityGrid grid;
    grid.Init(64);
    grid.Clear(1, 1);
    AddAt(grid, 3, 0, 0);
    AddAt(grid, 3, 0, 0);
    grid.AddItem(5, 0.5f, 0.5f, 2.5f, 0.5f); // cells (0, 0) to (2, 0)
    EXPECT_EQ(Query(grid, 0.2f, 0.2f, 0.8f, 0.8f), (std::vector<uint16_t>{5, 3, 3})) << "the chain, latest first";
    EXPECT_EQ(Query(grid, 0.2f, 0.2f, 2.8f, 0.8f), (std::vector<uint16_t>{5, 3}));
    EXPECT_TRUE(Query(grid, 10, 10, 12, 12).empty()) << "outside the occupied cells";

    grid.Clear(2, 2);
    EXPECT_EQ(grid.ItemCount(), 0);
    EXPECT_TRUE(Query(grid, 0, 0, 4, 4).empty());
}

TEST(ProximityGrid, SeveralCellsAreVisitedInASpiralFromTheCentre)
{
    ProximityGrid grid;
    grid.Init(64);
    grid.Clear(1, 1);
    // The spiral from (0, 0): (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1),
    // (2, -1), (2, 0), (2, 1), (2, 2), ...
    AddAt(grid, 14, 2, 2);
    AddAt(grid, 15, -1, -1);
    AddAt(grid, 13, -1, 0);
    AddAt(grid, 12, 0, 1);
    AddAt(grid, 11, 1, 0);
    AddAt(grid, 10, 0, 0);
    EXPECT_EQ(Query(grid, -0.5f, -0.5f, 2.5f, 2.5f), (std::vector<uint16_t>{10, 11, 12, 13, 15, 14}));
    EXPECT_EQ(Query(grid, -0.5f, -0.5f, 2.5f, 2.5f, 3), (std::vector<uint16_t>{10, 11, 12})) << "nearest first";
    // Cells 0 to 2: the spiral starts at (1, 1): (2, 1), (2, 2), (1, 2), (0, 2), (0, 1), (0, 0), ...
    EXPECT_EQ(Query(grid, 0.5f, 0.5f, 2.5f, 2.5f), (std::vector<uint16_t>{14, 12, 10, 11}))
        << "cells outside the rectangle are passed over";
    // The rectangle is first clamped to the occupied cells, which moves its centre.
    EXPECT_EQ(Query(grid, 0.5f, 0.5f, 9.5f, 2.5f, 1), (std::vector<uint16_t>{14}));
}

// The navigation mesh: references and salts, the tile hash, links inside a tile and across tile
// borders (ranges, height tolerance, surfaces), tile removal and polygon searches by box.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "External/NavigationKit/Tests/NavMeshTestSupport.h"

using namespace NavTest;

namespace
{
// Keeps the size of each batch apart from the joined references, so tests can check both how
// results are split and what was found.
class BatchRecorder : public NavMeshPolyCollector
{
public:
    void Process(const NavMeshTile&, const PolyRef* refs, const NavMeshPoly* const*, int count) override
    {
        batches.push_back(count);
        refs_.insert(refs_.end(), refs, refs + count);
    }
    std::vector<int> batches;
    std::vector<PolyRef> refs_;
};
} // namespace

TEST(NavMesh, PolyRefsAndTileHashFollowTheirWorkedValues)
{
    // The salt starts at bit 48, the tile slot at bit 20, the kind at bit 16, and the polygon
    // index fills the low 16 bits. So salt 3, tile 5, polygon 7 gives 0x0003'0000005'0'0007. A
    // tile's own reference has polygon index 0, which is why these tests write base | n for its
    // polygon n.
    EXPECT_EQ(EncodePolyRef(3, 5, 7, PolyKind::kGround), 0x0003000000500007u);
    EXPECT_EQ(EncodePolyRef(2, 0, 9, PolyKind::kOffMeshConnection), 0x0002000000010009u);
    EXPECT_EQ(EncodePolyRef(0xFFFF, kMaxTileSlots - 1, 0xFFFF, PolyKind::kGround), 0xFFFFFFFFFFF0FFFFu);
    const PolyRef ref = 0x0003000000500007u;
    EXPECT_EQ(PolyRefSalt(ref), 3u);
    EXPECT_EQ(PolyRefTile(ref), 5u);
    EXPECT_EQ(PolyRefPoly(ref), 7u);

    struct Bucket
    {
        int32_t x, y;
        uint32_t bucket;
    };
    // The values fit 835x + 65y modulo 1024. For (-5, 3) that is -4175 + 195 = -3980, and adding 4
    // * 1024 gives 116, so negative cells must wrap round to a valid bucket.
    const Bucket buckets[] = {{0, 0, 0}, {1, 0, 835}, {0, 1, 65}, {-1, 0, 189}, {1, 1, 900}, {-5, 3, 116}};
    for (const Bucket& b : buckets)
        EXPECT_EQ(TileHashBucket(b.x, b.y), b.bucket) << b.x << "," << b.y;

    // Slots are handed out in index order with salt 1; the fifth tile grows the pool.
    TestNavMesh nav;
    const PolyRef expected[] = {0x0001000000000000u, 0x0001000000100000u, 0x0001000000200000u, 0x0001000000300000u,
                                0x0001000000400000u};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(nav.Add(GridTile(i, 0)), expected[i]);
    EXPECT_EQ(nav.mesh.TileSlotCapacity(), 8);
}

TEST(NavMesh, RemovedTilesLeaveStaleReferencesAndSaltsSkipZero)
{
    TestNavMesh nav;
    const PolyRef first = nav.Add(GridTile(0, 0));
    unsigned char* blob = nullptr;
    int32_t size = 0;
    ASSERT_EQ(nav.mesh.RemoveTile(first, &blob, &size), kStatusSuccess);
    EXPECT_EQ(blob, nav.blobs.back().data()) << "a blob the tile did not own is handed back";
    EXPECT_EQ(size, int32_t(nav.blobs.back().size()));

    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    // The slot's salt moves on when its tile is removed, so the old reference no longer matches.
    // The null reference, tested further down, fails without the invalid-parameter detail.
    EXPECT_EQ(nav.mesh.TileAndPolyByRef(first, &tile, &poly), kStatusFailure | kStatusInvalidParam);
    EXPECT_EQ(nav.mesh.RemoveTile(first, nullptr, nullptr), kStatusFailure | kStatusInvalidParam);
    EXPECT_FALSE(nav.mesh.IsValidRef(first));
    EXPECT_EQ(nav.mesh.TileAndPolyByRef(0, &tile, &poly), kStatusFailure);

    std::vector<unsigned char> reused = GridTileBlob(GridTile(0, 0));
    PolyRef ref = 0;
    // The first tile used salt 1 and its removal moved the slot on to 2, so the pass numbered n
    // gets salt n and the last one 65535.
    for (int removal = 2; removal <= 65535; ++removal)
    {
        ASSERT_EQ(nav.mesh.AddTile(reused.data(), int32_t(reused.size()), 0, 1, &ref), kStatusSuccess);
        ASSERT_EQ(nav.mesh.RemoveTile(ref, nullptr, nullptr), kStatusSuccess);
    }
    EXPECT_EQ(PolyRefSalt(ref), 65535u);
    ASSERT_EQ(nav.mesh.AddTile(reused.data(), int32_t(reused.size()), 0, 1, &ref), kStatusSuccess);
    // The salt wraps to 1 and not to 0: in slot 0, a salt of 0 would make polygon 0's reference
    // equal to the null reference.
    EXPECT_EQ(PolyRefSalt(ref), 1u);
    EXPECT_TRUE(nav.mesh.IsValidRef(ref));
}

TEST(NavMesh, OwnedBlobsAreFreedWithTheirTile)
{
    NavMesh mesh;
    mesh.Init(TestParams());
    const std::vector<unsigned char> source = GridTileBlob(GridTile(0, 0));
    // The mesh frees a blob it owns, so the memory has to come from NavAlloc and not from a
    // vector.
    auto* owned = static_cast<unsigned char*>(NavAlloc(source.size()));
    std::copy(source.begin(), source.end(), owned);
    PolyRef ref = 0;
    ASSERT_EQ(mesh.AddTile(owned, int32_t(source.size()), kTileOwnsBlob, 1, &ref), kStatusSuccess);
    // Both outputs start with wrong values, so the null and the 0 expected below must have been
    // written by RemoveTile. An owned blob is freed there, and owned must not be used afterwards.
    unsigned char* handedBack = owned;
    int32_t size = -1;
    ASSERT_EQ(mesh.RemoveTile(ref, &handedBack, &size), kStatusSuccess);
    EXPECT_EQ(handedBack, nullptr);
    EXPECT_EQ(size, 0);

    // A tile still owned at destruction is freed with the mesh (the leak checker watches).
    owned = static_cast<unsigned char*>(NavAlloc(source.size()));
    std::copy(source.begin(), source.end(), owned);
    EXPECT_EQ(mesh.AddTile(owned, int32_t(source.size()), kTileOwnsBlob, 1, nullptr), kStatusSuccess);
}

TEST(NavMesh, InternalLinksRunInEdgeOrder)
{
    TestNavMesh nav;
    const PolyRef base = nav.Add(GridTile(0, 0, 2));
    // Side 255 marks a link inside the tile, where the range is unused and stays 0. Square 0
    // reaches square 2 over its north edge 1 and square 1 over its east edge 2.
    const std::vector<LinkSummary> first = {{base | 2, 1, 255, 0, 0}, {base | 1, 2, 255, 0, 0}};
    EXPECT_EQ(LinksOf(nav.mesh, base | 0), first);
    const std::vector<LinkSummary> last = {{base | 2, 0, 255, 0, 0}, {base | 1, 3, 255, 0, 0}}; // west, south
    EXPECT_EQ(LinksOf(nav.mesh, base | 3), last);

    Vector3f verts[6];
    PolyRef neighbours[6 * 2];
    // Two neighbour slots per edge, so edge k starts at index 2k: the north neighbour is at 2 and
    // the east one at 4. Unused slots are 0.
    ASSERT_EQ(nav.mesh.PolyOutline(base | 0, verts, neighbours, 2), 4);
    EXPECT_EQ(verts[2], Vector3f(5.0f, 0.0f, 5.0f));
    const PolyRef expected[] = {0, 0, base | 2, 0, base | 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(neighbours[i], expected[i]) << i;
    // A polygon index past the tile's four squares yields no outline, reported as 0 vertices.
    EXPECT_EQ(nav.mesh.PolyOutline(base | 4, verts, neighbours, 2), 0);
}

TEST(NavMesh, APolygonNamingItselfLeavesTheLinkPoolWhole)
{
    // Hostile or folded data: polygon 0's north edge (the first link in its list) names itself.
    TileParts parts = MakeGridTile(GridTile(0, 0, 2));
    // Stored as index plus one, 1 names polygon 0 itself.
    parts.polys[0].neighbours[1] = 1;
    TestNavMesh nav;
    const PolyRef first = nav.Add(PackTile(parts));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(LinksOf(nav.mesh, first | 0).size(), 2u);
    ASSERT_EQ(nav.mesh.RemoveTile(first, nullptr, nullptr), kStatusSuccess);
    // Every link went back once: a fresh tile's polygons each get links of their own.
    const TileParts grid = MakeGridTile(GridTile(0, 0, 4));
    const PolyRef base = nav.Add(GridTile(0, 0, 4));
    // A link returned twice to the pool would be handed to two polygons, and their lists would
    // then show wrong or missing targets. Comparing the targets of all 16 squares with the source
    // data reveals that.
    for (size_t p = 0; p < grid.polys.size(); ++p)
    {
        std::vector<PolyRef> expected, found;
        for (int k = 0; k < grid.polys[p].vertCount; ++k)
        {
            const uint16_t n = grid.polys[p].neighbours[k];
            // 0 is an outer edge, and the border bit marks an edge to another tile; neither gives
            // a link here, as this tile stands alone.
            if (n != 0 && !(n & kBorderEdgeBit))
                expected.push_back(base | PolyRef(n - 1));
        }
        for (const LinkSummary& link : LinksOf(nav.mesh, base | PolyRef(p)))
            found.push_back(link.target);
        // Sorted on both sides because only the set of targets matters here, not the order of the
        // links.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "polygon " << p;
    }
    EXPECT_EQ(nav.mesh.RemoveTile(base, nullptr, nullptr), kStatusSuccess);
}

TEST(NavMesh, BorderLinksCoverTheSharedPartOfEachEdge)
{
    TestNavMesh nav;
    const PolyRef west = nav.Add(GridTile(0, 0, 1));
    const PolyRef east = nav.Add(GridTile(1, 0, 2));
    // The west square's east edge runs from z 10 to z 0; the east tile's two squares cover its
    // halves.
    const std::vector<LinkSummary> westLinks = {{east | 2, 2, 0, 0, 127}, {east | 0, 2, 0, 127, 255}};
    EXPECT_EQ(LinksOf(nav.mesh, west), westLinks);
    const std::vector<LinkSummary> eastLinks = {
        {west, 0, 4, 0, 255}, {east | 2, 1, 255, 0, 0}, {east | 1, 2, 255, 0, 0}};
    EXPECT_EQ(LinksOf(nav.mesh, east | 0), eastLinks);

    // Removing a tile removes the links into it.
    ASSERT_EQ(nav.mesh.RemoveTile(east, nullptr, nullptr), kStatusSuccess);
    EXPECT_TRUE(LinksOf(nav.mesh, west).empty());
}

TEST(NavMesh, BorderLinksNeedMatchingHeightsAndSurfaces)
{
    struct Case
    {
        const char* name;
        int32_t eastX, eastY;
        float eastHeight;
        uint32_t eastSurface;
        size_t links;
    };
    // Links need the same surface, a shared side and close heights: 0.15 is within the cell size
    // and 0.25 is not. Diagonal tiles share just a corner.
    const Case cases[] = {
        {"level", 1, 0, 0.0f, 1, 1},
        {"within the cell size", 1, 0, 0.15f, 1, 1},
        {"beyond the cell size", 1, 0, 0.25f, 1, 0},
        {"another surface", 1, 0, 0.0f, 2, 0},
        {"north neighbour", 0, 1, 0.0f, 1, 1},
        {"diagonal neighbour", 1, 1, 0.0f, 1, 0},
        {"not adjacent", 2, 0, 0.0f, 1, 0},
    };
    for (const Case& c : cases)
    {
        TestNavMesh nav;
        const PolyRef origin = nav.Add(GridTile(0, 0));
        const PolyRef other = nav.Add(GridTile(c.eastX, c.eastY, 1, c.eastHeight), c.eastSurface);
        ASSERT_EQ(nav.status, kStatusSuccess) << c.name;
        EXPECT_EQ(LinksOf(nav.mesh, origin).size(), c.links) << c.name;
        // Links come in pairs, so the added tile must show the same number as the one that was
        // there first.
        EXPECT_EQ(LinksOf(nav.mesh, other).size(), c.links) << c.name;
    }
}

TEST(NavMesh, OneGridCellHoldsOneTilePerSurface)
{
    TestNavMesh nav;
    const PolyRef first = nav.Add(GridTile(0, 0));
    // The cell is already taken on surface 1, so this add fails and the first tile stays.
    nav.Add(GridTile(0, 0));
    EXPECT_EQ(nav.status, kStatusFailure);
    const PolyRef second = nav.Add(GridTile(0, 0), 2);
    EXPECT_EQ(nav.status, kStatusSuccess);
    EXPECT_NE(first, second);
    EXPECT_EQ(nav.mesh.TileRefAt(1, 0, 0), first);
    EXPECT_EQ(nav.mesh.TileRefAt(2, 0, 0), second);
    EXPECT_EQ(nav.mesh.TileRefAt(3, 0, 0), 0u);
    const NavMeshTile* tiles[4];
    // Unlike TileRefAt, this looks across surfaces, so it finds both tiles of the cell.
    EXPECT_EQ(nav.mesh.TilesAt(0, 0, tiles, 4), 2);
    // Tiles stacked in one cell on different surfaces are not linked to each other.
    EXPECT_TRUE(LinksOf(nav.mesh, first).empty());
}

TEST(NavMesh, CollectPolysFindsTheBoxInBatchesWithOrWithoutATree)
{
    // Both ways of searching a tile, through its nodes or polygon by polygon, have to give the
    // same batches.
    for (bool withNodes : {true, false})
    {
        TestNavMesh nav;
        TileSpec spec = GridTile(0, 0, 6);
        spec.withNodes = withNodes;
        const PolyRef base = nav.Add(spec);
        ASSERT_EQ(nav.status, kStatusSuccess);

        struct Case
        {
            const char* name;
            Vector3f center, halfExtents;
            std::vector<int> batches;
        };
        // The tile has 6 * 6 = 36 squares and a batch holds at most 32, hence 32 and 4. Squares
        // are 1.67 wide, so the box from 0.6 to 1.0 stays within the first. When nothing matches,
        // the collector is not called at all, not even with an empty batch.
        const Case cases[] = {
            {"whole tile", Vector3f(5, 0, 5), Vector3f(6, 1, 6), {32, 4}},
            {"inside one square", Vector3f(0.8f, 0, 0.8f), Vector3f(0.2f, 1, 0.2f), {1}},
            {"above the tile", Vector3f(5, 5, 5), Vector3f(6, 0.1f, 6), {}},
            {"outside every tile", Vector3f(-5, 0, 5), Vector3f(1, 1, 1), {}},
        };
        for (const Case& c : cases)
        {
            BatchRecorder recorder;
            EXPECT_EQ(nav.mesh.CollectPolys(c.center, c.halfExtents, recorder), kStatusSuccess);
            EXPECT_EQ(recorder.batches, c.batches) << c.name << (withNodes ? " (tree)" : " (no tree)");
        }
        BatchRecorder one;
        nav.mesh.CollectPolys(Vector3f(0.8f, 0, 0.8f), Vector3f(0.2f, 1, 0.2f), one);
        EXPECT_EQ(one.refs_, std::vector<PolyRef>{base | 0});
    }
}

TEST(NavMesh, WorldPositionsMapToClampedGridCells)
{
    TestNavMesh nav;
    struct Case
    {
        Vector3f position;
        int32_t x, y;
    };
    // Cells are found by rounding down: -0.5 / 10 gives -1, where cutting off the fraction would
    // give 0. Values beyond the range are held at its ends, infinity included, and NaN goes to the
    // lower end. Converting such values to an integer directly would be undefined in C++.
    const Case cases[] = {
        {Vector3f(15.0f, 3.0f, -0.5f), 1, -1},
        {Vector3f(0.0f, 0.0f, 9.99f), 0, 0},
        {Vector3f(1e9f, 0.0f, -1e9f), kMaxTileCoordinate, -kMaxTileCoordinate},
        {Vector3f(std::nanf(""), 0.0f, INFINITY), -kMaxTileCoordinate, kMaxTileCoordinate},
    };
    for (const Case& c : cases)
    {
        int32_t x, y;
        nav.mesh.WorldToTile(c.position, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The navigation manager: assets loaded under surface ids, further assets only with the same bake
// settings, refused tiles that leave nothing of their asset behind, baked off-mesh links, the
// last unload tearing the mesh down, and an asset unloading itself when it is destroyed.
#include <gtest/gtest.h>
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace NavTest;
using KavriTestSupport::LogCapture;

namespace
{
// Fixture around the manager that GetNavMeshManager returns. The tests expect their first load to
// get surface id 1, so none may leave data loaded for the next; TearDown sees to that.
class NavMeshManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureNavigationClassesRegistered();
        // A fatal failure here keeps the test body from running, but TearDown still runs, which is
        // why it tests the pointer again before it cleans up.
        ASSERT_NE(GetNavMeshManager(), nullptr) << "the settings class made the manager";
    }
    void TearDown() override
    {
        if (GetNavMeshManager())
            Manager().CleanupNavMesh();
    }
    NavMeshManager& Manager() { return *GetNavMeshManager(); }
};
} // namespace

TEST_F(NavMeshManagerTest, AssetsLoadUnderTheirOwnSurfaces)
{
    // Both assets have a tile at grid position (0, 0). They can be loaded together because a tile
    // is found by its surface id as well as its position, so the count below is 2 + 1 = 3.
    ScopedNavMeshData first({GridTile(0, 0), GridTile(1, 0)});
    NavMeshParams finer = DataParams();
    finer.cellSize = 0.1f; // the cell size need not match
    ScopedNavMeshData second({GridTile(0, 0)}, finer);

    EXPECT_EQ(Manager().LoadData(*first), 1);
    ASSERT_NE(Manager().GetNavMesh(), nullptr);
    ASSERT_NE(Manager().GetQuery(), nullptr);
    EXPECT_EQ(Manager().GetQueryExtents(), Vector3f(0.5f, 2.0f, 0.5f));
    EXPECT_EQ(Manager().LoadData(*second), 2);
    EXPECT_EQ(Manager().GetNavMesh()->LiveTileCount(), 3);
    EXPECT_NE(Manager().GetNavMesh()->TileAt(2, 0, 0), nullptr);

    Manager().UnloadData(1);
    EXPECT_EQ(Manager().GetNavMesh()->LiveTileCount(), 1);
    Manager().UnloadData(2);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr) << "the last unload tears the mesh down";
    EXPECT_EQ(Manager().GetQuery(), nullptr);
}

TEST_F(NavMeshManagerTest, RefusedAssetsLeaveNothingBehind)
{
    struct Case
    {
        const char* name;
        NavMeshParams params;
        bool damageSecondTile;
        const char* message;
    };
    NavMeshParams wider = DataParams();
    wider.walkableRadius = 0.6f;
    NavMeshParams otherTiles = DataParams();
    otherTiles.tileSize = 12.0f;
    const Case cases[] = {
        {"wrong format", DataParams(), true, "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"other agent radius", wider, false, "NavMeshes must be baked using identical bake settings."},
        {"other tile size", otherTiles, false, "NavMeshes must be baked using identical bake settings."},
    };
    for (const Case& c : cases)
    {
        ScopedNavMeshData loaded({GridTile(5, 5)});
        ASSERT_EQ(Manager().LoadData(*loaded), 1) << c.name;
        ScopedNavMeshData refused({GridTile(0, 0), GridTile(1, 0)}, c.params);
        // Flipping the first byte breaks the blob's magic number. Only the second tile is hit, so
        // the asset is refused although its first tile is sound.
        if (c.damageSecondTile)
            refused->GetTiles()[1].m_MeshData[0] ^= 0xFF;
        LogCapture log;
        EXPECT_EQ(Manager().LoadData(*refused), 0) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.GetText();
        EXPECT_EQ(Manager().GetNavMesh()->LiveTileCount(), 1) << c.name << ": the refused asset's first tile went too";
        EXPECT_EQ(Manager().LoadedSurfaceCount(), 1) << c.name;
        Manager().CleanupNavMesh();
    }

    // The only asset refused: no mesh stays.
    ScopedNavMeshData alone({GridTile(0, 0), GridTile(1, 0)});
    // The start of the blob stays, so this fails on the tile itself and not as a wrong format. The
    // #1 in the message is the index counted from 0: the second tile.
    alone->GetTiles()[1].m_MeshData.resize(80);
    LogCapture log;
    EXPECT_EQ(Manager().LoadData(*alone), 0);
    EXPECT_TRUE(log.Contains("Loading NavMesh tile #1 failed. Error code: 80000000")) << log.GetText();
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);

    ScopedNavMeshData empty({});
    LogCapture quiet;
    EXPECT_EQ(Manager().LoadData(*empty), 0);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    EXPECT_EQ(quiet.GetText(), "") << "an asset without tiles is not an error";
}

TEST_F(NavMeshManagerTest, BakedLinksComeAndGoWithTheirAsset)
{
    // The tiles cover x 0 to 10 and 20 to 30, so the link from x = 5 to x = 25 is the only way
    // across.
    ScopedNavMeshData islands({GridTile(0, 0), GridTile(2, 0)});
    AutoOffMeshLinkData jump;
    jump.m_Start = Vector3f(5, 0, 5);
    jump.m_End = Vector3f(25, 0, 5);
    jump.m_Radius = 0.5f;
    jump.m_Area = 2;
    jump.m_LinkDirection = 1;
    islands->GetOffMeshLinks().push_back(jump);
    islands->GetTiles().push_back(NavMeshTileData{}); // an empty entry is skipped
    ASSERT_EQ(Manager().LoadData(*islands), 1);
    const NavMesh& mesh = *Manager().GetNavMesh();
    const PolyRef west = mesh.TileRefAt(1, 0, 0);
    const NavMeshLink* link = mesh.FirstLinkOf(west);
    ASSERT_NE(link, nullptr);
    // The ref is copied out of the link, since link points into the mesh and is not to be used
    // after the unload below.
    const PolyRef connection = link->target;
    ASSERT_EQ(PolyRefKind(connection), PolyKind::kOffMeshConnection);
    EXPECT_EQ(mesh.PolyFlags(connection), 1u << 2);
    EXPECT_NE(mesh.FirstLinkOf(mesh.TileRefAt(1, 2, 0)), nullptr) << "both ways";

    // This second asset keeps the mesh alive; with nothing left loaded GetNavMesh would return
    // null and the last check would dereference it.
    ScopedNavMeshData other({GridTile(4, 0)});
    ASSERT_EQ(Manager().LoadData(*other), 2);
    Manager().UnloadData(1);
    EXPECT_FALSE(Manager().GetNavMesh()->IsValidRef(connection));
}

TEST_F(NavMeshManagerTest, ADestroyedAssetUnloadsItself)
{
    // Made with new so that the test can pick the moment of destruction. No UnloadData call
    // follows: the delete alone must take the tile out.
    auto* data = new ScopedNavMeshData({GridTile(0, 0)});
    ScopedNavMeshData kept({GridTile(3, 0)});
    ASSERT_EQ(Manager().LoadData(**data), 1);
    ASSERT_EQ(Manager().LoadData(*kept), 2);
    EXPECT_EQ(Manager().LoadedData(), (std::vector<const NavMeshData*>{data->get(), kept.get()}));
    delete data;
    EXPECT_EQ(Manager().GetNavMesh()->LiveTileCount(), 1);
    EXPECT_EQ(Manager().LoadedData(), std::vector<const NavMeshData*>{kept.get()});
}

TEST(NavMeshManagerJobs, TransformsAreWrittenInJobsOfConsecutiveAgents)
{
    struct Case
    {
        int agents;
        std::vector<int> sizes;
    };
    // The remainder goes to the last jobs, one agent each. 25 agents in 3 jobs give 8, 8 and 9;
    // 200 in 16 are 12 each with 8 over, so the last eight jobs get 13.
    const Case cases[] = {
        {1, {1}},
        {9, {9}},
        {25, {8, 8, 9}},
        {200, {12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13}},
        {1000, {62, 62, 62, 62, 62, 62, 62, 62, 63, 63, 63, 63, 63, 63, 63, 63}},
    };
    for (const Case& c : cases)
    {
        // Job k covers starts[k] up to but not including starts[k + 1], hence one entry more than
        // there can be jobs.
        int starts[kMaxTransformJobs + 1];
        const int jobs = SplitTransformJobs(c.agents, starts);
        std::vector<int> sizes;
        for (int k = 0; k < jobs; ++k)
            sizes.push_back(starts[k + 1] - starts[k]);
        EXPECT_EQ(sizes, c.sizes) << c.agents;
        EXPECT_EQ(starts[jobs], c.agents) << c.agents;
    }
}

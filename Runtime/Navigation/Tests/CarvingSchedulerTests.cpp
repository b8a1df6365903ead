// The carving scheduler with obstacles on game objects: which tiles a gather picks (added, still,
// moved, removed obstacles, reused slots, new surfaces), tiles carved at once outside play mode and
// in the next frame while playing, byte-identical tiles whatever order obstacles register in, and
// loads and clean-ups while carving jobs are in flight.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "External/NavigationKit/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "External/NavigationKit/Tests/CarvedTileChecks.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

using namespace NavTest;

namespace
{
// Two tiles side by side (x 0 to 20, z 0 to 10) of 3 x 3 squares.
class CarvingSchedulerTest : public ::testing::Test
{
protected:
    // The first mesh loaded must get surface id 1, which the helpers use as their default. That
    // holds for each test only because the tear-down cleans up the mesh; the playing flag is kept
    // so that it can be put back.
    void SetUp() override
    {
        EnsureNavigationClassesRegistered();
        m_WasPlaying = Kavri::IsWorldPlaying;
        Kavri::IsWorldPlaying = true;
        ASSERT_EQ(Manager().LoadData(*m_Data), 1);
    }
    void TearDown() override
    {
        for (Kavri::GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        Manager().CleanupNavMesh();
        Kavri::IsWorldPlaying = m_WasPlaying;
    }
    static NavMeshManager& Manager() { return *GetNavMeshManager(); }
    static NavMeshCarving& Carving() { return *Manager().GetCarving(); }

    // Gives a box that carves from the first gather: it need not stand still first, since carving
    // only when stationary is switched off. The object is recorded so that tear-down destroys it.
    NavMeshObstacle& MakeObstacle(const Vector3f& position, const Vector3f& size = Vector3f(2, 2, 2))
    {
        Kavri::GameObject& object = CreateGameObject("carving test", "Transform", "NavMeshObstacle", nullptr);
        m_Objects.push_back(&object);
        object.QueryComponent<Transform>()->SetPosition(position);
        NavMeshObstacle& obstacle = *object.QueryComponent<NavMeshObstacle>();
        obstacle.SetShape(NavMeshObstacle::kBox);
        obstacle.SetSize(size);
        obstacle.SetCarving(true);
        obstacle.SetCarveOnlyStationary(false);
        return obstacle;
    }
    // Takes the object off the list before destroying it, so tear-down does not destroy it again.
    // The obstacle must come from MakeObstacle, because erasing an element that was not found is
    // undefined.
    void Destroy(NavMeshObstacle& obstacle)
    {
        Kavri::GameObject* object = obstacle.GetGameObjectPtr();
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
        DestroyObjectHighLevel(object);
    }
    // The (x, y) of each job of the last gather, in order.
    static std::vector<std::pair<int, int>> JobTiles()
    {
        std::vector<std::pair<int, int>> tiles;
        for (const CarveTileJob& job : Carving().Jobs())
            tiles.emplace_back(job.tileX, job.tileY);
        return tiles;
    }
    // Hook 1, then hook 0 of the next frame (which applies the carved tiles).
    static void Frame()
    {
        Manager().UpdateObstaclesAndCarving(0.1f);
        Manager().UpdateAgents(0.0f);
    }
    // Null when there is no mesh or the surface has no tile in that column.
    static const NavMeshTile* Tile(int x, int surface = 1)
    {
        const NavMesh* mesh = Manager().GetNavMesh();
        return mesh != nullptr ? mesh->TileAt(uint32_t(surface), x, 0) : nullptr;
    }
    // Compares blob addresses, not contents: a tile counts as baked only while the mesh uses the
    // very memory found as the baked tile. A missing baked tile or mesh tile gives false.
    bool IsBaked(int x, int surface = 1) const
    {
        const unsigned char* blob = nullptr;
        int size = 0;
        return Manager().FindBakedTile(surface, x, 0, blob, size) && Tile(x, surface) != nullptr &&
               Tile(x, surface)->blob == blob;
    }

    ScopedNavMeshData m_Data{{GridTile(0, 0, 3), GridTile(1, 0, 3)}};
    std::vector<Kavri::GameObject*> m_Objects;
    bool m_WasPlaying = false;
};

using TileList = std::vector<std::pair<int, int>>;
} // namespace

TEST_F(CarvingSchedulerTest, GathersPickTheTilesThatChanged)
{
    // x = 5 lies in the middle of tile 0, which spans 0 to 10, and clear of tile 1.
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0.5f, 5));
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_EQ(JobTiles(), (TileList{{0, 0}})) << "a new obstacle carves its tile";
    EXPECT_EQ(Carving().Jobs()[0].shapes.size(), 1u);
    EXPECT_TRUE(IsBaked(0)) << "while playing, the tile changes in the next frame";
    Manager().UpdateAgents(0.0f);
    ASSERT_NE(Tile(0), nullptr);
    EXPECT_FALSE(IsBaked(0));
    // The baked tile has 3 x 3 = 9 polygons, and cutting a hole in its interior splits the ground
    // around it, so the count must rise.
    EXPECT_GT(Tile(0)->header->polyCount, 9);
    EXPECT_TRUE(IsBaked(1));

    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_TRUE(JobTiles().empty()) << "standing still: no work";

    obstacle.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(15, 0.5f, 5));
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_EQ(JobTiles(), (TileList{{0, 0}, {1, 0}})) << "the tile it left and the tile it entered";
    // A job without shapes is how a tile goes back to its baked form.
    EXPECT_TRUE(Carving().Jobs()[0].shapes.empty()) << "the left tile is restored";
    Manager().UpdateAgents(0.0f);
    EXPECT_TRUE(IsBaked(0));
    EXPECT_FALSE(IsBaked(1));

    // A freed slot goes to the next obstacle, which adds no dirty box of its own.
    const int handle = Manager().Obstacles()[0].carvingHandle;
    Destroy(obstacle);
    EXPECT_EQ(Carving().DirtyBoundsCount(), 1u) << "the removed obstacle's box";
    NavMeshObstacle& next = MakeObstacle(Vector3f(4, 0.5f, 4));
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_EQ(Manager().Obstacles()[0].carvingHandle, handle);
    // Tile 0 comes from the new obstacle and tile 1 from the box of the one destroyed at x = 15.
    EXPECT_EQ(JobTiles(), (TileList{{0, 0}, {1, 0}}));
    Manager().UpdateAgents(0.0f);
    EXPECT_TRUE(IsBaked(1)) << "the removed obstacle's tile is restored";
    EXPECT_FALSE(IsBaked(0));

    // An obstacle that stops carving gives its tile back.
    next.SetCarving(false);
    Frame();
    EXPECT_TRUE(IsBaked(0));
    EXPECT_EQ(Manager().Obstacles()[0].carvingHandle, -1);
}

TEST_F(CarvingSchedulerTest, NewSurfacesAndCarvingOutsidePlayMode)
{
    MakeObstacle(Vector3f(15, 0.5f, 5));
    Frame();
    ASSERT_FALSE(IsBaked(1));

    // Tile column 5 spans x 50 to 60, far from the obstacle at x = 15, so the new surface is
    // looked at and then dropped from the pending list without a job.
    ScopedNavMeshData away({GridTile(5, 0, 3)});
    ASSERT_EQ(Manager().LoadData(*away), 2);
    EXPECT_EQ(Carving().NewSurfaceCount(), 1u);
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_TRUE(JobTiles().empty()) << "nothing stands on the new surface";
    EXPECT_EQ(Carving().NewSurfaceCount(), 0u);

    // This one lies in column 1, where the obstacle already stands; the obstacle has not moved, so
    // only the new surface can cause work.
    ScopedNavMeshData under({GridTile(1, 0, 3, 0.0f)});
    ASSERT_EQ(Manager().LoadData(*under), 3);
    Kavri::IsWorldPlaying = false;
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_TRUE(JobTiles().empty()) << "outside play mode the results are applied at once";
    EXPECT_FALSE(IsBaked(1, 3)) << "the new surface under the obstacle is carved";
    EXPECT_FALSE(IsBaked(1, 1));
    EXPECT_TRUE(IsBaked(5, 2));
}

TEST_F(CarvingSchedulerTest, RegistrationOrderDoesNotChangeTheTile)
{
    Kavri::IsWorldPlaying = false;
    const Vector3f positions[2] = {Vector3f(4, 0.5f, 4.5f), Vector3f(6.5f, 0.5f, 5.5f)};
    const Vector3f sizes[2] = {Vector3f(2, 2, 1.5f), Vector3f(1, 2, 3)};
    // Each round's tile is copied, because the round ends by restoring the baked tile.
    std::vector<unsigned char> carved[2];
    for (int order = 0; order < 2; ++order)
    {
        for (int k = 0; k < 2; ++k)
        {
            // Round 0 registers boxes 0 then 1; round 1 gives 1 - 0 = 1, then 1 - 1 = 0.
            const int i = order == 0 ? k : 1 - k;
            MakeObstacle(positions[i], sizes[i]);
        }
        Manager().UpdateObstaclesAndCarving(0.1f);
        ASSERT_NE(Tile(0), nullptr);
        carved[order].assign(Tile(0)->blob, Tile(0)->blob + Tile(0)->blobSize);
        std::vector<CarveShape> shapes(2);
        for (int k = 0; k < 2; ++k)
            Manager().Obstacles()[size_t(k)].obstacle->GetCarveShape(shapes[size_t(k)]);
        CheckCarvedTile(carved[order].data(), int(carved[order].size()), shapes, 2.0f, 0.5f, "two obstacles");
        // Destroy shortens the list, which ends the loop; the gather after it must restore the
        // baked tile so that both rounds start alike.
        while (!m_Objects.empty())
            Destroy(*m_Objects.back()->QueryComponent<NavMeshObstacle>());
        Manager().UpdateObstaclesAndCarving(0.1f);
        EXPECT_TRUE(IsBaked(0));
    }
    EXPECT_EQ(carved[0], carved[1]);
}

TEST_F(CarvingSchedulerTest, LoadsAndCleanUpsWaitForJobsInFlight)
{
    MakeObstacle(Vector3f(5, 0.5f, 5));
    Manager().UpdateObstaclesAndCarving(0.1f);
    ASSERT_EQ(JobTiles().size(), 1u);
    ScopedNavMeshData more({GridTile(7, 0, 3)});
    ASSERT_EQ(Manager().LoadData(*more), 2);
    EXPECT_TRUE(JobTiles().empty()) << "the load applied the finished jobs first";
    EXPECT_FALSE(IsBaked(0));

    // Jobs in flight when the mesh is torn down are dropped: surface 1 of the next mesh is baked.
    MakeObstacle(Vector3f(15, 0.5f, 5));
    Manager().UpdateObstaclesAndCarving(0.1f);
    ASSERT_EQ(JobTiles(), (TileList{{1, 0}}));
    Manager().CleanupNavMesh();
    EXPECT_TRUE(JobTiles().empty());
    // Ids start from 1 again after the clean-up. Both tiles being baked shows that the dropped job
    // was not applied to the new mesh.
    ASSERT_EQ(Manager().LoadData(*m_Data), 1);
    EXPECT_TRUE(IsBaked(0));
    EXPECT_TRUE(IsBaked(1));
    Frame();
    EXPECT_FALSE(IsBaked(0)) << "the obstacles carve the new surface";
    EXPECT_FALSE(IsBaked(1));

    // Unloading a surface while its tiles are being carved.
    ScopedNavMeshData kept({GridTile(7, 0, 3)});
    ASSERT_EQ(Manager().LoadData(*kept), 2);
    Manager().UpdateObstaclesAndCarving(0.1f);
    // The last obstacle moves from tile 1 to tile 0 of surface 1, which gives the next gather jobs
    // on the surface about to be unloaded.
    m_Objects.back()->QueryComponent<Transform>()->SetPosition(Vector3f(5, 0.5f, 7));
    Manager().UpdateObstaclesAndCarving(0.1f);
    ASSERT_FALSE(JobTiles().empty());
    Manager().UnloadData(1);
    EXPECT_TRUE(JobTiles().empty());
    EXPECT_EQ(Tile(0), nullptr);
    // Surface 1 is gone with its tiles, while column 7 of surface 2 is untouched by the unload.
    EXPECT_TRUE(IsBaked(7, 2));
}

TEST_F(CarvingSchedulerTest, ObstaclesCarveOnlyWhileTheyStandStill)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0.5f, 5));
    obstacle.SetCarveOnlyStationary(true);
    obstacle.SetTimeToStationary(0.25f);
    Frame();
    // The reference is read again after later frames, so it needs the obstacle list to stay as it
    // is; this test adds and removes none meanwhile.
    const NavMeshManager::NavMeshObstacleEntry& entry = Manager().Obstacles()[0];
    // It has not moved yet, so it carves without waiting out the 0.25 s.
    EXPECT_FALSE(IsBaked(0));
    EXPECT_NE(entry.carvingHandle, -1);
    EXPECT_EQ(entry.crowdHandle, -1);

    obstacle.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(6, 0.5f, 5));
    Frame();
    EXPECT_TRUE(obstacle.IsMoving());
    EXPECT_EQ(entry.carvingHandle, -1) << "a moving obstacle is one the crowd avoids";
    EXPECT_NE(entry.crowdHandle, -1);
    EXPECT_TRUE(IsBaked(0)) << "its hole closes";

    // At 0.1 s a frame, 0.25 s of rest takes about three frames; the bound of ten ends the loop if
    // the obstacle never settles.
    int frames = 0;
    while (obstacle.IsMoving() && frames++ < 10)
        Frame();
    Frame();
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_FALSE(IsBaked(0)) << "standing still again, it carves where it stands";
    EXPECT_EQ(entry.crowdHandle, -1);
    std::vector<CarveShape> shape(1);
    obstacle.GetCarveShape(shape[0]);
    CheckCarvedTile(Tile(0)->blob, Tile(0)->blobSize, shape, 2.0f, 0.5f, "after moving");
}

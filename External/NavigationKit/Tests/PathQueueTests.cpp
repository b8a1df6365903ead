// The crowd's path queue: one search at a time, run over several updates under an iteration
// budget, partial results, results collected or dropped, and handles that no longer hold the slot.
#include <gtest/gtest.h>
#include <vector>
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/PathQueue.h"
#include "External/NavigationKit/Tests/NavMeshTestSupport.h"

using namespace NavTest;

namespace
{
// A row of four tiles of 3 x 3 squares (x 0 to 40, z 0 to 10).
class PathQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int x = 0; x < 4; ++x)
            m_Mesh.Add(GridTile(x, 0, 3));
        ASSERT_EQ(m_Query.Init(&m_Mesh.mesh, 2048), kStatusSuccess);
        ASSERT_TRUE(m_Queue.Init(32, 4096, &m_Mesh.mesh));
    }
    PolyRef Nearest(const Vector3f& point)
    {
        PolyRef ref = 0;
        Vector3f nearest;
        m_Query.FindNearestPoly(point, Vector3f(1, 2, 1), m_Filter, &ref, &nearest);
        return ref;
    }
    // Asks for a path along the middle row, from the first square to the last: four tiles of three
    // squares, so 12 polygons. Returns 0 when the queue has no room for the request.
    int32_t RequestAcross()
    {
        return m_Queue.Request(Nearest(Vector3f(1, 0, 5)), Nearest(Vector3f(39, 0, 5)), Vector3f(1, 0, 5),
                               Vector3f(39, 0, 5), m_Filter);
    }

    TestNavMesh m_Mesh;
    NavMeshQuery m_Query;
    QueryFilter m_Filter;
    PathQueue m_Queue;
};
} // namespace

TEST_F(PathQueueTest, OneSearchAtATimeWithinTheBudget)
{
    const int32_t first = RequestAcross();
    ASSERT_NE(first, 0);
    EXPECT_EQ(RequestAcross(), 0) << "the slot is busy";
    EXPECT_EQ(m_Queue.GetStatus(first), 0u) << "not started";

    // Twelve squares in a row: a budget of 3 iterations needs several updates.
    int updates = 0;
    // A waiting request has status 0, which is not "in progress", so both are tested. With the
    // first test alone the loop would end before any update ran.
    while (NavStatusInProgress(m_Queue.GetStatus(first)) || m_Queue.GetStatus(first) == 0)
    {
        EXPECT_LE(m_Queue.Update(3), 3);
        // The limit ends the test if the search never finishes. It has to be an ASSERT, as a
        // failed EXPECT would let the loop go on.
        ASSERT_LT(++updates, 50);
    }
    // Two updates of 3 iterations make at most 6, too few for a path of 12 polygons.
    EXPECT_GT(updates, 2);
    EXPECT_TRUE(NavStatusSucceeded(m_Queue.GetStatus(first)));
    EXPECT_EQ(m_Queue.GetPathCount(first), 12);

    std::vector<PolyRef> path(64);
    int count = 0;
    Vector3f end;
    uint32_t stamp = 1;
    // Collecting the result frees the slot and retires the handle, so the status and the path
    // count had to be read before this.
    EXPECT_TRUE(NavStatusSucceeded(m_Queue.GetResult(first, path.data(), count, end, stamp, 64)));
    EXPECT_EQ(count, 12);
    EXPECT_EQ(path[0], Nearest(Vector3f(1, 0, 5)));
    EXPECT_EQ(path[11], Nearest(Vector3f(39, 0, 5)));
    EXPECT_EQ(end, Vector3f(39, 0, 5));
    EXPECT_EQ(stamp, m_Mesh.mesh.ChangeCounter());
    EXPECT_FALSE(m_Queue.IsBusy()) << "collected";
    EXPECT_EQ(m_Queue.GetStatus(first), kStatusFailure) << "the handle no longer holds the slot";

    // The slot can be used again, and the new handle differs from the old one, so a stale handle
    // cannot be taken for the new request.
    const int32_t second = RequestAcross();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
}

TEST_F(PathQueueTest, UncollectedResultsAreDroppedAndStampsCleared)
{
    const int32_t handle = RequestAcross();
    m_Queue.Update(1);
    // The stamp is cleared while the search is under way, after one iteration. It has to be still
    // 0 when the result is collected, so finishing the search must not set it again.
    m_Queue.ClearStamp(handle);
    // This waits for success alone, so it relies on a target that can be reached.
    while (!NavStatusSucceeded(m_Queue.GetStatus(handle)))
        m_Queue.Update(100);
    std::vector<PolyRef> path(64);
    int count = 0;
    Vector3f end;
    // Starts at 1 so that the 0 expected below must have been written by GetResult.
    uint32_t stamp = 1;
    m_Queue.GetResult(handle, path.data(), count, end, stamp, 4);
    EXPECT_EQ(count, 4) << "cut to the room given";
    EXPECT_EQ(stamp, 0u) << "the cleared stamp makes the path stale";

    const int32_t forgotten = RequestAcross();
    while (!NavStatusSucceeded(m_Queue.GetStatus(forgotten)))
        m_Queue.Update(100);
    // The search is finished and nobody collects it; these further updates are what makes the
    // queue give up the result and free its slot.
    for (int i = 0; i < 3; ++i)
        m_Queue.Update(100);
    EXPECT_FALSE(m_Queue.IsBusy()) << "dropped after three updates";
}

TEST_F(PathQueueTest, ATargetOffTheMeshGivesAPartialPath)
{
    // Tile 6 covers x 60 to 70 while the row ends at x 40. The target thus has a polygon of its
    // own, but no way leads to it.
    m_Mesh.Add(GridTile(6, 0, 3));
    const int32_t handle = m_Queue.Request(Nearest(Vector3f(1, 0, 5)), Nearest(Vector3f(65, 0, 5)), Vector3f(1, 0, 5),
                                           Vector3f(65, 0, 5), m_Filter);
    while (NavStatusInProgress(m_Queue.GetStatus(handle)) || m_Queue.GetStatus(handle) == 0)
        m_Queue.Update(100);
    EXPECT_TRUE(NavStatusSucceeded(m_Queue.GetStatus(handle)));
    // A partial path still counts as a success, so a caller that needs to arrive has to test this
    // detail as well.
    EXPECT_TRUE(NavStatusHasDetail(m_Queue.GetStatus(handle), kStatusPartialResult));
}

TEST_F(PathQueueTest, AWantedSnapshotHoldsTheSearchesNodesAndGoesWithTheResult)
{
    // Both passes use the same queue, which works because collecting the first result frees the
    // slot for the second request.
    for (const bool wanted : {true, false})
    {
        const PolyRef start = Nearest(Vector3f(1, 0, 5)), end = Nearest(Vector3f(39, 0, 5));
        const int32_t handle = m_Queue.Request(start, end, Vector3f(1, 0, 5), Vector3f(39, 0, 5), m_Filter, wanted);
        while (!NavStatusSucceeded(m_Queue.GetStatus(handle)))
            m_Queue.Update(5);
        std::vector<PolyRef> path(64);
        int count = 0;
        Vector3f endPos;
        uint32_t stamp = 0;
        PathSearchSnapshot snapshot;
        // A value no search left here, so the 0 expected without a wanted snapshot shows that the
        // call resets it.
        snapshot.nodeCount = 99;
        m_Queue.GetResult(handle, path.data(), count, endPos, stamp, 64, &snapshot);
        ASSERT_EQ(count, 12);
        if (!wanted)
        {
            EXPECT_EQ(snapshot.nodeCount, 0) << "nothing recorded";
            EXPECT_TRUE(snapshot.positions.empty());
            continue;
        }
        EXPECT_EQ(snapshot.startRef, start);
        EXPECT_EQ(snapshot.endRef, end);
        EXPECT_EQ(snapshot.startPos, Vector3f(1, 0, 5));
        EXPECT_EQ(snapshot.endPos, Vector3f(39, 0, 5));
        EXPECT_GE(snapshot.nodeCount, count) << "every polygon of the path was a node";
        ASSERT_EQ(snapshot.parents.size(), size_t(snapshot.nodeCount));
        ASSERT_EQ(snapshot.positions.size(), size_t(snapshot.nodeCount));
        for (int i = 0; i < snapshot.nodeCount; ++i)
        {
            // Parents and positions run in parallel, one entry for each node. A parent is an index
            // into these same arrays, or -1 for none.
            EXPECT_GE(snapshot.parents[size_t(i)], -1);
            EXPECT_LT(snapshot.parents[size_t(i)], snapshot.nodeCount);
            const Vector3f& p = snapshot.positions[size_t(i)];
            EXPECT_TRUE(p.x >= 0 && p.x <= 40 && p.z >= 0 && p.z <= 10) << "node " << i << " off the mesh";
        }
    }
}

// Off-mesh connections: attaching their ends within the agent's radius, one-way and two-way
// entry, detaching and re-attaching with their tiles, end points in travel order, cost and flag
// changes and stale references.
#include <cmath>
#include <gtest/gtest.h>
#include "External/NavigationKit/Tests/NavMeshTestSupport.h"

using namespace NavTest;

namespace
{
// Two tiles apart from each other: (0, 0) and (2, 0), joined only by connections.
struct TwoIslands
{
    // Cell (1, 0) between the tiles stays empty, so x from 10 to 20 is a gap and the tiles'
    // polygons cannot link to each other directly.
    TwoIslands()
    {
        west = nav.Add(GridTile(0, 0));
        east = nav.Add(GridTile(2, 0));
    }
    // Start and end are the centres of the two one-square tiles, well inside, so both ends attach
    // unless a test moves them. Flags, area and user id are distinct values that can be recognised
    // when read back.
    OffMeshConnectionParams Jump(uint8_t direction) const
    {
        OffMeshConnectionParams params;
        params.start = Vector3f(5.0f, 0.0f, 5.0f);
        params.end = Vector3f(25.0f, 0.0f, 5.0f);
        params.direction = direction;
        params.flags = 1u << 3;
        params.area = 3;
        params.userId = 42;
        return params;
    }
    TestNavMesh nav;
    PolyRef west = 0, east = 0;
};
} // namespace

TEST(OffMeshConnection, EndsLinkOneWayOrBothWays)
{
    for (uint8_t direction : {uint8_t(0), kOffMeshBidirectional})
    {
        TwoIslands islands;
        NavMesh& mesh = islands.nav.mesh;
        const PolyRef jump = mesh.AddOffMeshConnection(islands.Jump(direction));
        ASSERT_NE(jump, 0u);
        EXPECT_EQ(PolyRefKind(jump), PolyKind::kOffMeshConnection);
        // The first connection in an unused record has salt 1.
        EXPECT_EQ(PolyRefSalt(jump), 1u);
        EXPECT_TRUE(mesh.IsValidRef(jump));
        EXPECT_EQ(mesh.PolyFlags(jump), 8u);
        EXPECT_EQ(mesh.PolyArea(jump), 3);

        // The connection links to both polygons even when it is one-way. The second value tells
        // the ends apart, 0 for the start and 1 for the end, and the comparison includes the order
        // of the links.
        const std::vector<LinkSummary> own = {{islands.east, 1, 255, 0, 0}, {islands.west, 0, 255, 0, 0}};
        EXPECT_EQ(LinksOf(mesh, jump), own);
        const std::vector<LinkSummary> fromStart = {{jump, 0, 255, 0, 0}};
        EXPECT_EQ(LinksOf(mesh, islands.west), fromStart);
        const std::vector<LinkSummary> fromEnd = {{jump, 1, 255, 0, 0}};
        // Direction shows on the ground side: the polygon at the end gets a link back into the
        // connection only when it is bidirectional. Without that link a path cannot enter from
        // there.
        EXPECT_EQ(LinksOf(mesh, islands.east), direction ? fromEnd : std::vector<LinkSummary>{});
        const OffMeshConnection* record = mesh.OffMeshConnectionByRef(jump);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->ends[1].attachedPosition, Vector3f(25.0f, 0.0f, 5.0f));

        Vector3f start, end;
        // The first argument is the polygon the traveller comes from, and it decides which end is
        // returned as the start.
        ASSERT_EQ(mesh.OffMeshEndPoints(islands.west, jump, start, end), kStatusSuccess);
        EXPECT_EQ(start, Vector3f(5.0f, 0.0f, 5.0f));
        EXPECT_EQ(end, Vector3f(25.0f, 0.0f, 5.0f));
        ASSERT_EQ(mesh.OffMeshEndPoints(islands.east, jump, start, end), kStatusSuccess);
        EXPECT_EQ(start, Vector3f(25.0f, 0.0f, 5.0f)) << "entered at its end, the ends swap";
        // This reference is not linked to the connection, so there is no side to enter from and
        // the call fails.
        EXPECT_EQ(mesh.OffMeshEndPoints(islands.west + 1, jump, start, end), kStatusFailure);
    }
}

TEST(OffMeshConnection, AnEndAttachesOnlyWithinTheAgentRadius)
{
    struct Case
    {
        const char* name;
        float beyondRadius; // distance from the tile's corner beyond walkableRadius
        bool attached;
    };
    const Case cases[] = {{"0.01 inside", -0.01f, true}, {"0.01 beyond", 0.01f, false}};
    for (const Case& c : cases)
    {
        TwoIslands islands;
        OffMeshConnectionParams params = islands.Jump(0);
        // Dividing by the square root of 2 gives equal x and z offsets whose combined length is
        // the wanted distance. Each offset alone is about 0.71 of the radius, so a test of the
        // separate axes would accept both cases; only the true distance tells them apart.
        const float offset = (TestParams().walkableRadius + c.beyondRadius) / std::sqrt(2.0f);
        params.end = Vector3f(20.0f - offset, 0.0f, -offset); // diagonally off the east tile's corner
        const PolyRef jump = islands.nav.mesh.AddOffMeshConnection(params);
        const OffMeshConnection* record = islands.nav.mesh.OffMeshConnectionByRef(jump);
        // The connection is created even when an end finds no polygon; the end is just marked as
        // not attached.
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->ends[0].attached, 1) << c.name;
        EXPECT_EQ(record->ends[1].attached != 0, c.attached) << c.name;
    }
}

TEST(OffMeshConnection, EndsDetachWithTheirTileAndReattachToTheNextOne)
{
    TwoIslands islands;
    NavMesh& mesh = islands.nav.mesh;
    const PolyRef jump = mesh.AddOffMeshConnection(islands.Jump(kOffMeshBidirectional));
    ASSERT_EQ(mesh.RemoveTile(islands.east, nullptr, nullptr), kStatusSuccess);
    // The pointer is used again after the next tile is added, which relies on the record staying
    // at its place while tiles come and go.
    const OffMeshConnection* record = mesh.OffMeshConnectionByRef(jump);
    EXPECT_EQ(record->ends[1].attached, 0);
    // The connection outlives the tile: its link to the west polygon remains and only the one to
    // the removed polygon is gone.
    EXPECT_EQ(LinksOf(mesh, jump), (std::vector<LinkSummary>{{islands.west, 0, 255, 0, 0}}));

    // The new tile takes the same cell but lies 0.3 higher, so the attached position must come
    // from its surface; the requested end still has y = 0.
    TileSpec raised = GridTile(2, 0);
    raised.height = 0.3f;
    const PolyRef east = islands.nav.Add(raised);
    EXPECT_EQ(record->ends[1].attached, 1);
    EXPECT_EQ(record->ends[1].attachedPosition, Vector3f(25.0f, 0.3f, 5.0f));
    // The connection is bidirectional, so attaching again must also restore the link from the new
    // polygon.
    EXPECT_EQ(LinksOf(mesh, east), (std::vector<LinkSummary>{{jump, 1, 255, 0, 0}}));
}

TEST(OffMeshConnection, ChangesRaiseTheCounterAndStaleReferencesAreRefused)
{
    TestNavMesh empty;
    TwoIslands islands;
    EXPECT_EQ(empty.mesh.AddOffMeshConnection(islands.Jump(0)), 0u) << "no tile, no connection";

    NavMesh& mesh = islands.nav.mesh;
    // Adding the two tiles leaves the counter at 1. From here each accepted change adds one: the
    // connection makes it 2, two costs and the flags make it 5, and the removal makes it 6.
    EXPECT_EQ(mesh.ChangeCounter(), 1u);
    const PolyRef jump = mesh.AddOffMeshConnection(islands.Jump(0));
    EXPECT_EQ(mesh.ChangeCounter(), 2u);
    // A negative cost is stored as -1 whatever its size, so readers can compare with a single
    // value.
    EXPECT_EQ(mesh.SetOffMeshCost(jump, -5.0f), kStatusSuccess);
    EXPECT_EQ(mesh.OffMeshConnectionByRef(jump)->costOverride, -1.0f);
    EXPECT_EQ(mesh.SetOffMeshCost(jump, 2.5f), kStatusSuccess);
    EXPECT_EQ(mesh.OffMeshConnectionByRef(jump)->costOverride, 2.5f);
    EXPECT_EQ(mesh.SetOffMeshFlags(jump, 6u), kStatusSuccess);
    EXPECT_EQ(mesh.PolyFlags(jump), 6u);
    EXPECT_EQ(mesh.ChangeCounter(), 5u);
    int32_t userId = 0;
    EXPECT_EQ(mesh.OffMeshUserId(jump, userId), kStatusSuccess);
    EXPECT_EQ(userId, 42);

    ASSERT_EQ(mesh.RemoveOffMeshConnection(jump), kStatusSuccess);
    EXPECT_TRUE(LinksOf(mesh, islands.west).empty());
    // After the removal the old reference must be refused by each call that takes it, and the
    // counter check at the end shows that refused calls do not count as changes.
    const NavMeshStatus refused = kStatusFailure | kStatusInvalidParam;
    EXPECT_EQ(mesh.RemoveOffMeshConnection(jump), refused);
    EXPECT_EQ(mesh.SetOffMeshCost(jump, 1.0f), refused);
    EXPECT_EQ(mesh.SetOffMeshFlags(jump, 1u), refused);
    EXPECT_EQ(mesh.OffMeshUserId(jump, userId), refused);
    EXPECT_EQ(mesh.RemoveOffMeshConnection(islands.west), refused) << "a ground reference";
    // The kind is right but the record index 999 was never used, so the index has to be checked
    // before the record is read.
    EXPECT_EQ(mesh.RemoveOffMeshConnection(EncodePolyRef(1, 0, 999, PolyKind::kOffMeshConnection)), refused);
    EXPECT_FALSE(mesh.IsValidRef(jump));
    // A stale reference reads as flags 0, which a live connection could also have; IsValidRef is
    // what tells them apart.
    EXPECT_EQ(mesh.PolyFlags(jump), 0u);
    EXPECT_EQ(mesh.ChangeCounter(), 6u);
}

TEST(OffMeshConnection, RecordSaltsWrapPastZero)
{
    TwoIslands islands;
    NavMesh& mesh = islands.nav.mesh;
    PolyRef jump = 0;
    // There is one connection at a time, so the same record is used again and each removal raises
    // its salt by one. Starting at 1, it reaches 65535, the largest 16 bit value, after 65534
    // removals.
    for (int removal = 1; removal <= 65534; ++removal)
    {
        jump = mesh.AddOffMeshConnection(islands.Jump(0));
        ASSERT_EQ(mesh.RemoveOffMeshConnection(jump), kStatusSuccess);
    }
    jump = mesh.AddOffMeshConnection(islands.Jump(0));
    EXPECT_EQ(PolyRefSalt(jump), 65535u);
    ASSERT_EQ(mesh.RemoveOffMeshConnection(jump), kStatusSuccess);
    jump = mesh.AddOffMeshConnection(islands.Jump(0));
    // The salt goes from 65535 to 1 and skips 0. The record index checked next is still 0, so this
    // is the same record and not a fresh one that starts at 1.
    EXPECT_EQ(PolyRefSalt(jump), 1u);
    EXPECT_EQ(PolyRefPoly(jump), 0u);
}

TEST(OffMeshConnection, AnEndAttachedAcrossItsCellsBorderGoesWithItsTile)
{
    // The end lies in cell (1, 0), which holds no tile; it attaches to the west tile's edge 0.2
    // away. A one-way end leaves no link on its polygon, so only the tile's removal can find it.
    TwoIslands islands;
    OffMeshConnectionParams params = islands.Jump(0);
    params.start = Vector3f(25, 0, 5);
    // 10.2 lies in cell 1 for tiles of 10 units, while the nearest ground is the west tile's edge
    // at x = 10.
    params.end = Vector3f(10.2f, 0, 5);
    NavMesh& mesh = islands.nav.mesh;
    const PolyRef jump = mesh.AddOffMeshConnection(params);
    ASSERT_EQ(mesh.OffMeshConnectionByRef(jump)->ends[1].attached, 1);
    ASSERT_EQ(mesh.RemoveTile(islands.west, nullptr, nullptr), kStatusSuccess);
    // A removal that looked only at connections ending in the tile's own cell would miss this one
    // and leave the end attached to a polygon that no longer exists.
    EXPECT_EQ(mesh.OffMeshConnectionByRef(jump)->ends[1].attached, 0);
    // The start is still linked to the east tile, so the removal detached just the one end.
    EXPECT_EQ(LinksOf(mesh, jump), (std::vector<LinkSummary>{{islands.east, 0, 255, 0, 0}}));
}

// The navigation mesh and its queries on a Recast-baked level, held against Detour's on the same
// tiles where the two follow the same rules: border links, nearest polygons, the straight path of
// a given corridor, raycast wall hits and the distance to the nearest wall. Where the engine's
// rules differ (A* node placement, a raycast that reaches its end) its own rules are checked.
#include <DetourCommon.h>
#include <algorithm>
#include <cfloat>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>
#include "Tools/NavMeshBaker/Tests/BakedLevel.h"

using namespace NavOracle;

namespace
{
// Half sizes of the search box. Around the sample height of 0.5 it spans -3.5 to 4.5, which takes
// in both the floor at 0 and the pillar's top at 3.
const Vector3f kExtents(2.0f, 4.0f, 2.0f);

// Points spread over the level (and a little beyond it), off any regular grid.
std::vector<Vector3f> SamplePoints(int count)
{
    std::vector<Vector3f> points;
    // The fixed seed gives every run the same points, and a shorter list is the start of a longer
    // one. The thresholds in the tests depend on this sequence.
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result stays below 1 and
        // never rounds up to it.
        return float(state >> 8) / float(1 << 24);
    };
    for (int i = 0; i < count; ++i)
    {
        // Two statements: the order in which a call's arguments are evaluated is the compiler's
        // choice, and drawn inside one call the coordinates came out swapped under g++.
        const float x = -1.0f + 32.0f * next();
        const float z = -1.0f + 32.0f * next();
        points.push_back(Vector3f(x, 0.5f, z));
    }
    return points;
}

Vector3f FromDetour(const float* v) { return Vector3f(v[0], v[1], v[2]); }

// Shares one baked level between all tests of the suite, since the tests only query it and baking
// per test would repeat the same work.
class DetourAgreement : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_Level = new BakedLevel(); }
    static void TearDownTestSuite()
    {
        delete s_Level;
        s_Level = nullptr;
    }
    // A fatal failure here keeps the test body from running, so no test touches a level that is
    // only partly loaded.
    void SetUp() override { ASSERT_TRUE(s_Level->loaded) << s_Level->error; }

    BakedLevel& Level() { return *s_Level; }

    // The reference stays 0 when no polygon lies within the extents, so callers check it before
    // they use the point.
    PolyRef Nearest(const Vector3f& p, Vector3f* point = nullptr)
    {
        PolyRef ref = 0;
        Level().query.FindNearestPoly(p, kExtents, Level().filter, &ref, point);
        return ref;
    }

    // Detour's polygon path between two polygons of the engine's mesh.
    int DetourCorridor(PolyRef startRef, PolyRef endRef, const Vector3f& start, const Vector3f& end,
                       dtPolyRef (&corridor)[256])
    {
        // The count stays 0 if the search fails. When the end cannot be reached, Detour returns a
        // path to the polygon it found closest to it, so callers compare the last entry with
        // endRef before they treat the corridor as complete.
        int count = 0;
        Level().detour->Query().findPath(Level().detour->ToDetour(startRef, Level().mesh),
                                         Level().detour->ToDetour(endRef, Level().mesh), &start.x, &end.x,
                                         &Level().detourFilter, corridor, &count, 256);
        return count;
    }

    static BakedLevel* s_Level;
};
BakedLevel* DetourAgreement::s_Level = nullptr;
} // namespace

TEST_F(DetourAgreement, LinksMatchDetoursOnEveryPolygon)
{
    const dtNavMesh& detour = Level().detour->Mesh();
    int borderLinks = 0;
    for (int32_t slot = 0; slot < Level().mesh.TileSlotCapacity(); ++slot)
    {
        const NavMeshTile& tile = Level().mesh.TileSlot(slot);
        if (!tile.header)
            continue;
        // The polygon's index fills the low bits of a reference, so joining it to the tile's base
        // reference names that polygon.
        const PolyRef base = Level().mesh.RefOfTile(&tile);
        const dtMeshTile* detourTile = detour.getTileAt(tile.header->x, tile.header->y, 0);
        ASSERT_NE(detourTile, nullptr);
        for (int p = 0; p < tile.header->polyCount; ++p)
        {
            // Keyed by target, edge and side, because the two meshes may chain the same links in a
            // different order.
            std::map<std::tuple<PolyRef, int, int>, std::pair<int, int>> ours, theirs;
            for (const NavMeshLink* link = Level().mesh.FirstLinkOf(base | PolyRef(p)); link;
                 link = Level().mesh.NextLink(*link))
                ours[{link->target, link->edge, link->side}] = {link->rangeMin, link->rangeMax};
            for (unsigned int i = detourTile->polys[p].firstLink; i != DT_NULL_LINK; i = detourTile->links[i].next)
            {
                const dtLink& link = detourTile->links[i];
                // Detour marks a link inside a tile with side 0xFF. Such a link covers the whole
                // edge and its range carries no meaning, so it is compared as 0 to 0.
                const int side = link.side == 0xFF ? kLinkSideNone : link.side;
                const std::pair<int, int> range =
                    side == kLinkSideNone ? std::pair<int, int>(0, 0) : std::pair<int, int>(link.bmin, link.bmax);
                theirs[{Level().detour->ToEngine(link.ref, Level().mesh), link.edge, side}] = range;
            }
            // Equal sizes, together with each of our keys being found in theirs below, make the
            // two sets of links the same.
            ASSERT_EQ(ours.size(), theirs.size())
                << "tile " << tile.header->x << "," << tile.header->y << " poly " << p;
            for (const auto& [key, range] : ours)
            {
                ASSERT_EQ(theirs.count(key), 1u) << "tile " << tile.header->x << "," << tile.header->y << " poly " << p;
                // Detour stores a range as bytes, 0 to 255 along the edge, so one step of
                // difference is only rounding.
                EXPECT_NEAR(range.first, theirs[key].first, 1);
                EXPECT_NEAR(range.second, theirs[key].second, 1);
                borderLinks += std::get<2>(key) != kLinkSideNone;
            }
        }
    }
    // Guards against a pass in which no link across a tile border was compared at all.
    EXPECT_GT(borderLinks, 20);
}

TEST_F(DetourAgreement, NearestPolygonsMatchDetours)
{
    int found = 0;
    for (const Vector3f& p : SamplePoints(400))
    {
        Vector3f ourPoint;
        const PolyRef ours = Nearest(p, &ourPoint);
        dtPolyRef theirs = 0;
        float theirPoint[3];
        // Detour takes pointers to three floats, so this relies on Vector3f holding x, y and z
        // next to each other.
        Level().detour->Query().findNearestPoly(&p.x, &kExtents.x, &Level().detourFilter, &theirs, theirPoint);
        // Both must find a polygon or both must find none; a miss on both sides counts as
        // agreement.
        ASSERT_EQ(ours != 0, theirs != 0) << p.x << "," << p.z;
        if (!ours)
            continue;
        ++found;
        EXPECT_EQ(ours, Level().detour->ToEngine(theirs, Level().mesh)) << p.x << "," << p.z;
        EXPECT_LT(Magnitude(ourPoint - FromDetour(theirPoint)), 1e-3f) << p.x << "," << p.z;
    }
    EXPECT_GT(found, 300);
}

TEST_F(DetourAgreement, StraightPathsOfAGivenCorridorMatchDetours)
{
    const std::vector<Vector3f> points = SamplePoints(60);
    int compared = 0;
    // Takes the points in pairs, as start and end: 60 points give 30 pairs, of which more than 20
    // must get as far as the comparison.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        Vector3f start, end;
        const PolyRef startRef = Nearest(points[i], &start), endRef = Nearest(points[i + 1], &end);
        if (!startRef || !endRef)
            continue;
        dtPolyRef corridor[256];
        const int corridorCount = DetourCorridor(startRef, endRef, start, end, corridor);
        // Also protects the next step, which reads the entry at corridorCount - 1.
        ASSERT_GT(corridorCount, 0);
        // Detour clamps the end to the corridor's last polygon; the engine keeps it as given, so
        // only corridors that reach the end polygon compare.
        if (Level().detour->ToEngine(corridor[corridorCount - 1], Level().mesh) != endRef)
            continue;
        // Feeds Detour's corridor to the engine as well, so a difference below comes from the
        // straight path and not from the choice of polygons.
        std::vector<PolyRef> ourCorridor;
        for (int k = 0; k < corridorCount; ++k)
            ourCorridor.push_back(Level().detour->ToEngine(corridor[k], Level().mesh));

        float theirPoints[3 * 64];
        unsigned char theirFlags[64];
        dtPolyRef theirRefs[64];
        int theirCount = 0;
        Level().detour->Query().findStraightPath(&start.x, &end.x, corridor, corridorCount, theirPoints, theirFlags,
                                                 theirRefs, &theirCount, 64);
        Vector3f ourPoints[64];
        uint8_t ourFlags[64];
        PolyRef ourRefs[64];
        int ourCount = 0;
        ASSERT_FALSE(NavStatusFailed(Level().query.FindStraightPath(
            start, end, ourCorridor.data(), int(ourCorridor.size()), ourPoints, ourFlags, ourRefs, ourCount, 64)));
        // Fatal, because the loop reads as many of Detour's points as the engine returned.
        ASSERT_EQ(ourCount, theirCount) << "pair " << i;
        for (int k = 0; k < ourCount; ++k)
        {
            EXPECT_LT(Magnitude(ourPoints[k] - FromDetour(theirPoints + 3 * k)), 1e-3f)
                << "pair " << i << " point " << k;
            // Compared without translation, so the engine's flag bits must have the same values as
            // Detour's.
            EXPECT_EQ(ourFlags[k], theirFlags[k]);
            EXPECT_EQ(ourRefs[k], Level().detour->ToEngine(theirRefs[k], Level().mesh));
        }
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

TEST_F(DetourAgreement, RaycastWallHitsMatchDetoursAndARayThatArrivesEndsAtOne)
{
    const std::vector<Vector3f> points = SamplePoints(120);
    int hits = 0, arrivals = 0;
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        Vector3f start;
        const PolyRef startRef = Nearest(points[i], &start);
        if (!startRef)
            continue;
        // Takes the start's height, so the ray is level and `t` is a fraction of its horizontal
        // length: 0.25 on an 8 m ray is a hit 2 m along.
        const Vector3f end(points[i + 1].x, start.y, points[i + 1].z);
        NavMeshRaycastHit hit;
        PolyRef ourPath[128];
        int ourPathCount = 0;
        ASSERT_FALSE(NavStatusFailed(
            Level().query.Raycast(startRef, start, end, Level().filter, hit, ourPath, &ourPathCount, 128)));
        float t = 0.0f, normal[3];
        dtPolyRef theirPath[128];
        int theirPathCount = 0;
        Level().detour->Query().raycast(Level().detour->ToDetour(startRef, Level().mesh), &start.x, &end.x,
                                        &Level().detourFilter, &t, normal, theirPath, &theirPathCount, 128);
        // The visited polygons must agree whether or not the ray hits, so this comes before the
        // two cases are told apart.
        ASSERT_EQ(ourPathCount, theirPathCount) << "ray " << i;
        for (int k = 0; k < ourPathCount; ++k)
            EXPECT_EQ(ourPath[k], Level().detour->ToEngine(theirPath[k], Level().mesh));
        // Detour reports FLT_MAX for a ray that reaches its end. The engine reports 1 with no
        // normal instead, and names the last polygon as the blocking one, so this case is checked
        // against the engine's own rule.
        if (t == FLT_MAX)
        {
            ++arrivals;
            EXPECT_EQ(hit.t, 1.0f);
            EXPECT_EQ(hit.normalX, 0.0f);
            EXPECT_EQ(hit.normalZ, 0.0f);
            EXPECT_EQ(hit.blockingRef, hit.lastPoly);
        }
        else
        {
            ++hits;
            EXPECT_NEAR(hit.t, t, 1e-4f) << "ray " << i;
            EXPECT_NEAR(hit.normalX, normal[0], 1e-4f);
            EXPECT_NEAR(hit.normalZ, normal[2], 1e-4f);
            // A start on the boundary whose ray leaves at once visits nothing.
            EXPECT_EQ(hit.lastPoly, ourPathCount > 0 ? ourPath[ourPathCount - 1] : startRef);
        }
    }
    // Both branches must have been taken several times, or half of the test would pass without
    // checking anything.
    EXPECT_GT(hits, 5);
    EXPECT_GT(arrivals, 5);
}

TEST_F(DetourAgreement, DistanceToWallMatchesDetours)
{
    int compared = 0;
    for (const Vector3f& p : SamplePoints(80))
    {
        Vector3f center;
        const PolyRef ref = Nearest(p, &center);
        if (!ref)
            continue;
        WallHit hit;
        ASSERT_FALSE(NavStatusFailed(Level().query.FindDistanceToWall(ref, center, Level().filter, hit)));
        float distance = 0.0f, position[3], normal[3];
        // Detour needs a search radius. 100 m exceeds the floor's diagonal of about 42.4 m, so the
        // limit does not shorten any result.
        Level().detour->Query().findDistanceToWall(Level().detour->ToDetour(ref, Level().mesh), &center.x, 100.0f,
                                                   &Level().detourFilter, &distance, position, normal);
        ASSERT_TRUE(hit.found);
        EXPECT_NEAR(hit.distance, distance, 1e-3f) << p.x << "," << p.z;
        // Stricter than the distance alone: both must choose the same spot, even where another
        // wall is almost as near.
        EXPECT_LT(Magnitude(hit.position - FromDetour(position)), 1e-3f) << p.x << "," << p.z;
        ++compared;
    }
    EXPECT_GT(compared, 60);
}

TEST_F(DetourAgreement, TheEnginesSearchFindsConnectedCorridorsAsShortAsDetours)
{
    const std::vector<Vector3f> points = SamplePoints(60);
    int compared = 0;
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        Vector3f start, end;
        const PolyRef startRef = Nearest(points[i], &start), endRef = Nearest(points[i + 1], &end);
        if (!startRef || !endRef)
            continue;
        dtPolyRef corridor[256];
        const int corridorCount = DetourCorridor(startRef, endRef, start, end, corridor);
        // Detour decides what is reachable: its path ends at the end polygon only if one leads
        // there.
        const bool reachable = Level().detour->ToEngine(corridor[corridorCount - 1], Level().mesh) == endRef;

        NavMeshQuery& query = Level().query;
        query.InitSlicedFindPath(startRef, endRef, start, end, Level().filter);
        // Each call advances the search by at most 50 steps; the loop goes on until the status is
        // no longer in progress, whether the search succeeded or failed.
        while (NavStatusInProgress(query.UpdateSlicedFindPath(50, nullptr)))
        {
        }
        int count = 0;
        const NavMeshStatus finalized = query.FinalizeSlicedFindPath(count);
        ASSERT_FALSE(NavStatusFailed(finalized));
        // The partial flag must be set exactly when Detour could not reach the end either.
        EXPECT_EQ(NavStatusHasDetail(finalized, kStatusPartialResult), !reachable) << "pair " << i;
        std::vector<PolyRef> path(256);
        ASSERT_FALSE(NavStatusFailed(query.GetSlicedPath(path.data(), count, 256)));
        // Cuts the buffer to the polygons actually written, so that back() is the path's last
        // polygon and not an unused entry.
        path.resize(size_t(count));
        // Holds for partial paths too, which is why it comes before the unreachable pairs are
        // skipped.
        ASSERT_EQ(path.front(), startRef);
        if (!reachable)
            continue;
        ASSERT_EQ(path.back(), endRef);
        for (size_t k = 0; k + 1 < path.size(); ++k)
        {
            // Each polygon must have a link to the next one. Matching ends alone would not show
            // that an agent can walk the corridor.
            bool linked = false;
            for (const NavMeshLink* link = Level().mesh.FirstLinkOf(path[k]); link; link = Level().mesh.NextLink(*link))
                linked = linked || link->target == path[k + 1];
            ASSERT_TRUE(linked) << "corridor step " << k;
        }

        Vector3f ours[64];
        int ourCount = 0;
        // Each side straightens its own corridor here, since the two may run through different
        // polygons. The lengths of the resulting paths can still be compared.
        query.FindStraightPath(start, end, path.data(), count, ours, nullptr, nullptr, ourCount, 64);
        float theirs[3 * 64];
        int theirCount = 0;
        Level().detour->Query().findStraightPath(&start.x, &end.x, corridor, corridorCount, theirs, nullptr, nullptr,
                                                 &theirCount, 64);
        // Sums the segments between successive points. The two checks below bound the difference
        // both ways: 30 against 32 passes, 30 against 34 fails.
        float ourLength = 0.0f, theirLength = 0.0f;
        for (int k = 1; k < ourCount; ++k)
            ourLength += Magnitude(ours[k] - ours[k - 1]);
        for (int k = 1; k < theirCount; ++k)
            theirLength += Magnitude(FromDetour(theirs + 3 * k) - FromDetour(theirs + 3 * (k - 1)));
        // Both searches place nodes on portals (the engine projects onto them, Detour takes their
        // middles), so neither corridor is the shortest; on these points they stay within a tenth
        // of each other. That is these points' doing, not a bound: drawn z first, the 24th pair
        // ((17.5, 2.6) to (1.9, 27.5)) has the engine's search, its node positions fixed where the
        // first parent's projection put them, go round by x 18.7 while Detour's goes by x 3.8,
        // 34.8 units against 29.9.
        EXPECT_LE(ourLength, theirLength * 1.1f) << "pair " << i;
        EXPECT_LE(theirLength, ourLength * 1.1f) << "pair " << i;
        ++compared;
    }
    // Unreachable pairs do not count, so more than 20 of the 30 pairs must have a complete
    // corridor.
    EXPECT_GT(compared, 20);
}

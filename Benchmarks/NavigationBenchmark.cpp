// 10,000 path queries on a navigation mesh of 100 x 100 tiles (each 10 m square in 2 x 2
// polygons, so 40,000 polygons), against Detour's on the same tiles converted to its layout.
// One query is a polygon path between two fixed random points of the mesh at most 100 m apart
// on each axis (search memory of
// 4096 nodes on both sides, at most 256 polygons) and its straight path (at most 64 corners).
//
// - BM_EnginePaths: the engine's sliced search run to its end in one update, then the funnel.
// - BM_DetourPaths: Detour's findPath and findStraightPath over the same start and end polygons.
//
// And a crowd of 500 agents on 20 x 20 of those tiles stepped for 1,000 frames of 1/30 s, each
// agent sent to a fixed random point at most 40 m away (radius 0.5, height 2, speed 3.5,
// acceleration 8, the highest avoidance quality):
// - BM_EngineCrowd: the engine's crowd.
// - BM_DetourCrowd: DetourCrowd on the same tiles converted, with avoidance, separation and both
//   corridor optimisations.
#include <benchmark/benchmark.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/NavigationKit/CrowdManager.h"
#include "Runtime/Navigation/HeightQuery.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/Tests/NavTileFixture.h"
#include "Tools/NavMeshBaker/Tests/DetourOracle.h"

namespace
{
const int kTilesPerSide = 100;
const int kQueries = 10000;
const int kMaxNodes = 4096;
const int kMaxPath = 256;
const int kMaxCorners = 64;
// How far (on each axis) an end lies from its start: paths of up to about 40 polygons, which
// both searches finish within their nodes and path length.
const float kReach = 100.0f;

// One query in both forms: the polygon references are kept for each library, while the positions
// are shared, so both searches solve the same problem.
struct PathRequest
{
    PolyRef startRef, endRef;
    dtPolyRef detourStart, detourEnd;
    Vector3f start, end;
};

struct NavigationScene
{
    // The mesh is given pointers into these bytes. Members are destroyed in reverse order, so
    // declaring the blobs first keeps them alive until the query and the mesh are gone.
    std::vector<std::vector<unsigned char>> blobs;
    NavMesh mesh;
    NavMeshQuery query;
    std::unique_ptr<NavOracle::DetourOracle> detour;
    dtQueryFilter detourFilter;
    QueryFilter filter;
    std::vector<PathRequest> requests;

    NavigationScene()
    {
        const NavMeshParams params = NavTest::GridParams();
        mesh.Init(params);
        for (int y = 0; y < kTilesPerSide; ++y)
        {
            for (int x = 0; x < kTilesPerSide; ++x)
                blobs.push_back(NavTest::GridTileBlob(NavTest::GridTile(x, y, 2)));
        }
        for (std::vector<unsigned char>& blob : blobs)
        {
            if (NavStatusFailed(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, nullptr)))
                Fail("a tile was refused");
        }
        if (NavStatusFailed(query.Init(&mesh, kMaxNodes)))
            Fail("the query could not be made");
        detour = std::make_unique<NavOracle::DetourOracle>(params, blobs);
        if (!detour->Loaded())
            Fail("Detour refused the converted tiles");
        // A Detour filter passes a polygon whose flags share a bit with this mask, so all 16 bits
        // admit every polygon that has at least one flag set.
        detourFilter.setIncludeFlags(0xFFFF);

        // A fixed seed gives the same requests on every run, which keeps results comparable.
        uint32_t state = 2024;
        auto next = [&state]() {
            // A linear congruential generator that wraps at 32 bits. Its low bits repeat soonest,
            // so the top 24 are used; they fit a float exactly and the result stays below 1. For
            // example, a shifted value of 8388608 gives 0.5.
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1 << 24);
        };
        const Vector3f extents(1, 2, 1);
        const float side = kTilesPerSide * params.tileSize;
        // Runs until the list is full rather than a fixed number of times, because candidates can
        // be dropped below.
        while (int(requests.size()) < kQueries)
        {
            PathRequest request;
            const Vector3f from(side * next(), 0, side * next());
            // 2 * next() - 1 maps [0, 1) to [-1, 1), so a draw of 0.25 moves the end 50 m back
            // along its axis. The result is not clamped and can fall outside the grid.
            const Vector3f to(from.x + kReach * (2 * next() - 1), 0, from.z + kReach * (2 * next() - 1));
            query.FindNearestPoly(from, extents, filter, &request.startRef, &request.start);
            query.FindNearestPoly(to, extents, filter, &request.endRef, &request.end);
            request.detourStart = detour->ToDetour(request.startRef, mesh);
            request.detourEnd = detour->ToDetour(request.endRef, mesh);
            // A zero reference is Detour's null polygon. Requests with either end off the mesh are
            // dropped here, so the timed loops need no such check.
            if (request.detourStart && request.detourEnd)
                requests.push_back(request);
        }
    }

    // Static, so the crowd scene and the agreement check can use it too. It ends the process with
    // code 1, so no figures come from a broken setup.
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "navigation benchmark: %s\n", what);
        std::exit(1);
    }

    // The calls depend on their order: the search is set up, run, finalized to learn the path's
    // length, and only then copied out for the funnel. The corners array needs room for
    // kMaxCorners entries; without a path the result is 0 and the array is left alone.
    int EnginePath(const PathRequest& r, Vector3f* corners)
    {
        query.InitSlicedFindPath(r.startRef, r.endRef, r.start, r.end, filter);
        // The budget of 65535 iterations is about sixteen times the 4096 search nodes, so the
        // search is not spread over several updates as it would be in a game.
        query.UpdateSlicedFindPath(65535, nullptr);
        int count = 0;
        query.FinalizeSlicedFindPath(count);
        PolyRef path[kMaxPath];
        query.GetSlicedPath(path, count, kMaxPath);
        int cornerCount = 0;
        if (count > 0)
            query.FindStraightPath(r.start, r.end, path, count, corners, nullptr, nullptr, cornerCount, kMaxCorners);
        return cornerCount;
    }

    // Detour takes points as three consecutive floats, so passing the address of x relies on
    // Vector3f storing x, y and z side by side. The corners array needs 3 * kMaxCorners floats.
    int DetourPath(const PathRequest& r, float* corners)
    {
        dtPolyRef path[kMaxPath];
        int count = 0;
        detour->Query().findPath(r.detourStart, r.detourEnd, &r.start.x, &r.end.x, &detourFilter, path, &count,
                                 kMaxPath);
        int cornerCount = 0;
        if (count > 0)
            detour->Query().findStraightPath(&r.start.x, &r.end.x, path, count, corners, nullptr, nullptr, &cornerCount,
                                             kMaxCorners);
        return cornerCount;
    }
};

NavigationScene& Scene()
{
    // Built on first use. CheckAgreement makes that first call from main, so building the mesh and
    // the requests is never timed.
    static NavigationScene scene;
    return scene;
}

void BM_EnginePaths(benchmark::State& state)
{
    NavigationScene& scene = Scene();
    Vector3f corners[kMaxCorners];
    for (auto _ : state)
    {
        int total = 0;
        for (const PathRequest& request : scene.requests)
            total += scene.EnginePath(request, corners);
        // Using the summed corner counts keeps the compiler from discarding the queries.
        benchmark::DoNotOptimize(total);
    }
    // Counts queries, so the reported rate is paths per second rather than passes over the list.
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_DetourPaths(benchmark::State& state)
{
    NavigationScene& scene = Scene();
    float corners[3 * kMaxCorners];
    for (auto _ : state)
    {
        int total = 0;
        for (const PathRequest& request : scene.requests)
            total += scene.DetourPath(request, corners);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// Both reach every end on the open grid and start and end their straight paths at the same points.
void CheckAgreement()
{
    NavigationScene& scene = Scene();
    for (int i = 0; i < 100; ++i)
    {
        const PathRequest& request = scene.requests[size_t(i)];
        Vector3f ours[kMaxCorners];
        float theirs[3 * kMaxCorners];
        const int ourCount = scene.EnginePath(request, ours);
        const int theirCount = scene.DetourPath(request, theirs);
        // A complete straight path has at least its start and its end, hence the minimum of two.
        // The last corners must then agree within a millimetre. Detour's are packed floats: with
        // two corners the last one is at indices 3, 4 and 5.
        if (ourCount < 2 || theirCount < 2 ||
            Magnitude(ours[ourCount - 1] - Vector3f(theirs[3 * (theirCount - 1)], theirs[3 * theirCount - 2],
                                                    theirs[3 * theirCount - 1])) > 1e-3f)
            NavigationScene::Fail("the engine's and Detour's paths end apart");
    }
}
const int kCrowdTilesPerSide = 20;
const int kCrowdAgents = 500;
// 1,000 steps of 1/30 s are about 33 s. At 3.5 m/s an unhindered agent covers some 116 m, well
// beyond the longest straight trip of about 57 m (40 m on both axes).
const int kCrowdFrames = 1000;
const float kCrowdStep = 1.0f / 30.0f;
const float kCrowdReach = 40.0f;

// Plain points without polygon references: each crowd benchmark hands them to its own crowd, which
// has to place them on the mesh.
struct CrowdTrip
{
    Vector3f start, target;
};

struct CrowdScene
{
    std::vector<std::vector<unsigned char>> blobs;
    NavMesh mesh;
    NavMeshQuery query;
    std::unique_ptr<NavOracle::DetourOracle> detour;
    std::vector<CrowdTrip> trips;

    CrowdScene()
    {
        const NavMeshParams params = NavTest::GridParams();
        mesh.Init(params);
        for (int y = 0; y < kCrowdTilesPerSide; ++y)
        {
            for (int x = 0; x < kCrowdTilesPerSide; ++x)
                blobs.push_back(NavTest::GridTileBlob(NavTest::GridTile(x, y, 2)));
        }
        for (std::vector<unsigned char>& blob : blobs)
        {
            if (NavStatusFailed(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, nullptr)))
                NavigationScene::Fail("a crowd tile was refused");
        }
        query.Init(&mesh, kMaxNodes);
        detour = std::make_unique<NavOracle::DetourOracle>(params, blobs);
        if (!detour->Loaded())
            NavigationScene::Fail("Detour refused the converted crowd tiles");
        uint32_t state = 7;
        auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1 << 24);
        };
        const float side = kCrowdTilesPerSide * params.tileSize;
        // Keeps targets half a metre inside the border. On a side of 200 m, 230 becomes 199.5 and
        // -12 becomes 0.5. No trip is rejected here, unlike the path requests, so the loop below
        // runs once per agent.
        const auto clampToMesh = [side](float v) { return std::min(std::max(v, 0.5f), side - 0.5f); };
        while (int(trips.size()) < kCrowdAgents)
        {
            const Vector3f from(side * next(), 0, side * next());
            const Vector3f to(clampToMesh(from.x + kCrowdReach * (2 * next() - 1)), 0,
                              clampToMesh(from.z + kCrowdReach * (2 * next() - 1)));
            trips.push_back(CrowdTrip{from, to});
        }
    }
};

CrowdScene& TheCrowdScene()
{
    static CrowdScene scene;
    return scene;
}

void BM_EngineCrowd(benchmark::State& state)
{
    CrowdScene& scene = TheCrowdScene();
    for (auto _ : state)
    {
        // Every iteration gets a new crowd with all agents back at their starts. Building it is
        // left out of the time.
        state.PauseTiming();
        // Declared before the crowd, which receives its address, so it is destroyed after the
        // crowd.
        HeightQuery heights;
        heights.Init(0.5f, 0.2f);
        auto crowd = std::make_unique<CrowdManager>();
        crowd->Init(&scene.mesh, &heights, 5.0f, kMaxNodes);
        // Only the avoidance type is set; the other values are the type's defaults. Detour's
        // parameters are written out by hand below, so a changed default has to be matched there
        // for the comparison to hold.
        CrowdAgentParams params;
        params.obstacleAvoidanceType = 3;
        for (const CrowdTrip& trip : scene.trips)
        {
            int handle = -1;
            // The handle is used only if the agent was added.
            if (crowd->AddAgent(trip.start, params, handle))
                crowd->RequestMoveTarget(handle, trip.target);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kCrowdFrames; ++frame)
            crowd->Update(kCrowdStep);
        benchmark::DoNotOptimize(crowd->GetAgent(0));
    }
    // An item is one frame of the whole crowd, not one agent's step.
    state.SetItemsProcessed(state.iterations() * kCrowdFrames);
}

void BM_DetourCrowd(benchmark::State& state)
{
    CrowdScene& scene = TheCrowdScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        dtCrowd* crowd = dtAllocCrowd();
        // The capacity is fixed here; addAgent returns -1 once it is used up. The 5 m is the
        // largest agent radius, from which Detour sizes its neighbour grid and its search box for
        // placing agents.
        crowd->init(kCrowdAgents, 5.0f, &scene.detour->Mesh());
        dtCrowdAgentParams params = {};
        params.radius = 0.5f;
        params.height = 2.0f;
        params.maxAcceleration = 8.0f;
        params.maxSpeed = 3.5f;
        // With a radius of 0.5 this looks for neighbours within 6 m, and the next line lets
        // corridor shortcuts reach 15 m.
        params.collisionQueryRange = params.radius * 12.0f;
        params.pathOptimizationRange = params.radius * 30.0f;
        params.separationWeight = 2.0f;
        params.obstacleAvoidanceType = 3;
        // The separation weight and the optimisation range above take effect only through their
        // flags here. Turn anticipation is not among them, so agents steer straight at their next
        // corner.
        params.updateFlags =
            DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        const float extents[3] = {1, 2, 1};
        for (const CrowdTrip& trip : scene.trips)
        {
            const int index = crowd->addAgent(&trip.start.x, &params);
            dtPolyRef target = 0;
            float nearest[3];
            // requestMoveTarget wants a polygon and a point on it, so the raw target is first
            // moved to the nearest polygon in a box reaching 1 m sideways and 2 m up and down.
            crowd->getNavMeshQuery()->findNearestPoly(&trip.target.x, extents, crowd->getFilter(0), &target, nearest);
            if (index >= 0 && target)
                crowd->requestMoveTarget(index, target, nearest);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < kCrowdFrames; ++frame)
            crowd->update(kCrowdStep, nullptr);
        benchmark::DoNotOptimize(crowd->getAgent(0));
        // Freeing the crowd is kept out of the time, and the timer runs again before the iteration
        // ends.
        state.PauseTiming();
        dtFreeCrowd(crowd);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCrowdFrames);
}
} // namespace

BENCHMARK(BM_EnginePaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetourPaths)->Unit(benchmark::kMillisecond);
// One iteration already steps 1,000 frames, so the count is fixed at one instead of being left to
// the library's own search for a stable time.
BENCHMARK(BM_EngineCrowd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DetourCrowd)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    // Runs before any timing, so a disagreement ends the program without results. The crowd scene
    // is not built here but by the first crowd benchmark to run, ahead of its loop.
    CheckAgreement();
    return RunSelectedBenchmarks(argc, argv);
}

#pragma once
// Questions about one navigation mesh, with scratch memory of its own: the polygon path search
// (sliced: start, run a bounded number of iterations, finish), the string-pulled straight path
// along a polygon path, and the local queries (nearest polygon, closest point and height on a
// polygon, walking along the surface, raycasts, walls and distance to the nearest wall).
//
// Invariants:
// - All search memory is allocated at creation; no query allocates afterwards. A query object is
//   used by one thread at a time; several may read one mesh while it does not change.
// - Results come as `NavMeshStatus`: stale or invalid references fail with kStatusInvalidParam,
//   full outputs add kStatusBufferTooSmall, exhausted pools kStatusOutOfNodes.
// - The sliced search runs cleared -> in progress -> success or failure -> finalised -> cleared
//   by GetSlicedPath; a new Init abandons a running search.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMeshStatus.h"
#include "External/NavigationKit/PolyRef.h"
#include "External/NavigationKit/QueryFilter.h"

class NavMesh;
class NavMeshNodePool;
class NavMeshNodeQueue;
struct NavMeshNode;
struct NavMeshTile;
struct NavMeshPoly;
struct NavMeshLink;

// Straight path point flags.
constexpr uint8_t kStraightPathStart = 1;
constexpr uint8_t kStraightPathEnd = 2;
constexpr uint8_t kStraightPathOffMesh = 4;

struct NavMeshRaycastHit
{
    float t = 0.0f; // 1 when the ray reaches its end
    float normalX = 0.0f, normalZ = 0.0f;
    float pathCost = 0.0f;
    PolyRef lastPoly = 0;
    PolyRef blockingRef = 0;
};

// The nearest wall the search reached; without one, `found` is false and the distance FLT_MAX.
struct WallHit
{
    bool found = false;
    float distance = 0.0f;
    Vector3f position;
    Vector3f normal;    // in x-z, from the wall towards the centre
    uint32_t flags = 0; // of the polygon holding the wall
};

float PolyCost(PolyRef ref, const NavMesh& navMesh, const float* areaCosts);
// The portal of a ground link on its owner's edge: the whole edge, or the part its range covers.
void LinkPortal(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshLink& link, Vector3f& outLeft,
                Vector3f& outRight);

class NavMeshQuery
{
public:
    NavMeshQuery();
    ~NavMeshQuery();
    NavMeshQuery(const NavMeshQuery&) = delete;
    NavMeshQuery& operator=(const NavMeshQuery&) = delete;

    NavMeshStatus Init(const NavMesh* navMesh, int maxNodes);
    const NavMesh* GetNavMesh() const { return m_NavMesh; }
    // The path search's nodes as the last search left them (PathSearchSnapshot.h reads them).
    const NavMeshNodePool* GetNodePool() const { return m_NodePool; }

    NavMeshStatus InitSlicedFindPath(PolyRef startRef, PolyRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                                     const QueryFilter& filter);
    NavMeshStatus UpdateSlicedFindPath(int maxIterations, int* outDoneIterations);
    NavMeshStatus FinalizeSlicedFindPath(int& outCount);
    NavMeshStatus FinalizeSlicedFindPathPartial(const PolyRef* existing, int existingCount, int& outCount);
    NavMeshStatus GetSlicedPath(PolyRef* outPath, int& outCount, int maxPath);

    NavMeshStatus GetPortalPoints(PolyRef fromRef, PolyRef toRef, Vector3f& outLeft, Vector3f& outRight) const;
    NavMeshStatus FindStraightPath(const Vector3f& startPos, const Vector3f& endPos, const PolyRef* path, int pathCount,
                                   Vector3f* outPoints, uint8_t* outFlags, PolyRef* outRefs, int& outCount,
                                   int maxPoints) const;

    NavMeshStatus FindNearestPoly(const Vector3f& center, const Vector3f& halfExtents, const QueryFilter& filter,
                                  PolyRef* outRef, Vector3f* outPoint) const;
    NavMeshStatus ClosestPointOnPoly(PolyRef ref, const Vector3f& pos, Vector3f& out) const;
    NavMeshStatus ClosestPointOnPolyBoundary(PolyRef ref, const Vector3f& pos, Vector3f& out) const;
    NavMeshStatus GetPolyHeight(PolyRef ref, const Vector3f& pos, float& outHeight) const;
    NavMeshStatus MoveAlongSurface(PolyRef startRef, const Vector3f& startPos, const Vector3f& endPos,
                                   const QueryFilter& filter, Vector3f& outPos, PolyRef* outVisited,
                                   int& outVisitedCount, int maxVisited);
    NavMeshStatus Raycast(PolyRef startRef, const Vector3f& startPos, const Vector3f& endPos, const QueryFilter& filter,
                          NavMeshRaycastHit& outHit, PolyRef* outPath, int* outPathCount, int maxPath) const;
    // The polygons around startRef whose portals lie within radius of center, reached over ground
    // links, without polygons overlapping one found before (another floor above or below).
    NavMeshStatus FindLocalNeighbourhood(PolyRef startRef, const Vector3f& center, float radius,
                                         const QueryFilter& filter, PolyRef* outRefs, PolyRef* outParents,
                                         int& outCount, int maxResult);
    NavMeshStatus GetPolyWallSegments(PolyRef ref, const QueryFilter& filter, float* outSegments,
                                      PolyRef* outSegmentRefs, int& outCount, int maxSegments) const;
    NavMeshStatus FindDistanceToWall(PolyRef startRef, const Vector3f& center, const QueryFilter& filter,
                                     WallHit& outHit);

private:
    struct SlicedState
    {
        NavMeshStatus status = 0;
        NavMeshNode* bestNode = nullptr;
        NavMeshNode* pathFirst = nullptr;
        float bestHeuristic = 0.0f;
        PolyRef startRef = 0, endRef = 0;
        Vector3f startPos, endPos;
        QueryFilter filter;
    };

    // The polygon a search node stands on, decoded once for all its links (null for a connection).
    struct SearchedPoly
    {
        const NavMeshTile* tile = nullptr;
        const NavMeshPoly* poly = nullptr;
        float cost = 1.0f;
    };
    void ExpandNeighbour(NavMeshNode& current, const SearchedPoly& from, PolyRef parentRef, const NavMeshLink& link);
    NavMeshNode* ReverseChain(NavMeshNode* last, int& outCount);
    float DetailHeight(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& pos) const;

    const NavMesh* m_NavMesh = nullptr;
    SlicedState m_Sliced;
    NavMeshNodePool* m_SmallPool = nullptr;
    NavMeshNodePool* m_NodePool = nullptr;
    NavMeshNodeQueue* m_Open = nullptr;
};

NavMeshQuery* CreateNavMeshQuery(const NavMesh* navMesh, int maxNodes);
void DestroyNavMeshQuery(NavMeshQuery* query);

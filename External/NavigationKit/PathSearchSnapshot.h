#pragma once
// The nodes a path search left in its query, kept for inspection: where each node stands and which
// node it was reached from. The crowd keeps one per agent while its snapshot option is on.
//
// Invariants:
// - parents and positions hold nodeCount entries; a parent is an index among them, or -1.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/PolyRef.h"

class NavMeshQuery;

struct PathSearchSnapshot
{
    int owner = -1; // the agent whose search it is
    PolyRef startRef = 0, endRef = 0;
    Vector3f startPos, endPos;
    std::vector<int32_t> parents;
    std::vector<Vector3f> positions;
    int nodeCount = 0;

    // Replaces the contents with the query's search nodes as they stand.
    void Record(int ownerIndex, PolyRef start, PolyRef end, const Vector3f& startPosition, const Vector3f& endPosition,
                const NavMeshQuery& query);
};

/*
 * Copies a query's search nodes into flat arrays, one parent index and one position per node, so
 * they can be read without going back to the query.
 */
#include "External/NavigationKit/PathSearchSnapshot.h"
#include "External/NavigationKit/NavMeshNodePool.h"
#include "External/NavigationKit/NavMeshQuery.h"

void PathSearchSnapshot::Record(int ownerIndex, PolyRef start, PolyRef end, const Vector3f& startPosition,
                                const Vector3f& endPosition, const NavMeshQuery& query)
{
    owner = ownerIndex;
    startRef = start;
    endRef = end;
    startPos = startPosition;
    endPos = endPosition;
    parents.clear();
    positions.clear();
    const NavMeshNodePool* pool = query.GetNodePool();
    // Without a node pool the count is 0 and both arrays stay empty, which keeps their sizes equal
    // to nodeCount.
    nodeCount = pool != nullptr ? pool->Used() : 0;
    parents.reserve(size_t(nodeCount));
    positions.reserve(size_t(nodeCount));
    for (int i = 0; i < nodeCount; ++i)
    {
        const NavMeshNode& node = pool->NodeAt(i);
        // The pool's parent word holds index + 1 (0 = none).
        parents.push_back(int32_t(node.ParentIndex()) - 1);
        positions.push_back(node.position);
    }
}

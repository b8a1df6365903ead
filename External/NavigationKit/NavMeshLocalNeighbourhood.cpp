/*
 * Collects the polygons around a start polygon by walking ground links breadth first, as long as
 * the shared edge lies within the radius of the centre, measured in the ground plane. A candidate
 * that overlaps an earlier find seen from above is dropped. The small node pool marks what was
 * visited, and a fixed ring holds the polygons still to be expanded. Each call clears that pool,
 * so whatever an earlier search left in it is lost.
 */
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshNodePool.h"
#include "External/NavigationKit/NavMeshQuery.h"

namespace
{
constexpr int kNeighbourhoodQueue = 48;

bool LinkedFrom(const NavMesh& mesh, PolyRef from, PolyRef to)
{
    for (const NavMeshLink* link = mesh.FirstLinkOf(from); link; link = mesh.NextLink(*link))
    {
        if (link->target == to)
            return true;
    }
    return false;
}
} // namespace

NavMeshStatus NavMeshQuery::FindLocalNeighbourhood(PolyRef startRef, const Vector3f& center, float radius,
                                                   const QueryFilter& filter, PolyRef* outRefs, PolyRef* outParents,
                                                   int& outCount, int maxResult)
{
    outCount = 0;
    if (m_NavMesh == nullptr || startRef == 0 || !m_NavMesh->IsValidRef(startRef))
        return kStatusFailure | kStatusInvalidParam;
    m_SmallPool->Clear();
    NavMeshNode* start = m_SmallPool->Get(startRef);
    if (start == nullptr)
        return kStatusFailure | kStatusOutOfNodes;
    start->parentAndFlags = NavMeshNode::kClosed;
    NavMeshStatus status = kStatusSuccess;
    if (maxResult <= 0)
        return status | kStatusBufferTooSmall;
    outRefs[0] = startRef;
    // The start has no parent, which 0 stands for.
    if (outParents != nullptr)
        outParents[0] = 0;
    outCount = 1;
    const float radiusSqr = radius * radius;
    // A ring of at most 48 polygons waiting, first in first out.
    NavMeshNode* queue[kNeighbourhoodQueue + 1];
    size_t head = 0, tail = 0;
    // head and tail only grow and are wrapped on access, so tail - head is the number of polygons
    // waiting.
    queue[tail++ % (kNeighbourhoodQueue + 1)] = start;
    while (head != tail)
    {
        NavMeshNode* current = queue[head++ % (kNeighbourhoodQueue + 1)];
        const PolyRef currentRef = current->ref;
        for (const NavMeshLink* link = m_NavMesh->FirstLinkOf(currentRef); link; link = m_NavMesh->NextLink(*link))
        {
            const PolyRef target = link->target;
            if (target == 0 || PolyRefKind(target) != PolyKind::kGround)
                continue;
            NavMeshNode* node = m_SmallPool->Get(target);
            if (node == nullptr || node->IsClosed() || !filter.Passes(m_NavMesh->PolyFlags(target)))
                continue;
            Vector3f left, right;
            if (NavStatusFailed(GetPortalPoints(currentRef, target, left, right)))
                continue;
            float t;
            // A polygon out of reach over this edge is not marked, so it can still be found over
            // another one.
            if (DistPointSegSqr2D(center, left, right, t) > radiusSqr)
                continue;
            // Marked before the overlap test, so a rejected polygon is not tested again. The
            // assignment overwrites the whole field and therefore comes before SetParentIndex.
            node->parentAndFlags = NavMeshNode::kClosed;
            node->SetParentIndex(m_SmallPool->IndexOf(current));
            // Another floor above or below overlaps what was found already: left out.
            Vector3f outline[kMaxVertsPerPoly];
            const int count = m_NavMesh->PolyOutline(target, outline, nullptr, 0);
            bool overlaps = false;
            for (int k = 0; k < outCount && !overlaps; ++k)
            {
                // Polygons linked from the current one count as neighbours on the same floor and
                // skip the overlap test.
                if (LinkedFrom(*m_NavMesh, currentRef, outRefs[k]))
                    continue;
                Vector3f other[kMaxVertsPerPoly];
                const int otherCount = m_NavMesh->PolyOutline(outRefs[k], other, nullptr, 0);
                overlaps = OverlapConvexPolys2D(outline, count, other, otherCount);
            }
            if (overlaps)
                continue;
            // Result and ring fill up separately: a polygon beyond maxResult is still expanded,
            // while one that finds 48 waiting is reported but not expanded.
            if (outCount < maxResult)
            {
                outRefs[outCount] = target;
                if (outParents != nullptr)
                    outParents[outCount] = currentRef;
                ++outCount;
            }
            else
                status |= kStatusBufferTooSmall;
            if (tail - head < size_t(kNeighbourhoodQueue))
                queue[tail++ % (kNeighbourhoodQueue + 1)] = node;
        }
    }
    return status;
}

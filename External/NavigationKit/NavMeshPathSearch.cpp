// The query object's memory and the sliced A* search over polygons and off-mesh connections,
// with the portal points between two neighbours that place its nodes.
#include <bit>
#include <cmath>
#include <new>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshNodePool.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/NavTileGeometry.h"

namespace
{
constexpr int kSmallPoolNodes = 64;
constexpr int kSmallPoolBuckets = 32;
// Keeps the estimate just under the straight distance: 100 units count as 99.9.
constexpr float kHeuristicScale = 0.999f;
} // namespace

// Works for a link between two ground polygons only: on an off-mesh link, edge holds an end index,
// not a polygon edge.
void LinkPortal(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshLink& link, Vector3f& outLeft,
                Vector3f& outRight)
{
    const Vector3f a = PolyVertex(tile, poly, link.edge);
    const Vector3f b = PolyVertex(tile, poly, (link.edge + 1) % poly.vertCount);
    if (link.side == kLinkSideNone || (link.rangeMin == 0 && link.rangeMax == 255))
    {
        outLeft = a;
        outRight = b;
        return;
    }
    // The range marks the shared part of the edge in 255ths: rangeMin 51 and rangeMax 204 give the
    // stretch from 0.2 to 0.8 of the way from a to b.
    const float tmin = link.rangeMin / 255.0f, tmax = link.rangeMax / 255.0f;
    outLeft = Lerp(a, b, tmin > 0.0f ? tmin : 0.0f);
    outRight = Lerp(a, b, tmax < 1.0f ? tmax : 1.0f);
}

float PolyCost(PolyRef ref, const NavMesh& navMesh, const float* areaCosts)
{
    if (PolyRefKind(ref) == PolyKind::kOffMeshConnection)
    {
        const OffMeshConnection* connection = navMesh.OffMeshConnectionByRef(ref);
        if (!connection)
            return 1.0f;
        // Only exactly -1 means no override, so an override of 0 makes the connection free to
        // cross.
        if (connection->costOverride != -1.0f)
            return connection->costOverride;
        return areaCosts[connection->area & (kMaxAreas - 1)];
    }
    return areaCosts[navMesh.PolyArea(ref) & (kMaxAreas - 1)];
}

NavMeshQuery::NavMeshQuery() = default;

NavMeshQuery::~NavMeshQuery()
{
    // The objects were built with placement new in NavAlloc memory, so each needs its destructor
    // run and then NavFree. Null members are skipped, which lets this clean up after an Init that
    // stopped halfway.
    auto destroy = [](auto*& object) {
        if (object)
        {
            using Object = std::remove_reference_t<decltype(*object)>;
            object->~Object();
            NavFree(object);
            object = nullptr;
        }
    };
    destroy(m_SmallPool);
    destroy(m_NodePool);
    destroy(m_Open);
}

NavMeshStatus NavMeshQuery::Init(const NavMesh* navMesh, int maxNodes)
{
    // A set m_SmallPool means Init has already run, and a second run would leak the pools. The
    // limit of 65535 nodes puts the last index at 65534, clear of the 0xFFFF that ends a chain.
    if (!navMesh || maxNodes < 0 || maxNodes > 65535 || m_SmallPool)
        return kStatusFailure | kStatusInvalidParam;
    m_NavMesh = navMesh;
    void* memory = NavAlloc(sizeof(NavMeshNodePool));
    m_SmallPool = memory ? new (memory) NavMeshNodePool(kSmallPoolNodes, kSmallPoolBuckets) : nullptr;
    if (!m_SmallPool || !m_SmallPool->IsValid())
        return kStatusFailure | kStatusOutOfMemory;
    // A query without search nodes: InitSlicedFindPath refuses to run on it because m_NodePool
    // stays null.
    if (maxNodes == 0)
        return kStatusSuccess;
    memory = NavAlloc(sizeof(NavMeshNodePool));
    // One bucket per four nodes, rounded up to a power of two: 1000 nodes give 250, then 256
    // buckets; 3 nodes give 1.
    m_NodePool = memory
                     ? new (memory)
                           NavMeshNodePool(maxNodes, int(std::bit_ceil(unsigned(maxNodes / 4 > 1 ? maxNodes / 4 : 1))))
                     : nullptr;
    if (!m_NodePool || !m_NodePool->IsValid())
        return kStatusFailure | kStatusOutOfMemory;
    memory = NavAlloc(sizeof(NavMeshNodeQueue));
    m_Open = memory ? new (memory) NavMeshNodeQueue(maxNodes) : nullptr;
    if (!m_Open || !m_Open->IsValid())
        return kStatusFailure | kStatusOutOfMemory;
    return kStatusSuccess;
}

NavMeshQuery* CreateNavMeshQuery(const NavMesh* navMesh, int maxNodes)
{
    void* memory = NavAlloc(sizeof(NavMeshQuery));
    if (!memory)
        return nullptr;
    NavMeshQuery* query = new (memory) NavMeshQuery();
    if (NavStatusFailed(query->Init(navMesh, maxNodes)))
    {
        DestroyNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void DestroyNavMeshQuery(NavMeshQuery* query)
{
    if (!query)
        return;
    query->~NavMeshQuery();
    NavFree(query);
}

NavMeshStatus NavMeshQuery::InitSlicedFindPath(PolyRef startRef, PolyRef endRef, const Vector3f& startPos,
                                               const Vector3f& endPos, const QueryFilter& filter)
{
    m_Sliced = SlicedState();
    // Failure is stored first, so each early error return below leaves a state that later calls
    // treat as failed.
    m_Sliced.status = kStatusFailure;
    m_Sliced.startRef = startRef;
    m_Sliced.endRef = endRef;
    m_Sliced.startPos = startPos;
    m_Sliced.endPos = endPos;
    m_Sliced.filter = filter;
    if (!m_NodePool || !startRef || !endRef || !m_NavMesh->IsValidRef(startRef) || !m_NavMesh->IsValidRef(endRef))
        return kStatusFailure | kStatusInvalidParam;
    // Only the start is filtered here. An end that fails the filter is never given a node, so the
    // search runs out and yields a partial path.
    if (!filter.Passes(m_NavMesh->PolyFlags(startRef)))
        return kStatusFailure;
    // No nodes are made for this case; the finalize calls and GetSlicedPath recognise it by the
    // equal references.
    if (startRef == endRef)
    {
        m_Sliced.status = kStatusSuccess;
        return kStatusSuccess;
    }
    m_NodePool->Clear();
    m_Open->Clear();
    Vector3f closest;
    if (NavStatusFailed(ClosestPointOnPoly(startRef, endPos, closest)))
        closest = startPos;
    const float heuristic = Magnitude(endPos - closest) * kHeuristicScale;
    NavMeshNode* start = m_NodePool->Get(startRef);
    start->position = startPos;
    start->cost = 0.0f;
    start->total = heuristic;
    start->parentAndFlags = NavMeshNode::kOpen;
    m_Open->Push(start);
    m_Sliced.bestNode = start;
    m_Sliced.bestHeuristic = heuristic;
    m_Sliced.status = kStatusInProgress;
    return m_Sliced.status;
}

NavMeshStatus NavMeshQuery::UpdateSlicedFindPath(int maxIterations, int* outDoneIterations)
{
    int iterations = 0;
    auto report = [&]() {
        if (outDoneIterations)
            *outDoneIterations = iterations;
        return m_Sliced.status;
    };
    if (!NavStatusInProgress(m_Sliced.status))
        return report();
    // The mesh may have changed since the previous slice, so both ends are checked again.
    if (!m_NavMesh->IsValidRef(m_Sliced.startRef) || !m_NavMesh->IsValidRef(m_Sliced.endRef))
    {
        m_Sliced.status = kStatusFailure;
        return report();
    }
    while (iterations < maxIterations && !m_Open->Empty())
    {
        NavMeshNode* current = m_Open->Pop();
        current->parentAndFlags = (current->parentAndFlags & ~NavMeshNode::kOpen) | NavMeshNode::kClosed;
        ++iterations;
        if (current->ref == m_Sliced.endRef)
        {
            m_Sliced.bestNode = current;
            m_Sliced.status = kStatusSuccess | (m_Sliced.status & kStatusDetailMask);
            return report();
        }
        const NavMeshNode* parent = m_NodePool->Parent(*current);
        // Nodes hold references from earlier slices, whose polygons may be gone by now; the
        // unchecked decode below relies on this test.
        if (!m_NavMesh->IsValidRef(current->ref) || (parent && !m_NavMesh->IsValidRef(parent->ref)))
        {
            m_Sliced.status = kStatusFailure;
            return report();
        }
        const PolyRef parentRef = parent ? parent->ref : 0;
        SearchedPoly from;
        m_NavMesh->TileAndPolyByRefUnchecked(current->ref, &from.tile, &from.poly);
        from.cost = PolyCost(current->ref, *m_NavMesh, m_Sliced.filter.areaCosts);
        for (const NavMeshLink* link = m_NavMesh->FirstLinkOf(current->ref); link; link = m_NavMesh->NextLink(*link))
            ExpandNeighbour(*current, from, parentRef, *link);
    }
    // Running out of open nodes without reaching the end still counts as success; bestNode then
    // holds the node with the lowest estimate to the end, and FinalizeSlicedFindPath marks the
    // path partial.
    if (m_Open->Empty())
        m_Sliced.status = kStatusSuccess | (m_Sliced.status & kStatusDetailMask);
    return report();
}

void NavMeshQuery::ExpandNeighbour(NavMeshNode& current, const SearchedPoly& from, PolyRef parentRef,
                                   const NavMeshLink& link)
{
    const PolyRef neighbour = link.target;
    if (!neighbour || neighbour == parentRef)
        return;
    // Links never outlive the polygons they name, so a ground neighbour decodes without checks.
    const NavMeshTile* tile = nullptr;
    const NavMeshPoly* poly = nullptr;
    m_NavMesh->TileAndPolyByRefUnchecked(neighbour, &tile, &poly);
    const uint32_t flags = poly ? poly->flags : m_NavMesh->PolyFlags(neighbour);
    if (!m_Sliced.filter.Passes(flags))
        return;
    NavMeshNode* node = m_NodePool->Get(neighbour);
    if (!node)
    {
        // A full pool does not stop the search; it goes on among the nodes it has, and the status
        // bit records that the path may not be the best.
        m_Sliced.status |= kStatusOutOfNodes;
        return;
    }
    // A node with neither flag has not been opened yet. The position is set on first opening and
    // kept afterwards, even when a cheaper route arrives through another edge.
    if (!node->IsOpen() && !node->IsClosed())
    {
        Vector3f left, right;
        if (from.poly && poly)
            LinkPortal(*from.tile, *from.poly, link, left, right);
        else if (NavStatusFailed(GetPortalPoints(current.ref, neighbour, left, right)))
            return;
        const Vector3f span = right - left;
        const float lengthSqr = SqrMagnitude(span);
        // Off-mesh portals have left equal to right and so skip the division.
        if (lengthSqr > 0.0001f)
        {
            // Projects the current position onto the portal and keeps 5% away from its corners:
            // for a portal from x = 0 to 10 and a position at x = 12, t is 1.2, clamped to 0.95,
            // so the node lands at 9.5.
            float t = Dot(current.position - left, span) / lengthSqr;
            t = t < 0.05f ? 0.05f : (t > 0.95f ? 0.95f : t);
            node->position = left + span * t;
        }
        else
            node->position = left;
    }
    // The leg is charged at the cost of current's polygon. With cost 10 so far, a leg of 4 and a
    // factor of 2 the result is 18; at the goal, a last leg of 3 at factor 1 makes it 21 and the
    // estimate stays 0.
    float cost = current.cost + Magnitude(current.position - node->position) * from.cost;
    float heuristic = 0.0f;
    if (neighbour == m_Sliced.endRef)
        cost +=
            Magnitude(node->position - m_Sliced.endPos) * PolyCost(neighbour, *m_NavMesh, m_Sliced.filter.areaCosts);
    else
    {
        Vector3f closest;
        if (poly)
            closest = ::ClosestPointOnPolyBoundary(m_Sliced.endPos, *tile, *poly);
        else if (NavStatusFailed(ClosestPointOnPolyBoundary(neighbour, m_Sliced.endPos, closest)))
            return;
        heuristic = Magnitude(m_Sliced.endPos - closest) * kHeuristicScale;
    }
    if (heuristic < m_Sliced.bestHeuristic)
    {
        m_Sliced.bestHeuristic = heuristic;
        m_Sliced.bestNode = node;
    }
    const float total = cost + heuristic;
    const bool wasOpen = node->IsOpen();
    // An equal total keeps the parent already stored; a closed node is reopened when the new total
    // is lower.
    if ((wasOpen || node->IsClosed()) && !(total < node->total))
        return;
    node->ref = neighbour;
    node->SetParentIndex(m_NodePool->IndexOf(&current));
    node->cost = cost;
    node->total = total;
    node->parentAndFlags &= ~NavMeshNode::kClosed;
    if (wasOpen)
        m_Open->Modify(node);
    else
    {
        node->parentAndFlags |= NavMeshNode::kOpen;
        m_Open->Push(node);
    }
}

// Turns the parent links around in place, so that Parent() then leads toward last. For A, B, C
// with C last: C's parent becomes none, B's becomes C and A's becomes B; A is returned with a
// count of 3. The search tree is gone after this: a second call on C would see C alone.
NavMeshNode* NavMeshQuery::ReverseChain(NavMeshNode* last, int& outCount)
{
    NavMeshNode* previous = nullptr;
    NavMeshNode* node = last;
    outCount = 0;
    while (node)
    {
        NavMeshNode* next = m_NodePool->Parent(*node);
        node->SetParentIndex(m_NodePool->IndexOf(previous));
        previous = node;
        node = next;
        ++outCount;
    }
    return previous;
}

// May be called while the search is still in progress; the path then leads to the best node so
// far.
NavMeshStatus NavMeshQuery::FinalizeSlicedFindPath(int& outCount)
{
    outCount = 0;
    if (NavStatusFailed(m_Sliced.status))
    {
        m_Sliced = SlicedState();
        return kStatusFailure;
    }
    if (m_Sliced.startRef == m_Sliced.endRef)
        outCount = 1;
    else
    {
        if (!m_Sliced.bestNode)
            return kStatusFailure;
        if (m_Sliced.bestNode->ref != m_Sliced.endRef)
            m_Sliced.status |= kStatusPartialResult;
        m_Sliced.pathFirst = ReverseChain(m_Sliced.bestNode, outCount);
    }
    return kStatusSuccess | (m_Sliced.status & kStatusDetailMask);
}

NavMeshStatus NavMeshQuery::FinalizeSlicedFindPathPartial(const PolyRef* existing, int existingCount, int& outCount)
{
    outCount = 0;
    if (existingCount <= 0 || !existing || NavStatusFailed(m_Sliced.status))
    {
        m_Sliced = SlicedState();
        return kStatusFailure;
    }
    if (m_Sliced.startRef == m_Sliced.endRef)
    {
        outCount = 1;
        return kStatusSuccess | (m_Sliced.status & kStatusDetailMask);
    }
    NavMeshNode* node = nullptr;
    // Takes the last polygon of the existing path that the search has a node for: with nodes for
    // A, B and C, the path A, B, C, D ends at C.
    for (int i = existingCount - 1; i >= 0 && !node; --i)
        node = m_NodePool->Find(existing[i]);
    if (!node)
        return kStatusFailure;
    m_Sliced.pathFirst = ReverseChain(node, outCount);
    return kStatusSuccess | (m_Sliced.status & kStatusDetailMask);
}

// Needs a finalize call first, unless start and end are the same, because pathFirst is set there.
// Each exit resets the state, so a path can be fetched once.
NavMeshStatus NavMeshQuery::GetSlicedPath(PolyRef* outPath, int& outCount, int maxPath)
{
    outCount = 0;
    if (NavStatusFailed(m_Sliced.status) || maxPath < 1)
    {
        m_Sliced = SlicedState();
        return kStatusFailure;
    }
    NavMeshStatus details = m_Sliced.status & kStatusDetailMask;
    if (m_Sliced.startRef == m_Sliced.endRef)
    {
        outPath[0] = m_Sliced.startRef;
        outCount = 1;
    }
    else
    {
        if (!m_Sliced.pathFirst)
        {
            m_Sliced = SlicedState();
            return kStatusFailure;
        }
        for (NavMeshNode* node = m_Sliced.pathFirst; node; node = m_NodePool->Parent(*node))
        {
            outPath[outCount++] = node->ref;
            if (outCount >= maxPath)
            {
                details |= kStatusBufferTooSmall;
                break;
            }
        }
    }
    m_Sliced = SlicedState();
    return kStatusSuccess | details;
}

NavMeshStatus NavMeshQuery::GetPortalPoints(PolyRef fromRef, PolyRef toRef, Vector3f& outLeft, Vector3f& outRight) const
{
    const bool fromOffMesh = PolyRefKind(fromRef) == PolyKind::kOffMeshConnection;
    const bool toOffMesh = PolyRefKind(toRef) == PolyKind::kOffMeshConnection;
    if (fromOffMesh || toOffMesh)
    {
        const OffMeshConnection* connection = m_NavMesh->OffMeshConnectionByRef(fromOffMesh ? fromRef : toRef);
        if (!connection)
            return kStatusFailure;
        // Searches fromRef's own links, so a one-way connection yields no portal from a polygon
        // that touches only its far end.
        for (const NavMeshLink* link = m_NavMesh->FirstLinkOf(fromRef); link; link = m_NavMesh->NextLink(*link))
        {
            if (link->target != toRef)
                continue;
            // The portal shrinks to the single point on the ground where the end was attached.
            outLeft = outRight = connection->ends[link->edge & 1].attachedPosition;
            return kStatusSuccess;
        }
        return kStatusFailure;
    }
    const NavMeshTile *fromTile, *toTile;
    const NavMeshPoly *fromPoly, *toPoly;
    if (NavStatusFailed(m_NavMesh->TileAndPolyByRef(fromRef, &fromTile, &fromPoly)) ||
        NavStatusFailed(m_NavMesh->TileAndPolyByRef(toRef, &toTile, &toPoly)))
        return kStatusFailure | kStatusInvalidParam;
    for (const NavMeshLink* link = m_NavMesh->FirstLinkOf(fromRef); link; link = m_NavMesh->NextLink(*link))
    {
        if (link->target != toRef)
            continue;
        LinkPortal(*fromTile, *fromPoly, *link, outLeft, outRight);
        return kStatusSuccess;
    }
    return kStatusFailure | kStatusInvalidParam;
}

// Off-mesh connections: their pool, attaching each end to the nearest ground polygon within the
// agent's radius and climb, and detaching and re-attaching them as tiles come and go.
#include <cfloat>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavTileGeometry.h"

namespace
{
// The polygon whose detail surface comes nearest to a point, in 3D; a later polygon replaces the
// best only when strictly nearer.
class NearestPolyCollector : public NavMeshPolyCollector
{
public:
    explicit NearestPolyCollector(const Vector3f& position) : m_Position(position) {}

    // The best so far is kept in members, so it carries over when polygons arrive in several
    // calls. A polygon for which ClosestPointOnDetail gives no point is skipped.
    void Process(const NavMeshTile& tile, const PolyRef* refs, const NavMeshPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            Vector3f closest;
            if (!ClosestPointOnDetail(m_Position, tile, *polys[i], closest))
                continue;
            const float distance = SqrMagnitude(closest - m_Position);
            if (distance < m_BestDistance)
            {
                m_BestDistance = distance;
                m_Best = refs[i];
                m_BestPoint = closest;
            }
        }
    }

    PolyRef Best() const { return m_Best; }
    const Vector3f& BestPoint() const { return m_BestPoint; }

private:
    Vector3f m_Position;
    float m_BestDistance = FLT_MAX;
    PolyRef m_Best = 0;
    Vector3f m_BestPoint;
};

// A connection's index is stored in the polygon field of its reference, so the pool may hold no
// more items than that field can number.
constexpr int32_t kMaxOffMeshConnections = int32_t(kMaxPolysPerReference);
} // namespace

// Returns null for a ground reference, an index past the pool, or a stale reference: the slot's
// salt changes on removal, so a reference made before it no longer matches.
const OffMeshConnection* NavMesh::OffMeshConnectionByRef(PolyRef ref) const
{
    if (PolyRefKind(ref) != PolyKind::kOffMeshConnection || PolyRefPoly(ref) >= uint32_t(m_OffMesh.capacity))
        return nullptr;
    const OffMeshConnection& connection = m_OffMesh.items[PolyRefPoly(ref)];
    return connection.salt == PolyRefSalt(ref) ? &connection : nullptr;
}

OffMeshConnection* NavMesh::MutableOffMeshConnectionByRef(PolyRef ref)
{
    return const_cast<OffMeshConnection*>(OffMeshConnectionByRef(ref));
}

PolyRef NavMesh::OffMeshRef(int32_t index) const
{
    // The tile field is always 0, so only the kind tells this apart from a polygon in tile slot 0.
    return EncodePolyRef(m_OffMesh.items[index].salt, 0, uint32_t(index), PolyKind::kOffMeshConnection);
}

PolyRef NavMesh::AddOffMeshConnection(const OffMeshConnectionParams& params)
{
    if (m_TileCount == 0)
        return 0;
    const int32_t index = m_OffMesh.Take(kMaxOffMeshConnections);
    if (index < 0)
        return 0;
    OffMeshConnection& connection = m_OffMesh.items[index];
    // The salt belongs to the slot, not to the connection, so it has to survive the reset; losing
    // it could make references to an earlier occupant valid again.
    const uint32_t salt = connection.salt;
    connection = OffMeshConnection();
    connection.salt = salt;
    connection.next = m_OffMeshLiveHead;
    m_OffMeshLiveHead = index;
    connection.ends[0].position = params.start;
    connection.ends[1].position = params.end;
    connection.radius = params.radius;
    connection.costOverride = params.costOverride;
    connection.direction = params.direction;
    connection.flags = params.flags;
    connection.area = params.area;
    connection.linkType = params.linkType;
    connection.userId = params.userId;
    connection.firstLink = -1;
    // The cell of each end is stored so that a tile arriving later can find the ends waiting for
    // it.
    for (OffMeshConnectionEnd& end : connection.ends)
        WorldToTile(end.position, end.tileX, end.tileY);
    // An end that finds no ground stays unattached and the connection is still returned;
    // AttachOffMeshConnectionsToTile tries again later.
    AttachOffMeshConnection(index);
    RaiseChangeCounter();
    return OffMeshRef(index);
}

// Each attached end gets up to two links: one from the connection to the polygon, and one back
// from the polygon where travel may start. Ends already attached are skipped, so calling this
// again only fills in the missing ones.
void NavMesh::AttachOffMeshConnection(int32_t index)
{
    const PolyRef connectionRef = OffMeshRef(index);
    const float radius = m_Params.walkableRadius, climb = m_Params.walkableClimb;
    for (int endIndex = 0; endIndex < 2; ++endIndex)
    {
        OffMeshConnectionEnd& end = m_OffMesh.items[index].ends[endIndex];
        if (end.attached)
            continue;
        NearestPolyCollector nearest(end.position);
        CollectPolys(end.position, Vector3f(radius, climb, radius), nearest);
        if (!nearest.Best())
            continue;
        const Vector3f& point = nearest.BestPoint();
        const float dx = point.x - end.position.x, dz = point.z - end.position.z;
        const float dy = point.y - end.position.y;
        // The search box is square and the best polygon's point may lie beyond it, so the distance
        // is checked again as a circle. With radius 0.6, offsets of 0.5 in x and z give 0.5
        // against 0.36 and are refused.
        if (dx * dx + dz * dz > radius * radius || dy > climb || dy < -climb)
            continue;
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        if (NavStatusFailed(TileAndPolyByRef(nearest.Best(), &tile, &poly)))
            continue;
        end.attachedPosition = point;

        const int32_t ownLink = TakeLink();
        if (ownLink >= 0)
        {
            NavMeshLink& link = m_Links.items[ownLink];
            // Both links carry the end index in edge; GetPortalPoints, OffMeshEndPoints and the
            // detaching code read it back to tell which end is meant.
            link =
                NavMeshLink{nearest.Best(), m_OffMesh.items[index].firstLink, uint8_t(endIndex), kLinkSideNone, 0, 0};
            m_OffMesh.items[index].firstLink = ownLink;
        }
        // The start can always be entered from the ground, the far end only when bidirectional.
        // Without a back link the search cannot step from that polygon onto the connection.
        const bool enterable = endIndex == 0 || (m_OffMesh.items[index].direction & kOffMeshBidirectional);
        if (enterable)
        {
            const int32_t backLink = TakeLink();
            if (backLink >= 0)
            {
                int32_t& head = tile->firstLink[PolyRefPoly(nearest.Best())];
                m_Links.items[backLink] = NavMeshLink{connectionRef, head, uint8_t(endIndex), kLinkSideNone, 0, 0};
                head = backLink;
            }
        }
        m_OffMesh.items[index].ends[endIndex].attached = 1;
    }
}

void NavMesh::AttachOffMeshConnectionsToTile(const NavMeshTile& tile)
{
    for (int32_t i = m_OffMeshLiveHead; i != -1; i = m_OffMesh.items[i].next)
    {
        const OffMeshConnection& connection = m_OffMesh.items[i];
        for (const OffMeshConnectionEnd& end : connection.ends)
        {
            if (!end.attached && end.tileX == tile.header->x && end.tileY == tile.header->y)
            {
                AttachOffMeshConnection(i);
                break;
            }
        }
    }
}

void NavMesh::DetachOffMeshConnectionsFromTile(const NavMeshTile& tile)
{
    // The slot comes from pointer arithmetic, so tile must be an element of m_Tiles and not a
    // copy.
    const uint32_t slot = uint32_t(&tile - m_Tiles.items);
    for (int32_t i = m_OffMeshLiveHead; i != -1; i = m_OffMesh.items[i].next)
    {
        const PolyRef connectionRef = OffMeshRef(i);
        int32_t link = m_OffMesh.items[i].firstLink;
        while (link >= 0)
        {
            // Copied, and next read from it, before the removals below can take the link out of
            // the list.
            const NavMeshLink current = m_Links.items[link];
            link = current.next;
            const OffMeshConnectionEnd& end = m_OffMesh.items[i].ends[current.edge & 1];
            // The ends in the tile's cell go, and so does an end attached across the cell's border
            // to a polygon of this tile: no link may outlive its polygon.
            const bool inCell = end.tileX == tile.header->x && end.tileY == tile.header->y;
            if (!inCell && PolyRefTile(current.target) != slot)
                continue;
            RemoveLinkTo(current.target, connectionRef);
            RemoveLinkTo(connectionRef, current.target);
        }
    }
}

void NavMesh::DropOffMeshLinks(int32_t index)
{
    const PolyRef connectionRef = OffMeshRef(index);
    int32_t link = m_OffMesh.items[index].firstLink;
    while (link >= 0)
    {
        // The copy keeps target and next readable after Give has returned the link to its pool.
        const NavMeshLink current = m_Links.items[link];
        RemoveLinkTo(current.target, connectionRef);
        m_Links.Give(link);
        link = current.next;
    }
    m_OffMesh.items[index].firstLink = -1;
    m_OffMesh.items[index].ends[0].attached = 0;
    m_OffMesh.items[index].ends[1].attached = 0;
}

NavMeshStatus NavMesh::RemoveOffMeshConnection(PolyRef ref)
{
    if (!OffMeshConnectionByRef(ref))
        return kStatusFailure | kStatusInvalidParam;
    const int32_t index = int32_t(PolyRefPoly(ref));
    DropOffMeshLinks(index);
    int32_t* at = &m_OffMeshLiveHead;
    while (*at != index)
        at = &m_OffMesh.items[*at].next;
    *at = m_OffMesh.items[index].next;
    // Changed only after the links are dropped, because DropOffMeshLinks builds the connection's
    // reference from the current salt.
    m_OffMesh.items[index].salt = NextSalt(m_OffMesh.items[index].salt);
    m_OffMesh.Give(index);
    RaiseChangeCounter();
    return kStatusSuccess;
}

NavMeshStatus NavMesh::SetOffMeshCost(PolyRef ref, float cost)
{
    OffMeshConnection* connection = MutableOffMeshConnectionByRef(ref);
    if (!connection)
        return kStatusFailure | kStatusInvalidParam;
    // Every negative cost, and NaN, becomes exactly -1, the value PolyCost compares against to
    // mean no override; 0 remains a real override.
    connection->costOverride = cost >= 0.0f ? cost : -1.0f;
    RaiseChangeCounter();
    return kStatusSuccess;
}

NavMeshStatus NavMesh::SetOffMeshFlags(PolyRef ref, uint32_t flags)
{
    OffMeshConnection* connection = MutableOffMeshConnectionByRef(ref);
    if (!connection)
        return kStatusFailure | kStatusInvalidParam;
    connection->flags = flags;
    RaiseChangeCounter();
    return kStatusSuccess;
}

NavMeshStatus NavMesh::OffMeshUserId(PolyRef ref, int32_t& outUserId) const
{
    const OffMeshConnection* connection = OffMeshConnectionByRef(ref);
    if (!connection)
        return kStatusFailure | kStatusInvalidParam;
    outUserId = connection->userId;
    return kStatusSuccess;
}

// Orients the connection by the polygon it is entered from: the end linked to fromRef becomes the
// start. Entering at end 1 gives outStart = ends[1] and outEnd = ends[0]. The points are the
// positions given when the connection was added, not the attached ones on the ground.
NavMeshStatus NavMesh::OffMeshEndPoints(PolyRef fromRef, PolyRef ref, Vector3f& outStart, Vector3f& outEnd) const
{
    const OffMeshConnection* connection = OffMeshConnectionByRef(ref);
    if (!connection)
        return kStatusFailure | kStatusInvalidParam;
    for (const NavMeshLink* link = FirstLinkOf(ref); link; link = NextLink(*link))
    {
        if (link->target != fromRef)
            continue;
        const int entered = link->edge & 1;
        outStart = connection->ends[entered].position;
        outEnd = connection->ends[1 - entered].position;
        return kStatusSuccess;
    }
    return kStatusFailure;
}

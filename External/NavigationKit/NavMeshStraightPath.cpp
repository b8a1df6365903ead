// The straight path along a polygon path: the funnel (string pulling) over the portals between
// consecutive polygons, with corners flagged as start, end or off-mesh entry.
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"

namespace
{
struct StraightPathWriter
{
    Vector3f* points;
    uint8_t* flags;
    PolyRef* refs;
    int& count;
    int maxPoints;

    void Write(int at, const Vector3f& point, uint8_t flag, PolyRef ref)
    {
        points[at] = point;
        if (flags)
            flags[at] = flag;
        if (refs)
            refs[at] = ref;
    }

    // Appends a corner; one equal to the last point only takes over its flag and reference.
    // Returns the finished status when the path is done (the end was written or no room is left),
    // else 0.
    NavMeshStatus Append(const Vector3f& point, uint8_t flag, PolyRef ref)
    {
        if (count > 0 && PointsEqual(points[count - 1], point))
        {
            if (flags)
                flags[count - 1] = flag;
            if (refs)
                refs[count - 1] = ref;
            return 0;
        }
        Write(count++, point, flag, ref);
        if (count >= maxPoints)
            return kStatusSuccess | kStatusBufferTooSmall;
        if (flag == kStraightPathEnd)
            return kStatusSuccess;
        return 0;
    }
};

bool IsOffMesh(PolyRef ref) { return PolyRefKind(ref) == PolyKind::kOffMeshConnection; }
} // namespace

NavMeshStatus NavMeshQuery::FindStraightPath(const Vector3f& startPos, const Vector3f& endPos, const PolyRef* path,
                                             int pathCount, Vector3f* outPoints, uint8_t* outFlags, PolyRef* outRefs,
                                             int& outCount, int maxPoints) const
{
    outCount = 0;
    if (!path || pathCount < 1 || !path[0] || maxPoints < 1)
        return kStatusFailure | kStatusInvalidParam;
    StraightPathWriter writer{outPoints, outFlags, outRefs, outCount, maxPoints};
    writer.Write(0, startPos, kStraightPathStart, path[0]);
    outCount = 1;

    if (pathCount > 1)
    {
        Vector3f apex = startPos, left = startPos, right = startPos;
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        bool leftOffMesh = false, rightOffMesh = false;
        PolyRef leftRef = path[0], rightRef = path[0];
        // A funnel side that crossed the other becomes the apex and a corner; the funnel restarts
        // from it.
        auto turnAt = [&](const Vector3f corner, int cornerIndex, PolyRef cornerRef, bool cornerOffMesh) {
            apex = corner;
            apexIndex = cornerIndex;
            const uint8_t flag = cornerRef == 0 ? kStraightPathEnd : (cornerOffMesh ? kStraightPathOffMesh : 0);
            const NavMeshStatus done = writer.Append(apex, flag, cornerRef);
            left = right = apex;
            leftIndex = rightIndex = apexIndex;
            return done;
        };

        // Each turn restarts the scan after the new apex; on damaged or hostile polygons (crossed
        // portals, points that are not numbers) the apex can stop advancing, so the scan is bounded
        // by what a path of this length can need and then ends at the end point.
        const int64_t maxSteps = int64_t(pathCount + 1) * int64_t(pathCount + 1) + 64;
        int64_t steps = 0;
        for (int i = 0; i < pathCount && ++steps <= maxSteps; ++i)
        {
            Vector3f portalLeft, portalRight;
            bool nextOffMesh = false;
            PolyRef nextRef = 0;
            if (i + 1 < pathCount)
            {
                if (NavStatusFailed(GetPortalPoints(path[i], path[i + 1], portalLeft, portalRight)))
                {
                    Vector3f closest;
                    if (NavStatusFailed(ClosestPointOnPolyBoundary(path[i], endPos, closest)))
                        return kStatusFailure | kStatusInvalidParam;
                    if (outCount < maxPoints)
                        writer.Write(outCount++, closest, 0, path[i]);
                    return kStatusSuccess | kStatusPartialResult | (outCount >= maxPoints ? kStatusBufferTooSmall : 0);
                }
                nextOffMesh = IsOffMesh(path[i + 1]);
                nextRef = path[i + 1];
                float t;
                if (i == 0 && DistPointSegSqr2D(apex, portalLeft, portalRight, t) < 1e-6f)
                {
                    if (nextOffMesh)
                    {
                        if (outCount > 0 && PointsEqual(outPoints[outCount - 1], portalLeft))
                            --outCount;
                        if (outCount < maxPoints)
                            writer.Write(outCount++, portalLeft, kStraightPathOffMesh, path[1]);
                    }
                    continue;
                }
            }
            else
                portalLeft = portalRight = endPos;

            if (TriArea2D(apex, right, portalRight) <= 0.0f)
            {
                if (PointsEqual(apex, right) || TriArea2D(apex, left, portalRight) > 0.0f)
                {
                    right = portalRight;
                    rightRef = nextRef;
                    rightOffMesh = nextOffMesh;
                    rightIndex = i;
                }
                else
                {
                    if (const NavMeshStatus done = turnAt(left, leftIndex, leftRef, leftOffMesh))
                        return done;
                    i = apexIndex;
                    continue;
                }
            }
            if (TriArea2D(apex, left, portalLeft) >= 0.0f)
            {
                if (PointsEqual(apex, left) || TriArea2D(apex, right, portalLeft) < 0.0f)
                {
                    left = portalLeft;
                    leftRef = nextRef;
                    leftOffMesh = nextOffMesh;
                    leftIndex = i;
                }
                else
                {
                    if (const NavMeshStatus done = turnAt(right, rightIndex, rightRef, rightOffMesh))
                        return done;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    if (outCount > 0 && PointsEqual(outPoints[outCount - 1], endPos))
        --outCount;
    if (outCount < maxPoints)
        writer.Write(outCount++, endPos, kStraightPathEnd, 0);
    return kStatusSuccess | (outCount >= maxPoints ? kStatusBufferTooSmall : 0);
}

/*
 * Keeps a path of local points and turns it into edge fixtures on a body. SetPoints and SmartReset
 * change the path; Create offsets each point, maps it into body space, thins out near duplicates
 * and passes the survivors to CreateTwoSidedEdges. The stored path stays unthinned, so its edge
 * count can exceed the number of segments built.
 */
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/ColliderFitting.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Box2DTuning.h"
#include "Runtime/Physics2D/TwoSidedEdges.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

namespace
{
// Kept points lie further apart than this (squared), so every segment has a normal.
constexpr float kMinimumSegmentSquared = 0.000050249997f;
// The stored hint the point lists of 2D colliders carry.
constexpr TransferMetaFlags kPointListHint = TransferMetaFlags(0x10);

const Vector2f kDefaultPoints[] = {Vector2f(-0.5f, 0), Vector2f(0.5f, 0)};
} // namespace

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Points(std::begin(kDefaultPoints), std::end(kDefaultPoints))
{
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points.assign(std::begin(kDefaultPoints), std::end(kDefaultPoints));
}

void EdgeCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (!Physics2D::LocalRendererBounds(*this, bounds))
        return;
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    // With almost no width both ends would fall on the same spot, so the default one-unit path is
    // used instead.
    if (e.x < kMinimumSegmentSquared)
    {
        m_Points.assign(std::begin(kDefaultPoints), std::end(kDefaultPoints));
        return;
    }
    // The edge runs at the box's middle height: centre (1, 2) with half-width 3 gives (-2, 2) to
    // (4, 2).
    const Vector2f across[] = {Vector2f(c.x - e.x, c.y), Vector2f(c.x + e.x, c.y)};
    SetPoints(across, 2);
}

void EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (points == nullptr || count < 2)
    {
        ErrorStringObject("Invalid points assigned to 2D edge collider.", GetInstanceID());
        return;
    }
    // The whole input is checked before anything is assigned, so a refused call leaves the old
    // path and its fixtures as they were.
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
        {
            ErrorStringObject("Invalid points assigned to 2D edge collider: every point must be finite.",
                              GetInstanceID());
            return;
        }
    }
    m_Points.assign(points, points + count);
    RecreateFixtures(true);
}

void EdgeCollider2D::Create(Rigidbody2D* excluded)
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    if (!IsActive() || world == nullptr)
        return;
    // Transfer stores whatever point list it reads, so a loaded path may be too short even though
    // SetPoints refuses one.
    if (m_Points.size() < 2)
    {
        SetErrorState(kNoShapeBuilt);
        return;
    }
    const BodyAndMatrix placement = FindBodyAndShapeMatrix(excluded);
    std::vector<b2Vec2> kept;
    kept.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        const Vector2f mapped = ToBodySpace(placement.matrix, point + GetOffset());
        // One unusable point refuses the whole path. No fixture has been made yet at this stage,
        // so nothing needs undoing.
        if (!IsUsablePoint(mapped))
        {
            RefuseShapeOutOfRange();
            return;
        }
        const b2Vec2 candidate(mapped.x, mapped.y);
        // Measured from the last kept point, not the last input point. For x = 0, 0.005 and 0.01
        // the second is dropped (0.000025) and the third kept (0.0001). A final point too close to
        // its predecessor is dropped too, which ends the path slightly early.
        if (kept.empty() || b2DistanceSquared(candidate, kept.back()) > kMinimumSegmentSquared)
            kept.push_back(candidate);
    }
    if (kept.size() < 2 || placement.body == nullptr || !IsLive())
    {
        SetErrorState(kNoShapeBuilt);
        return;
    }
    b2Body* body = BodyForShapes(*world, placement);
    if (body == nullptr)
        return;
    std::vector<b2Fixture*> fixtures;
    Physics2D::CreateTwoSidedEdges(*world, *body, kept.data(), static_cast<int>(kept.size()), FixtureDefinition(),
                                   CurrentTuning(), fixtures);
    AdoptFixtures(placement, body, fixtures);
}

template<class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points", kPointListHint);
}

IMPLEMENT_REGISTER_CLASS(EdgeCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)

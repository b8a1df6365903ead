/*
 * Turns a stored radius and the inherited offset into one Box2D circle. The centre goes through
 * the collider-to-body matrix, but the radius is scaled separately, since a matrix with unequal
 * scales would make an ellipse. Loading, fitting, the setter and Create share ClampedRadius, so
 * each path ends in the same range.
 */
#include "Runtime/Physics2D/CircleCollider2D.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/ColliderFitting.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr float kMinimumRadius = 0.0001f;
constexpr float kMaximumRadius = 1000000.0f;

// NaN becomes the lower limit.
float ClampedRadius(float radius)
{
    // The negated test also catches NaN, for which every comparison is false.
    if (!(radius > kMinimumRadius))
        return kMinimumRadius;
    return std::min(radius, kMaximumRadius);
}
} // namespace

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Radius(0.5f) {}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (!Physics2D::LocalRendererBounds(*this, bounds))
        return;
    m_Radius = ClampedRadius(std::max(bounds.GetExtent().x, bounds.GetExtent().y));
    SetOffset(Vector2f(bounds.GetCenter().x, bounds.GetCenter().y));
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampedRadius(CheckLoadedFinite(*this, "radius", m_Radius, 0.5f));
}

void CircleCollider2D::SetRadius(float radius)
{
    if (std::fabs(radius - m_Radius) <= 1e-6f)
        return;
    m_Radius = ClampedRadius(radius);
    // Create refuses a circle for its centre alone, so a new radius cannot bring back a missing
    // shape; the next build reads the stored value.
    if (GetShapeCount() > 0)
        RecreateFixtures(true);
}

void CircleCollider2D::Create(Rigidbody2D* excluded)
{
    if (!IsActive())
        return;
    const BodyAndMatrix placement = FindBodyAndShapeMatrix(excluded);
    const Vector3f scale = QueryComponent<Transform>()->GetWorldScaleLossy();
    const Vector2f center = ToBodySpace(placement.matrix, GetOffset());
    if (!IsUsablePoint(center))
    {
        RefuseShapeOutOfRange();
        return;
    }
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    // Radius 0.5 under scale (-2, 3) becomes 1.5; fabs keeps a mirrored axis from giving a
    // negative radius. The product is clamped again because scale can push it out of range: scale
    // (0, 0) gives 0.0001.
    circle.m_radius = ClampedRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    CreateFixture(placement, circle);
}

template<class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferOlderCenter(transfer);
}

IMPLEMENT_REGISTER_CLASS(CircleCollider2D)
IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)

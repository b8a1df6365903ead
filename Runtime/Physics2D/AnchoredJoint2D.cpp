/*
 * Keeps a 2D joint's two anchors unscaled and hands them to Box2D scaled. Setting a finite anchor
 * stores it and rebuilds a joint that already exists; without one, the value waits until a joint
 * is made. The scaled values are computed from the current Transforms on each request and are not
 * cached.
 */
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
bool IsFiniteAnchor(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Each product formed in double precision and rounded to single.
b2Vec2 Scaled(const Vector2f& anchor, const Vector3f& scale)
{
    // Only x and y of the scale count, and a negative scale mirrors the anchor: (0.5, 1) at scale
    // (-2, 3) gives (-1, 3).
    return b2Vec2(float(double(anchor.x) * scale.x), float(double(anchor.y) * scale.y));
}

Vector3f LossyScaleOf(const Kavri::GameObject& gameObject)
{
    // An object without a Transform counts as unscaled.
    const Transform* transform = gameObject.QueryComponent<Transform>();
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
}
} // namespace

AnchoredJoint2D::AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Anchor(0, 0), m_ConnectedAnchor(0, 0)
{
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = m_ConnectedAnchor = Vector2f(0, 0);
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets the whole anchor, so (NaN, 2) becomes (0, 0); the other anchor is
    // judged separately.
    if (!IsFiniteAnchor(m_Anchor))
        m_Anchor = Vector2f(0, 0);
    if (!IsFiniteAnchor(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0, 0);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    // Tested before anything is stored, so a refused anchor leaves both the old value and the live
    // joint alone.
    if (!IsFiniteAnchor(anchor))
    {
        ErrorStringObject("2D joint: an anchor must be finite; the anchor was not changed.", GetInstanceID());
        return;
    }
    m_Anchor = anchor;
    // The live joint was built from the old scaled anchor, so the new one reaches it by building
    // the joint again.
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    if (!IsFiniteAnchor(anchor))
    {
        ErrorStringObject("2D joint: a connected anchor must be finite; the anchor was not changed.", GetInstanceID());
        return;
    }
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        RecreateJoint(false);
}

b2Vec2 AnchoredJoint2D::ScaledAnchor() const { return Scaled(m_Anchor, LossyScaleOf(GetGameObject())); }

b2Vec2 AnchoredJoint2D::ScaledConnectedAnchor() const
{
    const Rigidbody2D* connected = ResolveConnectedRigidbody();
    // The ground sits at the origin, unrotated, with scale 1.
    if (connected == nullptr || connected->GetGameObjectPtr() == nullptr)
        return b2Vec2(m_ConnectedAnchor.x, m_ConnectedAnchor.y);
    return Scaled(m_ConnectedAnchor, LossyScaleOf(connected->GetGameObject()));
}

template<class TransferFunction> void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

IMPLEMENT_REGISTER_CLASS(AnchoredJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(AnchoredJoint2D)

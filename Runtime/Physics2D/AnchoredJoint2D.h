#pragma once
// AnchoredJoint2D (class 229, abstract): a Joint2D with the joint point in each body's local
// space (anchor on body A, connected anchor on body B; with no connected body the connected
// anchor is a world point). When the joint is made each anchor is scaled by the lossy world scale
// of its side's Transform (the world side's scale is 1); later scale changes reach the anchors at
// the next re-creation. Invariant after loading: both anchors are finite; setters refuse
// anchors that are not finite, with a message.
#include "Runtime/Physics2D/Joint2D.h"

struct b2Vec2;

class AnchoredJoint2D : public Joint2D
{
    REGISTER_ABSTRACT_CLASS(AnchoredJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE(AnchoredJoint2D)

public:
    AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;

    const Vector2f& GetAnchor() const { return m_Anchor; }
    virtual void SetAnchor(const Vector2f& anchor);
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    virtual void SetConnectedAnchor(const Vector2f& anchor);

protected:
    // The anchors as the Box2D definition takes them (scaled).
    b2Vec2 ScaledAnchor() const;
    b2Vec2 ScaledConnectedAnchor() const;

private:
    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

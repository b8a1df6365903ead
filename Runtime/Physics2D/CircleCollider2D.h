#pragma once
// CircleCollider2D (class 58): one circle around the offset, mapped into its body's space. The
// radius is scaled by the larger of the Transform's x and y world scale, so a non-uniform scale
// keeps the shape a circle sized by its larger axis.
// Invariant: the stored radius and the built one lie within [0.0001, 1000000] (NaN becomes the
// lower limit).
#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    REGISTER_SEALED_CLASS(CircleCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE(CircleCollider2D)

public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Fits the circle to the renderer's local bounds, when there are any.
    void SmartReset() override;
    void CheckConsistency() override;
    void Create(Rigidbody2D* excluded) override;

    float GetRadius() const { return m_Radius; }
    // Rebuilds unless the radius is within 1e-6 of the old one.
    void SetRadius(float radius);

private:
    float m_Radius;
};

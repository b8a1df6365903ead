#pragma once
// BoxCollider2D (class 61): one convex quadrilateral, the box of "m_Size" around the offset,
// mapped into its body's space (so the Transform's scale and shear reach the corners).
// Invariant: each size component is at least 0.0001 and finite (a non-finite stored size becomes
// (1, 1)). A box whose corners Box2D could not take as a polygon gets no fixture and error
// state 1.
#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    REGISTER_SEALED_CLASS(BoxCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE(BoxCollider2D)

public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Fits the box to the renderer's local bounds, when there are any.
    void SmartReset() override;
    void CheckConsistency() override;
    void Create(Rigidbody2D* excluded) override;

    const Vector2f& GetSize() const { return m_Size; }
    // Rebuilds unless the size is within 1e-5 of the old one; a non-finite size is refused with
    // a message.
    void SetSize(const Vector2f& size);

private:
    Vector2f m_Size;
};

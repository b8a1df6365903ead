#pragma once
// PolygonCollider2D (class 60): the collider of arbitrary outlines. So far it keeps the stored
// values every 2D collider has and builds no shape (error state 1): its paths and their
// tessellation into convex pieces are still to come. It lives here so the whole collider family
// shares one base.
#include "Runtime/Physics2D/Collider2D.h"

class PolygonCollider2D : public Collider2D
{
    REGISTER_SEALED_CLASS(PolygonCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE(PolygonCollider2D)

public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);

    void Create(Rigidbody2D* excluded) override;
};

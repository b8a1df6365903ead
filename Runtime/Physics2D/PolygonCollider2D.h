#pragma once
// PolygonCollider2D (class 60): the collider of arbitrary outlines. Its shape is a Polygon2D: one
// or more closed paths in collider-local units, which may be concave, nest (holes) or overlap.
// On every build the paths are mapped into the body's space and split into convex pieces of at
// most 8 vertices under the odd winding rule (ConvexDecomposition.h), one fixture per piece.
//
// Invariants:
// - No path at all, or a first path of fewer than 3 points, builds nothing (error state 1).
//   Later paths of fewer than 3 points, and paths with a point that is not finite or lies beyond
//   1000000 units once mapped, add nothing; pieces too small or degenerate for Box2D are dropped
//   (error state 2); nothing left is error state 1. None of these is logged.
// - Every change of the paths rebuilds all fixtures.
#include "Runtime/Meshes/Sprites/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

class PolygonCollider2D : public Collider2D
{
    REGISTER_SEALED_CLASS(PolygonCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE(PolygonCollider2D)

public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);

    // One path: the regular pentagon of radius 1 (not rebuilt).
    void Reset() override;
    // The sprite renderer's sprite outline, else a pentagon over the renderer's bounds.
    void SmartReset() override;
    void Create(Rigidbody2D* excluded) override;

    const Polygon2D& GetPolygon() const { return m_Polygon; }
    // The polygon becomes one path holding the points; rebuilds.
    void SetPoints(const Vector2f* points, size_t count);
    // Replaces path `index` (index 0 of a polygon without paths creates it; other indices outside
    // the paths log a message and change nothing); rebuilds either way. The caller refuses
    // negative indices.
    void SetPath(int index, const Polygon2D::Path& points);
    // Drops paths at the end or appends empty ones, then rebuilds; a negative count, or one above
    // 100000, is refused with a message.
    void SetPathCount(int count);
    // A regular polygon of `sides` corners, the first straight above the centre, running
    // clockwise, scaled per axis and moved by `offset`, replaces the paths. Fewer than 3 sides,
    // more than 1000, or a scale component not above 0 is refused with a message.
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool rebuild);

private:
    Polygon2D m_Polygon;
};

#pragma once
// EdgeCollider2D (class 68): an open path of line segments, mapped into its body's space. Points
// closer than about 0.0071 to the previous kept point are dropped; the rest become two-sided
// edges (TwoSidedEdges.h), one fixture per segment, so bodies are stopped from both sides. The
// path still counts as one shape (GetShapeCount), as a single chain would.
// Invariant: the stored path has at least two points; setting fewer is refused with a message.
#include <vector>
#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    REGISTER_SEALED_CLASS(EdgeCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE(EdgeCollider2D)

public:
    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Fits a flat edge across the renderer's local bounds, when there are any.
    void SmartReset() override;
    void Create(Rigidbody2D* excluded) override;
    // One while the path has fixtures, else 0.
    int GetShapeCount() const override { return GetFixtures().empty() ? 0 : 1; }

    const std::vector<Vector2f>& GetPoints() const { return m_Points; }
    int GetPointCount() const { return static_cast<int>(m_Points.size()); }
    int GetEdgeCount() const { return GetPointCount() - 1; }
    // Fewer than two points, or a non-finite point, are refused with a message.
    void SetPoints(const Vector2f* points, int count);

private:
    std::vector<Vector2f> m_Points;
};

#pragma once
// DistanceJoint2D (class 232): keeps the two anchors at a fixed distance, or, with "max distance
// only", at most that distance (a rope: they may come closer). Box2D's distance joint does both:
// equal shortest and longest lengths hold the distance rigidly; a shortest length of 0 makes the
// rope. Invariant: the distance lies in [0.005, 1000000].
#include "Runtime/Physics2D/AnchoredJoint2D.h"

class DistanceJoint2D : public AnchoredJoint2D
{
    REGISTER_SEALED_CLASS(DistanceJoint2D, AnchoredJoint2D)
    DECLARE_OBJECT_SERIALIZE(DistanceJoint2D)

public:
    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;

    float GetDistance() const { return m_Distance; }
    // Clamped; a live joint takes it in place.
    void SetDistance(float distance);
    bool GetMaxDistanceOnly() const { return m_MaxDistanceOnly; }
    // A change makes a live joint again.
    void SetMaxDistanceOnly(bool maxOnly);

private:
    float m_Distance;
    bool m_MaxDistanceOnly;
};

class b2DistanceJoint;
namespace Physics2D
{
// Puts the shortest, longest and rest lengths into a live distance joint whatever its current
// ones (Box2D clamps each against the others).
void SetDistanceJointLengths(b2DistanceJoint& joint, float shortest, float longest, float length);
} // namespace Physics2D

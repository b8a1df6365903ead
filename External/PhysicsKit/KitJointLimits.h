#pragma once
// The values of joints' limits and drives: what every limit shares (a stiffness above 0 makes it
// soft), angular limit pairs, swing cones, linear limits, D6 drives and drive velocities. Plain
// values; the joints (KitJoint.h) hold them and the D6 joint's own rows (KitD6Rows.h) act on them.
#include <cstdint>
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
// What all limits share; a stiffness above 0 makes the limit soft.
struct JointLimitParameters
{
    float restitution = 0;
    float bounceThreshold = 0;
    float stiffness = 0;
    float damping = 0;
    float contactDistance = 0;
};

struct JointAngularLimitPair : JointLimitParameters
{
    float upper = 0; // radians
    float lower = 0;
};

// A swing cone of two half angles (about the frame's Y and Z axes, radians).
struct JointLimitCone : JointLimitParameters
{
    float yAngle = 0;
    float zAngle = 0;
};

// The limited linear axes together keep the anchor within a distance of value (one limited axis:
// within [-value, value]).
struct JointLinearLimit : JointLimitParameters
{
    float value = 0;
};

struct D6JointDrive
{
    float stiffness = 0;
    float damping = 0;
    float forceLimit = 3.4028235e38f;
    uint32_t flags = 0;
};

struct JointVelocity
{
    Vec3 linear;
    Vec3 angular;
};

inline JointLimitCone QuarterTurnCone()
{
    JointLimitCone cone;
    cone.yAngle = cone.zAngle = 1.5707964f;
    return cone;
}
} // namespace PhysicsKit

#pragma once
// Root motion applied to an Animator's root: the avatar memory kept between frames (the root
// transform accumulated by root motion, the feet goals and pivot of a humanoid), the frame's
// displacement rebuilt from a motion output's velocities, and that displacement composed onto
// the accumulated root.
//
// Rotations come from rotation vectors (axis times angle) with the polynomial sine and cosine of
// the animation math, so a displacement turned into velocities (ClipMotion.h) and back turns by
// the same angle up to those polynomials.
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/SerializationTransfer/Blob/OffsetPtr.h"

class InstanceMemoryAllocator;
struct ControllerMemory;
struct MotionOutput;

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX; // the root transform accumulated by root motion
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f; // the right foot's share of the pivot
    bool m_FirstEval = true;    // no feet pivot correction in this evaluation
    bool m_SkeletonPoseOutputReady = false;
};

// Transforms at the identity, pivot weight one half; null when the allocator fails.
AvatarMemory* CreateAvatarMemory(InstanceMemoryAllocator& allocator);

// The unit rotation of a rotation vector (axis times angle); the identity for the zero vector.
float4 RotationFromVector(const float4& v);
// The displacement of a motion output's frame: translation velocity × delta time, rotation of
// the angular velocity × delta time, scale 1.
xform MotionDisplacement(const MotionOutput& motion);
// The root moved by the output's displacement (its translation times translationScale: a
// humanoid's scale, 1 otherwise), the displacement applied in the root's own space.
void ApplyRootMotionToAvatarX(const MotionOutput& motion, float translationScale, AvatarMemory& memory);

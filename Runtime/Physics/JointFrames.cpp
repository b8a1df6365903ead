// The kit frames of a joint: the world anchor and axes, the connected anchor, and the two local
// frames written to the kit joint (each follows its own body, also when the bodies are swapped).
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// The rotation whose columns are x, y and x cross y, of unit length.
Quaternionf FrameRotation(const Vector3f& x, const Vector3f& y)
{
    // x and y must be of unit length and at right angles, or the matrix is no rotation. With x =
    // (0, 1, 0) and y = (-1, 0, 0), z becomes (0, 0, 1) and the result is a quarter turn about z.
    Vector3f z = Cross(x, y);
    Matrix3x3f m;
    m.Get(0, 0) = x.x;
    m.Get(1, 0) = x.y;
    m.Get(2, 0) = x.z;
    m.Get(0, 1) = y.x;
    m.Get(1, 1) = y.y;
    m.Get(2, 1) = y.z;
    m.Get(0, 2) = z.x;
    m.Get(1, 2) = z.y;
    m.Get(2, 2) = z.z;
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return NormalizeSafe(q);
}

bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Transform* TransformOf(Kavri::Component* component)
{
    return component != nullptr && component->GetGameObjectPtr() != nullptr
               ? component->GetGameObject().QueryComponent<Transform>()
               : nullptr;
}
} // namespace

void Joint::GetWorldAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    axis = m_Axis;
    // The test is negated so that a NaN axis also falls back to x. The bound is on the squared
    // length: (0.003, 0, 0) gives 9e-6 and is replaced, (0.004, 0, 0) gives 1.6e-5 and is kept.
    if (!(SqrMagnitude(axis) >= 9.9999997e-6f))
        axis = Vector3f(1, 0, 0);
    normal = Cross(axis, m_Anchor);
    OrthoNormalize(&axis, &normal);
    const Transform* own = GetGameObject().QueryComponent<Transform>();
    anchor = own->TransformPoint(m_Anchor);
    axis = own->TransformDirection(axis);
    normal = own->TransformDirection(normal);
}

// With autoConfigure set this also rewrites m_ConnectedAnchor, so that both anchors meet at one
// world point. The stored value is local to the connected body, or a world position when there is
// none.
Vector3f Joint::GetWorldConnectedAnchor(bool autoConfigure)
{
    Transform* connected = TransformOf(GetConnectedBody());
    if (autoConfigure)
    {
        Vector3f world = GetGameObject().QueryComponent<Transform>()->TransformPoint(m_Anchor);
        m_ConnectedAnchor = connected != nullptr ? connected->InverseTransformPoint(world) : world;
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

bool Joint::WriteKitFrames(int flags)
{
    if (m_KitJoint == nullptr || GetGameObjectPtr() == nullptr)
        return false;
    Vector3f anchor, axis, normal;
    GetWorldAnchorAndAxes(anchor, axis, normal);
    Vector3f connectedAnchor = GetWorldConnectedAnchor(m_AutoConfigureConnectedAnchor);
    // Frames of non-finite values are refused by the kit: the joint keeps its old frames.
    if (!IsFiniteVector(anchor) || !IsFiniteVector(axis) || !IsFiniteVector(normal) || !IsFiniteVector(connectedAnchor))
    {
        ErrorStringObject("The joint's anchor or axis is not finite; its frames are left as they were.",
                          GetInstanceID());
        return false;
    }
    const Transform* t0 = GetGameObject().QueryComponent<Transform>();
    const Transform* t1 = TransformOf(GetConnectedBody());
    // With the bodies swapped, kit index 1 is the joint's own body and index 0 the connected one;
    // 1 - ownIndex names the other body in both cases.
    uint32_t ownIndex = m_SwappedBodies ? 1 : 0;

    // Starting from the pose the kit holds keeps the half that flags leaves out.
    PhysicsKit::Transform pose0 = m_KitJoint->getLocalPose(ownIndex);
    // Position and rotation are undone here but not scale, so the offset stays in world units: a
    // body at (5, 0, 0) with scale 2 and anchor (1, 0, 0) has its world anchor at (7, 0, 0) and
    // gets the frame position (2, 0, 0).
    if ((flags & kJointFramePositions) != 0)
        pose0.p = ToKit(t0->InverseTransformDirection(anchor - t0->GetPosition()));
    if ((flags & kJointFrameRotations) != 0)
        pose0.q = ToKit(FrameRotation(t0->InverseTransformDirection(axis), t0->InverseTransformDirection(normal)));
    m_KitJoint->setLocalPose(ownIndex, pose0);

    PhysicsKit::Transform pose1 = m_KitJoint->getLocalPose(1 - ownIndex);
    if (t1 != nullptr)
    {
        if ((flags & kJointFramePositions) != 0)
            pose1.p = ToKit(t1->InverseTransformDirection(connectedAnchor - t1->GetPosition()));
        if ((flags & kJointFrameRotations) != 0)
            pose1.q = ToKit(FrameRotation(t1->InverseTransformDirection(axis), t1->InverseTransformDirection(normal)));
    }
    else
    {
        // Without a connected body the frame is relative to the world, so the world values go in
        // unchanged.
        if ((flags & kJointFramePositions) != 0)
            pose1.p = ToKit(connectedAnchor);
        if ((flags & kJointFrameRotations) != 0)
            pose1.q = ToKit(FrameRotation(axis, normal));
    }
    m_KitJoint->setLocalPose(1 - ownIndex, pose1);
    return true;
}

/*
 * Copies components one for one between engine and kit types, with no change of axis, sign or
 * scale, so a value converted to the kit and back is unchanged.
 */
#pragma once
// Conversions between the engine's vectors and rotations and the physics kit's.
#include "External/PhysicsKit/KitTypes.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

inline PhysicsKit::Vec3 ToKit(const Vector3f& v) { return PhysicsKit::Vec3(v.x, v.y, v.z); }
inline PhysicsKit::Quat ToKit(const Quaternionf& q) { return PhysicsKit::Quat(q.x, q.y, q.z, q.w); }
// Takes position first, then rotation, and builds on the two overloads above.
inline PhysicsKit::Transform ToKit(const Vector3f& p, const Quaternionf& q)
{
    return PhysicsKit::Transform(ToKit(p), ToKit(q));
}
inline Vector3f FromKit(const PhysicsKit::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline Quaternionf FromKit(const PhysicsKit::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

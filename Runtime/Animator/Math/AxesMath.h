#pragma once
// A bone's rotation in its muscle space and back, through its Axes (Constants/AvatarConstant.h):
// the pre- and post-rotation frame, the decomposition the axes type names (swing × roll,
// roll × swing, Euler angles, or plain half-angle tangents), the signs, and the limits that map
// angles onto muscle values in [-1, 1]. Pure functions, with the formulas of QuaternionMath.h.
#include "Runtime/Animation/AnimationVectorTypes.h"

namespace Rig
{
struct Axes;
struct Limit;
} // namespace Rig

// Per component, an angle into a muscle value: a negative angle over -min, a non-negative one
// over max; a limit of the opposite sign leaves the angle as it is, a limit of 0 gives 0.
float4 LimitProject(const Rig::Limit& limit, const float4& v);
// The inverse: a muscle value into an angle.
float4 LimitUnproject(const Rig::Limit& limit, const float4& v);

// NormalizeFast(conj(preQ) ⊗ q ⊗ postQ) and its inverse NormalizeFast(preQ ⊗ q ⊗ conj(postQ)).
float4 QuaternionToAxesSpace(const float4& q, const Rig::Axes& axes);
float4 QuaternionFromAxesSpace(const float4& q, const Rig::Axes& axes);
// NormalizeFast(v.x, v.y, v.z, 1): the rotation of half-angle tangents.
// (x, y, z) / w of a rotation (w 0 read as 1e-6), w 0: QuaternionFromHalfTan's inverse.
float4 QuaternionToHalfTan(const float4& q);
float4 QuaternionFromHalfTan(const float4& v);

// A local rotation as the muscle values of its axes (x roll, y and z swing).
float4 QuaternionToAxes(const float4& q, const Rig::Axes& axes);
// Muscle values as a unit local rotation.
float4 AxesToQuaternion(const float4& v, const Rig::Axes& axes);

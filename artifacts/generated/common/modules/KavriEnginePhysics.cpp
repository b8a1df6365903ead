// KavriEngine.Physics (the global settings of 3D physics; the queries come with their work) and
// KavriEngine.Rigidbody (its settings, mass properties, velocities, pose and forces) and
// KavriEngine.ConstantForce (its four stored vectors). Settings that have no effect answer 0 and
// drop what they are given.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// The settings live in the physics manager; without one (no global settings loaded) the getters
// answer the defaults and the setters do nothing.
PhysicsManager* PhysicsSettings() { return GetPhysicsManagerPtr(); }

// The fallback is written out here and not read from the manager's class, so a default changed
// there has to be changed here as well for both to agree. The other settings getters with a
// fallback follow the same pattern.
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f& value)
{
    value = PhysicsSettings() != nullptr ? PhysicsSettings()->GetGravity() : Vector3f(0, -9.81f, 0);
}
// Without a manager the value is dropped, not kept for later: setting (0, -20, 0) and reading back
// then still gives (0, -9.81, 0).
void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f& value)
{
    if (PhysicsSettings() != nullptr)
        PhysicsSettings()->SetGravity(value);
}
// A write leaves no trace, so setting 5 and reading back gives 0. Neither call looks for the
// manager, which makes the answer the same with and without loaded settings.
float Physics_Get_Custom_PropIgnoredSetting() { return 0.0f; }
void Physics_Set_Custom_PropIgnoredSetting(float) {}
// Answers 0.01 while there is no manager, and whatever the manager holds once there is one.
float Physics_Get_Custom_PropDefaultContactOffset()
{
    return PhysicsSettings() != nullptr ? PhysicsSettings()->GetDefaultContactOffset() : 0.01f;
}
// The value is handed on unchecked, so any limit on it has to be applied by the manager.
void Physics_Set_Custom_PropDefaultContactOffset(float value)
{
    if (PhysicsSettings() != nullptr)
        PhysicsSettings()->SetDefaultContactOffset(value);
}
float Physics_Get_Custom_PropBounceThreshold()
{
    return PhysicsSettings() != nullptr ? PhysicsSettings()->GetBounceThreshold() : 2.0f;
}
void Physics_Set_Custom_PropBounceThreshold(float value)
{
    if (PhysicsSettings() != nullptr)
        PhysicsSettings()->SetBounceThreshold(value);
}
// This is the global count, read from the manager or 6 without one. The Rigidbody property of the
// same name asks the body instead.
int Physics_Get_Custom_PropSolverIterationCount()
{
    return PhysicsSettings() != nullptr ? PhysicsSettings()->GetSolverIterationCount() : 6;
}
void Physics_Set_Custom_PropSolverIterationCount(int value)
{
    if (PhysicsSettings() != nullptr)
        PhysicsSettings()->SetSolverIterationCount(value);
}
// The global threshold, with 0.005 as the answer without a manager. A body's own threshold is read
// through the Rigidbody binding further down and does not pass through here.
float Physics_Get_Custom_PropSleepThreshold()
{
    return PhysicsSettings() != nullptr ? PhysicsSettings()->GetSleepThreshold() : 0.005f;
}
void Physics_Set_Custom_PropSleepThreshold(float value)
{
    if (PhysicsSettings() != nullptr)
        PhysicsSettings()->SetSleepThreshold(value);
}

// Every Rigidbody call below starts here. It gives a reference, so the callers use the body
// without a null test of their own, and it is worked out anew on each call, with no native pointer
// kept between calls.
Rigidbody& BodySelf(MonoObject* self) { return ScriptingSelf<Rigidbody>(self); }

void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f& value) { value = BodySelf(self).GetVelocity(); }
// The vector arrives by reference and goes on unchanged. Checks on its components, such as for
// non-finite values, are left to the Rigidbody.
void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f& value)
{
    BodySelf(self).SetVelocity(value);
}
void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(MonoObject* self, Vector3f& value)
{
    value = BodySelf(self).GetAngularVelocity();
}
void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(MonoObject* self, const Vector3f& value)
{
    BodySelf(self).SetAngularVelocity(value);
}
float Rigidbody_Get_Custom_PropDrag(MonoObject* self) { return BodySelf(self).GetDrag(); }
void Rigidbody_Set_Custom_PropDrag(MonoObject* self, float value) { BodySelf(self).SetDrag(value); }
float Rigidbody_Get_Custom_PropAngularDrag(MonoObject* self) { return BodySelf(self).GetAngularDrag(); }
void Rigidbody_Set_Custom_PropAngularDrag(MonoObject* self, float value) { BodySelf(self).SetAngularDrag(value); }
float Rigidbody_Get_Custom_PropMass(MonoObject* self) { return BodySelf(self).GetMass(); }
void Rigidbody_Set_Custom_PropMass(MonoObject* self, float value) { BodySelf(self).SetMass(value); }
// A method, not a property: no getter for the density is bound here, while the mass can be read
// through its own property.
void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(MonoObject* self, float density) { BodySelf(self).SetDensity(density); }
bool Rigidbody_Get_Custom_PropUseGravity(MonoObject* self) { return BodySelf(self).GetUseGravity(); }
void Rigidbody_Set_Custom_PropUseGravity(MonoObject* self, bool value) { BodySelf(self).SetUseGravity(value); }
float Rigidbody_Get_Custom_PropMaxDepenetrationVelocity(MonoObject* self)
{
    return BodySelf(self).GetMaxDepenetrationVelocity();
}
void Rigidbody_Set_Custom_PropMaxDepenetrationVelocity(MonoObject* self, float value)
{
    BodySelf(self).SetMaxDepenetrationVelocity(value);
}
bool Rigidbody_Get_Custom_PropIsKinematic(MonoObject* self) { return BodySelf(self).GetIsKinematic(); }
void Rigidbody_Set_Custom_PropIsKinematic(MonoObject* self, bool value) { BodySelf(self).SetIsKinematic(value); }
// Freezing the rotation and the constraints below are two separate entries into the Rigidbody.
// Nothing here keeps them in step, so any link between the two has to be made by the body.
bool Rigidbody_Get_Custom_PropFreezeRotation(MonoObject* self) { return BodySelf(self).GetFreezeRotation(); }
void Rigidbody_Set_Custom_PropFreezeRotation(MonoObject* self, bool value) { BodySelf(self).SetFreezeRotation(value); }
// The constraints cross as one plain int, neither masked nor checked here.
int Rigidbody_Get_Custom_PropConstraints(MonoObject* self) { return BodySelf(self).GetConstraints(); }
void Rigidbody_Set_Custom_PropConstraints(MonoObject* self, int value) { BodySelf(self).SetConstraints(value); }
int Rigidbody_Get_Custom_PropCollisionDetectionMode(MonoObject* self)
{
    return BodySelf(self).GetCollisionDetectionMode();
}
void Rigidbody_Set_Custom_PropCollisionDetectionMode(MonoObject* self, int value)
{
    BodySelf(self).SetCollisionDetectionMode(value);
}
// The mode goes through as a plain int in all the force and torque calls, so telling the modes
// apart, and dealing with an unknown number, falls to the Rigidbody.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector3f& force, int mode)
{
    BodySelf(self).AddForce(force, mode);
}
// The vector is not turned into world space here. Only the choice of Rigidbody method tells a
// relative force from the one above, so swapping the two calls would compile and push the body the
// wrong way.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f& force, int mode)
{
    BodySelf(self).AddRelativeForce(force, mode);
}
void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(MonoObject* self, const Vector3f& torque, int mode)
{
    BodySelf(self).AddTorque(torque, mode);
}
void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, const Vector3f& torque, int mode)
{
    BodySelf(self).AddRelativeTorque(torque, mode);
}
// Force and position have the same type, so the compiler would not notice if they were exchanged.
// Keep the order the same here and in the call.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f& force,
                                                       const Vector3f& position, int mode)
{
    BodySelf(self).AddForceAtPosition(force, position, mode);
}
// Three of the arguments are floats next to each other or around the position, so their order
// matters: force, position, radius, upwards modifier, mode.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(MonoObject* self, float explosionForce,
                                                      const Vector3f& explosionPosition, float explosionRadius,
                                                      float upwardsModifier, int mode)
{
    BodySelf(self).AddExplosionForce(explosionForce, explosionPosition, explosionRadius, upwardsModifier, mode);
}
// The point is returned by value, unlike the vector properties, which write through a reference.
// The managed declaration has to use the same form.
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f& position)
{
    // Needed only because the body's method also reports a squared distance through a reference.
    // Scripts get the point alone, and the distance is dropped.
    float sqrDistance = 0;
    return BodySelf(self).ClosestPointOnBounds(position, sqrDistance);
}
// Takes a point relative to the body, where the next call takes one in world space. No conversion
// is made here, so each must keep its own Rigidbody method.
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(MonoObject* self, const Vector3f& relativePoint)
{
    return BodySelf(self).GetRelativePointVelocity(relativePoint);
}
Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(MonoObject* self, const Vector3f& worldPoint)
{
    return BodySelf(self).GetPointVelocity(worldPoint);
}
void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, Vector3f& value)
{
    value = BodySelf(self).GetCenterOfMass();
}
void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(MonoObject* self, const Vector3f& value)
{
    BodySelf(self).SetCenterOfMass(value);
}
// Only a getter is bound for the world position of the center of mass. Scripts that want to move
// it set centerOfMass above.
void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector3f& value)
{
    value = BodySelf(self).GetWorldCenterOfMass();
}
// The rotation and the inertia tensor below are set by separate calls, so a script that changes
// both reaches the body twice, and between the calls it has one new value and one old.
void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(MonoObject* self, Quaternionf& value)
{
    value = BodySelf(self).GetInertiaTensorRotation();
}
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(MonoObject* self, const Quaternionf& value)
{
    BodySelf(self).SetInertiaTensorRotation(value);
}
void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(MonoObject* self, Vector3f& value)
{
    value = BodySelf(self).GetInertiaTensor();
}
void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(MonoObject* self, const Vector3f& value)
{
    BodySelf(self).SetInertiaTensor(value);
}
bool Rigidbody_Get_Custom_PropDetectCollisions(MonoObject* self) { return BodySelf(self).GetDetectCollisions(); }
void Rigidbody_Set_Custom_PropDetectCollisions(MonoObject* self, bool value)
{
    BodySelf(self).SetDetectCollisions(value);
}
bool Rigidbody_Get_Custom_PropUseConeFriction(MonoObject* self)
{
    // The reference is not used. The call keeps the conversion of self the same as in the other
    // properties, so a bad wrapper is met in the same way even though the answer is fixed.
    BodySelf(self);
    return false;
}
// Drops the value but still converts self, like the getter.
void Rigidbody_Set_Custom_PropUseConeFriction(MonoObject* self, bool) { BodySelf(self); }
void Rigidbody_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f& value) { value = BodySelf(self).GetPosition(); }
// Setting the position and MovePosition below end in different Rigidbody methods. They must not be
// merged, since scripts choose between them.
void Rigidbody_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f& value)
{
    BodySelf(self).SetPosition(value);
}
void Rigidbody_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf& value)
{
    value = BodySelf(self).GetRotation();
}
void Rigidbody_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf& value)
{
    BodySelf(self).SetRotation(value);
}
void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f& position)
{
    BodySelf(self).MovePosition(position);
}
void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(MonoObject* self, const Quaternionf& rotation)
{
    BodySelf(self).MoveRotation(rotation);
}
// The interpolation mode crosses as a plain int, with no range check here.
int Rigidbody_Get_Custom_PropInterpolation(MonoObject* self) { return BodySelf(self).GetInterpolation(); }
void Rigidbody_Set_Custom_PropInterpolation(MonoObject* self, int value) { BodySelf(self).SetInterpolation(value); }
void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(MonoObject* self) { BodySelf(self).Sleep(); }
bool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(MonoObject* self) { return BodySelf(self).IsSleeping(); }
void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(MonoObject* self) { BodySelf(self).WakeUp(); }
int Rigidbody_Get_Custom_PropSolverIterationCount(MonoObject* self) { return BodySelf(self).GetSolverIterationCount(); }
void Rigidbody_Set_Custom_PropSolverIterationCount(MonoObject* self, int value)
{
    BodySelf(self).SetSolverIterationCount(value);
}
// Stands in for per-body settings without effect: 0 comes back whatever was set before. Unlike the
// global pair above, it still converts self first.
float Rigidbody_Get_Custom_PropIgnoredSetting(MonoObject* self)
{
    BodySelf(self);
    return 0.0f;
}
void Rigidbody_Set_Custom_PropIgnoredSetting(MonoObject* self, float) { BodySelf(self); }
// Reads the body's own threshold, with no fallback number, since there is always a body to ask
// once BodySelf has returned.
float Rigidbody_Get_Custom_PropSleepThreshold(MonoObject* self) { return BodySelf(self).GetSleepThreshold(); }
void Rigidbody_Set_Custom_PropSleepThreshold(MonoObject* self, float value) { BodySelf(self).SetSleepThreshold(value); }
float Rigidbody_Get_Custom_PropMaxAngularVelocity(MonoObject* self) { return BodySelf(self).GetMaxAngularVelocity(); }
void Rigidbody_Set_Custom_PropMaxAngularVelocity(MonoObject* self, float value)
{
    BodySelf(self).SetMaxAngularVelocity(value);
}
// The constant force's vectors are stored as given; a non-finite one is refused by the Rigidbody
// when the force is applied.
ConstantForce& PushSelf(MonoObject* self) { return ScriptingSelf<ConstantForce>(self); }

// The four vectors are read and written one by one, so setting the force leaves the relative force
// and both torques to their own calls.
void ConstantForce_CUSTOM_INTERNAL_get_force(MonoObject* self, Vector3f& value) { value = PushSelf(self).GetForce(); }
void ConstantForce_CUSTOM_INTERNAL_set_force(MonoObject* self, const Vector3f& value)
{
    PushSelf(self).SetForce(value);
}
void ConstantForce_CUSTOM_INTERNAL_get_relativeForce(MonoObject* self, Vector3f& value)
{
    value = PushSelf(self).GetRelativeForce();
}
// Passed on without turning it into world space. The body's rotation plays no part at this point.
void ConstantForce_CUSTOM_INTERNAL_set_relativeForce(MonoObject* self, const Vector3f& value)
{
    PushSelf(self).SetRelativeForce(value);
}
void ConstantForce_CUSTOM_INTERNAL_get_torque(MonoObject* self, Vector3f& value) { value = PushSelf(self).GetTorque(); }
void ConstantForce_CUSTOM_INTERNAL_set_torque(MonoObject* self, const Vector3f& value)
{
    PushSelf(self).SetTorque(value);
}
void ConstantForce_CUSTOM_INTERNAL_get_relativeTorque(MonoObject* self, Vector3f& value)
{
    value = PushSelf(self).GetRelativeTorque();
}
// Has the same signature as the other three setters, so a mix-up of torque and relative torque
// would not be caught by the compiler.
void ConstantForce_CUSTOM_INTERNAL_set_relativeTorque(MonoObject* self, const Vector3f& value)
{
    PushSelf(self).SetRelativeTorque(value);
}
} // namespace

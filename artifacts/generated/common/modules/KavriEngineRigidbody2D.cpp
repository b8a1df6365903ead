// KavriEngine.Rigidbody2D: every call checks self (a null or destroyed body raises a
// NullReferenceException with an empty message) and goes through the component, which clamps,
// refuses values that are not finite with a message and does nothing without a Box2D body. Value
// types cross by address and are copied into locals first.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// The bindings below resolve self through this on each call and keep no reference afterwards, so a
// body destroyed between two calls is noticed by the second one.
Rigidbody2D& Body2DSelf(MonoObject* self) { return ScriptingSelf<Rigidbody2D>(self); }

// A force for the coming step, any other mode an impulse.
Rigidbody2D::ForceMode ForceMode2DOf(int mode) { return mode == 0 ? Rigidbody2D::kForce : Rigidbody2D::kImpulse; }

// If self is refused, the exception comes before the assignment and value keeps its old contents.
// The conversions further down differ: they zero their result first.
void Rigidbody2D_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector2f& value)
{
    value = Body2DSelf(self).GetPosition();
}
// The copy is made before self is resolved, so the component is handed a local whose contents no
// longer depend on the caller's memory.
void Rigidbody2D_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector2f& value)
{
    const Vector2f position = value;
    Body2DSelf(self).SetPosition(position);
}
// Kept apart from the position setter: the target goes to the component's own MovePosition and is
// not turned into SetPosition here. MoveRotation and the rotation setter are split in the same
// way.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector2f& position)
{
    const Vector2f target = position;
    Body2DSelf(self).MovePosition(target);
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation(MonoObject* self, float angle)
{
    Body2DSelf(self).MoveRotation(angle);
}
// Floats, ints and bools arrive by value, so these accessors need no local copy and can forward
// directly.
float Rigidbody2D_Get_Custom_PropRotation(MonoObject* self) { return Body2DSelf(self).GetRotation(); }
void Rigidbody2D_Set_Custom_PropRotation(MonoObject* self, float value) { Body2DSelf(self).SetRotation(value); }
void Rigidbody2D_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector2f& value)
{
    value = Body2DSelf(self).GetVelocity();
}
void Rigidbody2D_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector2f& value)
{
    const Vector2f velocity = value;
    Body2DSelf(self).SetVelocity(velocity);
}
float Rigidbody2D_Get_Custom_PropAngularVelocity(MonoObject* self) { return Body2DSelf(self).GetAngularVelocity(); }
void Rigidbody2D_Set_Custom_PropAngularVelocity(MonoObject* self, float value)
{
    Body2DSelf(self).SetAngularVelocity(value);
}
float Rigidbody2D_Get_Custom_PropMass(MonoObject* self) { return Body2DSelf(self).GetMass(); }
void Rigidbody2D_Set_Custom_PropMass(MonoObject* self, float value) { Body2DSelf(self).SetMass(value); }
// Reads and writes the centre through GetCenterOfMass and SetCenterOfMass, a separate pair from
// the world-space getter that follows.
void Rigidbody2D_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, Vector2f& value)
{
    value = Body2DSelf(self).GetCenterOfMass();
}
void Rigidbody2D_CUSTOM_INTERNAL_set_centerOfMass(MonoObject* self, const Vector2f& value)
{
    const Vector2f center = value;
    Body2DSelf(self).SetCenterOfMass(center);
}
// Has a getter and no setter beside it; a script moves the centre through centerOfMass.
void Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector2f& value)
{
    value = Body2DSelf(self).GetWorldCenterOfMass();
}
float Rigidbody2D_Get_Custom_PropInertia(MonoObject* self) { return Body2DSelf(self).GetInertia(); }
void Rigidbody2D_Set_Custom_PropInertia(MonoObject* self, float value) { Body2DSelf(self).SetInertia(value); }
float Rigidbody2D_Get_Custom_PropDrag(MonoObject* self) { return Body2DSelf(self).GetDrag(); }
void Rigidbody2D_Set_Custom_PropDrag(MonoObject* self, float value) { Body2DSelf(self).SetDrag(value); }
float Rigidbody2D_Get_Custom_PropAngularDrag(MonoObject* self) { return Body2DSelf(self).GetAngularDrag(); }
void Rigidbody2D_Set_Custom_PropAngularDrag(MonoObject* self, float value) { Body2DSelf(self).SetAngularDrag(value); }
float Rigidbody2D_Get_Custom_PropGravityScale(MonoObject* self) { return Body2DSelf(self).GetGravityScale(); }
void Rigidbody2D_Set_Custom_PropGravityScale(MonoObject* self, float value) { Body2DSelf(self).SetGravityScale(value); }
bool Rigidbody2D_Get_Custom_PropIsKinematic(MonoObject* self) { return Body2DSelf(self).GetIsKinematic(); }
void Rigidbody2D_Set_Custom_PropIsKinematic(MonoObject* self, bool value) { Body2DSelf(self).SetIsKinematic(value); }
bool Rigidbody2D_Get_Custom_PropFixedAngle(MonoObject* self) { return Body2DSelf(self).GetFixedAngle(); }
void Rigidbody2D_Set_Custom_PropFixedAngle(MonoObject* self, bool value) { Body2DSelf(self).SetFixedAngle(value); }
bool Rigidbody2D_CUSTOM_IsSleeping(MonoObject* self) { return Body2DSelf(self).IsSleeping(); }
// Derived by negating IsSleeping, with no query of its own, so the two answers are opposite for
// the same state. That includes a component without a Box2D body: whatever IsSleeping reports
// then, this returns the reverse.
bool Rigidbody2D_CUSTOM_IsAwake(MonoObject* self) { return !Body2DSelf(self).IsSleeping(); }
void Rigidbody2D_CUSTOM_Sleep(MonoObject* self) { Body2DSelf(self).Sleep(); }
void Rigidbody2D_CUSTOM_WakeUp(MonoObject* self) { Body2DSelf(self).WakeUp(); }
// The getter asks whether the body is active, while the setter calls SetSimulated. The two use
// differently named component calls, so check both when changing what either one means.
bool Rigidbody2D_Get_Custom_PropSimulated(MonoObject* self) { return Body2DSelf(self).IsBodyActive(); }
void Rigidbody2D_Set_Custom_PropSimulated(MonoObject* self, bool value) { Body2DSelf(self).SetSimulated(value); }
// Interpolation, sleep mode and collision detection cross as plain integers. No value is rejected
// or mapped at this level, in contrast to the force mode, which goes through ForceMode2DOf.
int Rigidbody2D_Get_Custom_PropInterpolation(MonoObject* self) { return Body2DSelf(self).GetInterpolation(); }
void Rigidbody2D_Set_Custom_PropInterpolation(MonoObject* self, int value) { Body2DSelf(self).SetInterpolation(value); }
int Rigidbody2D_Get_Custom_PropSleepMode(MonoObject* self) { return Body2DSelf(self).GetSleepingMode(); }
void Rigidbody2D_Set_Custom_PropSleepMode(MonoObject* self, int value) { Body2DSelf(self).SetSleepingMode(value); }
int Rigidbody2D_Get_Custom_PropCollisionDetectionMode(MonoObject* self)
{
    return Body2DSelf(self).GetCollisionDetection();
}
void Rigidbody2D_Set_Custom_PropCollisionDetectionMode(MonoObject* self, int value)
{
    Body2DSelf(self).SetCollisionDetection(value);
}
// The mode is mapped and not validated: 0 gives kForce, 1 gives kImpulse, and an unexpected 7 or
// -1 also gives kImpulse without raising.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector2f& force, int mode)
{
    const Vector2f value = force;
    Body2DSelf(self).AddForce(value, ForceMode2DOf(mode));
}
// The vector is handed over exactly as the script gave it. No rotation is applied here;
// AddRelativeForce receives it in the script's own terms.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector2f& force, int mode)
{
    const Vector2f value = force;
    Body2DSelf(self).AddRelativeForce(value, ForceMode2DOf(mode));
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector2f& force,
                                                         const Vector2f& position, int mode)
{
    // Both vectors are copied before self is resolved. Their order in the call below matters,
    // since force and point have the same type and a swap would still compile.
    const Vector2f value = force, point = position;
    Body2DSelf(self).AddForceAtPosition(value, point, ForceMode2DOf(mode));
}
// Torque is a single float, so only the mode needs converting, by the same rule as for the forces.
void Rigidbody2D_CUSTOM_AddTorque(MonoObject* self, float torque, int mode)
{
    Body2DSelf(self).AddTorque(torque, ForceMode2DOf(mode));
}

// The six conversions start from a zeroed result and copy the body's answer out.
using Body2DConversion = Vector2f (Rigidbody2D::*)(const Vector2f&) const;
// Shared body of the six conversions; the member pointer selects which one runs. A new conversion
// fits only if it is a const member taking one Vector2f by const reference and returning a
// Vector2f.
void ConvertWithBody2D(MonoObject* self, Body2DConversion conversion, const Vector2f& input, Vector2f& result)
{
    // Must come before the zeroing, because input and result may be the same variable: with (3, 4)
    // in it, the conversion would otherwise be given (0, 0).
    const Vector2f value = input;
    // Done before self is resolved, so that when a null or destroyed body raises, the caller is
    // left with (0, 0) and not an old value.
    result = Vector2f(0, 0);
    // The parentheses around the member access are required, since a call binds more tightly than
    // the .* operator.
    result = (Body2DSelf(self).*conversion)(value);
}
// This and the five bindings after it differ in the member they name; copying, zeroing and the
// self check all happen in the helper.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(MonoObject* self, const Vector2f& point,
                                                                           Vector2f& result)
{
    ConvertWithBody2D(self, &Rigidbody2D::GetPoint, point, result);
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(MonoObject* self,
                                                                                   const Vector2f& point,
                                                                                   Vector2f& result)
{
    ConvertWithBody2D(self, &Rigidbody2D::GetRelativePoint, point, result);
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(MonoObject* self, const Vector2f& vector,
                                                                            Vector2f& result)
{
    ConvertWithBody2D(self, &Rigidbody2D::GetVector, vector, result);
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(MonoObject* self,
                                                                                    const Vector2f& vector,
                                                                                    Vector2f& result)
{
    ConvertWithBody2D(self, &Rigidbody2D::GetRelativeVector, vector, result);
}
// Takes a point but answers with a velocity. The signature is the same as for the coordinate
// conversions, so it can share their helper.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(MonoObject* self,
                                                                                   const Vector2f& point,
                                                                                   Vector2f& result)
{
    ConvertWithBody2D(self, &Rigidbody2D::GetPointVelocity, point, result);
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(MonoObject* self,
                                                                                           const Vector2f& point,
                                                                                           Vector2f& result)
{
    ConvertWithBody2D(self, &Rigidbody2D::GetRelativePointVelocity, point, result);
}
} // namespace

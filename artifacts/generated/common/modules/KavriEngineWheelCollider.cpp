// KavriEngine.WheelCollider: the stored settings through the component's setters, the torques
// and steering its body's vehicle keeps, and the ground hit, pose and speed of the last step.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
// Lets scripts read and change a wheel collider. A binding turns the managed object into the
// native component through WheelSelf and passes the call on, so no state is kept here and no value
// is range-checked on the way. Plain numbers and flags are returned by value, while vectors,
// springs, friction curves and the pose are written into storage the caller supplies. GetGroundHit
// is the one binding that does more: it translates a native record into the layout scripts use.
WheelCollider& WheelSelf(MonoObject* self) { return ScriptingSelf<WheelCollider>(self); }

// The managed WheelHit, field for field.
struct ManagedWheelHit
{
    // Scripts read this memory directly, so the order and types of the fields are a contract with
    // the managed struct. With twelve-byte vectors the four of them fill bytes 0 to 47 and the
    // three floats bytes 48 to 59; inserting or moving a field would shift all that follow.
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    // A reference to a managed object, not a native pointer, so it can only be filled with a
    // script wrapper.
    MonoObject* collider;
};

void WheelCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f& value)
{
    value = WheelSelf(self).GetCenter();
}
void WheelCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    WheelSelf(self).SetCenter(value);
}
float WheelCollider_Get_Custom_PropRadius(MonoObject* self) { return WheelSelf(self).GetRadius(); }
void WheelCollider_Set_Custom_PropRadius(MonoObject* self, float value) { WheelSelf(self).SetRadius(value); }
float WheelCollider_Get_Custom_PropSuspensionDistance(MonoObject* self)
{
    return WheelSelf(self).GetSuspensionDistance();
}
void WheelCollider_Set_Custom_PropSuspensionDistance(MonoObject* self, float value)
{
    WheelSelf(self).SetSuspensionDistance(value);
}
// The spring is copied out whole. Changing the caller's copy does not alter the wheel until it is
// handed back through the setter.
void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(MonoObject* self, JointSpring& value)
{
    value = WheelSelf(self).GetSuspensionSpring();
}
void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(MonoObject* self, const JointSpring& value)
{
    WheelSelf(self).SetSuspensionSpring(value);
}
float WheelCollider_Get_Custom_PropForceAppPointDistance(MonoObject* self)
{
    return WheelSelf(self).GetForceAppPointDistance();
}
void WheelCollider_Set_Custom_PropForceAppPointDistance(MonoObject* self, float value)
{
    WheelSelf(self).SetForceAppPointDistance(value);
}
float WheelCollider_Get_Custom_PropMass(MonoObject* self) { return WheelSelf(self).GetMass(); }
void WheelCollider_Set_Custom_PropMass(MonoObject* self, float value) { WheelSelf(self).SetMass(value); }
float WheelCollider_Get_Custom_PropWheelDampingRate(MonoObject* self) { return WheelSelf(self).GetWheelDampingRate(); }
void WheelCollider_Set_Custom_PropWheelDampingRate(MonoObject* self, float value)
{
    WheelSelf(self).SetWheelDampingRate(value);
}
void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(MonoObject* self, WheelFrictionCurve& value)
{
    value = WheelSelf(self).GetForwardFriction();
}
// Replaces the complete curve, so a caller that wants to alter one value has to read the curve
// first and send it back with the rest intact.
void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(MonoObject* self, const WheelFrictionCurve& value)
{
    WheelSelf(self).SetForwardFriction(value);
}
void WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction(MonoObject* self, WheelFrictionCurve& value)
{
    value = WheelSelf(self).GetSidewaysFriction();
}
void WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction(MonoObject* self, const WheelFrictionCurve& value)
{
    WheelSelf(self).SetSidewaysFriction(value);
}
float WheelCollider_Get_Custom_PropMotorTorque(MonoObject* self) { return WheelSelf(self).GetMotorTorque(); }
void WheelCollider_Set_Custom_PropMotorTorque(MonoObject* self, float value) { WheelSelf(self).SetMotorTorque(value); }
float WheelCollider_Get_Custom_PropBrakeTorque(MonoObject* self) { return WheelSelf(self).GetBrakeTorque(); }
void WheelCollider_Set_Custom_PropBrakeTorque(MonoObject* self, float value) { WheelSelf(self).SetBrakeTorque(value); }
float WheelCollider_Get_Custom_PropSteerAngle(MonoObject* self) { return WheelSelf(self).GetSteerAngle(); }
void WheelCollider_Set_Custom_PropSteerAngle(MonoObject* self, float value) { WheelSelf(self).SetSteerAngle(value); }
bool WheelCollider_Get_Custom_PropIsGrounded(MonoObject* self) { return WheelSelf(self).IsGrounded(); }
// The threshold and both step counts go on in this order and unchecked; a zero or negative count
// reaches the component as given.
void WheelCollider_CUSTOM_ConfigureVehicleSubsteps(MonoObject* self, float speedThreshold, int stepsBelowThreshold,
                                                   int stepsAboveThreshold)
{
    WheelSelf(self).ConfigureVehicleSubsteps(speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
}
float WheelCollider_Get_Custom_PropSprungMass(MonoObject* self) { return WheelSelf(self).GetSprungMass(); }
bool WheelCollider_CUSTOM_GetGroundHit(MonoObject* self, ManagedWheelHit& hit)
{
    // Filled natively first, because its collider has to be converted before scripts can hold it.
    WheelGroundHit ground;
    // On false nothing has been written, so the caller's record keeps its former contents and must
    // not be read as a hit.
    if (!WheelSelf(self).GetGroundHit(ground))
        return false;
    hit.point = ground.point;
    hit.normal = ground.normal;
    hit.forwardDir = ground.forwardDir;
    hit.sidewaysDir = ground.sidewaysDir;
    hit.force = ground.force;
    hit.forwardSlip = ground.forwardSlip;
    hit.sidewaysSlip = ground.sidewaysSlip;
    hit.collider = Scripting::ScriptingWrapperFor(ground.collider);
    return true;
}
// Position and rotation come from one call, so both results are written together; there is no
// success flag to test.
void WheelCollider_CUSTOM_GetWorldPose(MonoObject* self, Vector3f& position, Quaternionf& rotation)
{
    WheelSelf(self).GetWorldPose(position, rotation);
}
float WheelCollider_Get_Custom_PropRpm(MonoObject* self) { return WheelSelf(self).GetRpm(); }
} // namespace

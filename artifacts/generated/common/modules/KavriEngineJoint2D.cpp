// KavriEngine.Joint2D, AnchoredJoint2D and the five joint kinds: every call checks self (a null or
// destroyed joint raises a NullReferenceException with an empty message) and goes through the
// component, whose setters clamp and apply the value to a live Box2D joint or make it again. A
// null connected body connects the joint to the world. Motors, limits and suspensions cross by
// address as the components' own records; read-backs are 0 without a live joint.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"

namespace
{
// Forwards script access to the 2D joints to their components and keeps no state of its own. The
// resolvers pick the level a call works at: Joint2D for what joints share, AnchoredJoint2D for
// anchors, and a concrete kind for the rest. Setters that take a vector or a record copy it to a
// local before self is resolved, and getters write their out reference after the component has
// answered, so a raise leaves the caller's value alone. The angular joint speed is the one call
// that chooses its path by the joint's actual kind.
Joint2D& Joint2DBindingSelf(MonoObject* self) { return ScriptingSelf<Joint2D>(self); }
// Anchors are handled at this middle level, so one set of anchor bindings serves the kinds derived
// from it instead of being repeated for each.
AnchoredJoint2D& AnchoredJoint2DSelf(MonoObject* self) { return ScriptingSelf<AnchoredJoint2D>(self); }
SpringJoint2D& SpringJoint2DSelf(MonoObject* self) { return ScriptingSelf<SpringJoint2D>(self); }
DistanceJoint2D& DistanceJoint2DSelf(MonoObject* self) { return ScriptingSelf<DistanceJoint2D>(self); }
HingeJoint2D& HingeJoint2DSelf(MonoObject* self) { return ScriptingSelf<HingeJoint2D>(self); }
SliderJoint2D& SliderJoint2DSelf(MonoObject* self) { return ScriptingSelf<SliderJoint2D>(self); }
WheelJoint2D& WheelJoint2DSelf(MonoObject* self) { return ScriptingSelf<WheelJoint2D>(self); }

// --- Joint2D ---
MonoObject* Joint2D_Get_Custom_PropConnectedBody(MonoObject* self)
{
    // The component answers with a native body, while scripts need the managed object that stands
    // for it, hence the wrapper call.
    Rigidbody2D* body = Joint2DBindingSelf(self).GetConnectedRigidBody();
    return Scripting::ScriptingWrapperFor(body);
}
void Joint2D_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* body)
{
    Joint2D& joint = Joint2DBindingSelf(self);
    // The body is named by instance ID in a PPtr, not by pointer. Null is not stopped here because
    // it is a meaningful value for this property.
    joint.SetConnectedBody(PPtr<Rigidbody2D>(GetInstanceIDFromScriptingWrapper(body)));
}
bool Joint2D_Get_Custom_PropCollideConnected(MonoObject* self)
{
    return Joint2DBindingSelf(self).GetCollideConnected();
}
void Joint2D_Set_Custom_PropCollideConnected(MonoObject* self, bool value)
{
    // Box2D takes this flag when a joint is created and offers no setter for it afterwards, so a
    // live joint has to be made again for a change to count.
    Joint2DBindingSelf(self).SetCollideConnected(value);
}
// The spring's, distance's and hinge's reactions over a time step.
void Joint2D_CUSTOM_INTERNAL_GetReactionForce(MonoObject* self, float timeStep, Vector2f& value)
{
    // The answer goes through a local, so the caller's value is written once, at the end. Box2D
    // keeps a reaction as an impulse, which becomes a force through the step length: an impulse of
    // 2 over 0.02 seconds is a force of 100. The time step should therefore be the length of the
    // step that was simulated.
    Vector2f force(0, 0);
    force = Joint2DBindingSelf(self).GetReactionForce(timeStep);
    value = force;
}
float Joint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque(MonoObject* self, float timeStep)
{
    return Joint2DBindingSelf(self).GetReactionTorque(timeStep);
}
// The hinge's and the wheel's joint speed: body B's turning less body A's, degrees a second.
float Joint2D_Get_Custom_PropAngularJointSpeed(MonoObject* self)
{
    // Self is resolved at the base level because two different kinds answer this property; the
    // casts below find out which one it is.
    Joint2D& joint = Joint2DBindingSelf(self);
    if (const auto* hinge = dynamic_pptr_cast<HingeJoint2D>(&joint))
        return hinge->GetJointSpeed();
    if (const auto* wheel = dynamic_pptr_cast<WheelJoint2D>(&joint))
        return wheel->GetJointSpeed();
    // Other kinds, such as a spring or a slider, end here with 0 and no error. The slider's linear
    // speed has its own binding.
    return 0;
}

// --- AnchoredJoint2D ---
void AnchoredJoint2D_CUSTOM_INTERNAL_get_anchor(MonoObject* self, Vector2f& value)
{
    value = AnchoredJoint2DSelf(self).GetAnchor();
}
void AnchoredJoint2D_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector2f& value)
{
    // Copied before self is resolved, so the component works from native storage. The record
    // setters further down do the same.
    const Vector2f anchor = value;
    AnchoredJoint2DSelf(self).SetAnchor(anchor);
}
void AnchoredJoint2D_CUSTOM_INTERNAL_get_connectedAnchor(MonoObject* self, Vector2f& value)
{
    value = AnchoredJoint2DSelf(self).GetConnectedAnchor();
}
void AnchoredJoint2D_CUSTOM_INTERNAL_set_connectedAnchor(MonoObject* self, const Vector2f& value)
{
    const Vector2f anchor = value;
    // The joint's own anchor and the connected one are set by separate calls, so moving both takes
    // two steps.
    AnchoredJoint2DSelf(self).SetConnectedAnchor(anchor);
}

// --- SpringJoint2D ---
float SpringJoint2D_Get_Custom_PropDistance(MonoObject* self) { return SpringJoint2DSelf(self).GetDistance(); }
void SpringJoint2D_Set_Custom_PropDistance(MonoObject* self, float value)
{
    SpringJoint2DSelf(self).SetDistance(value);
}
float SpringJoint2D_Get_Custom_PropDampingRatio(MonoObject* self) { return SpringJoint2DSelf(self).GetDampingRatio(); }
void SpringJoint2D_Set_Custom_PropDampingRatio(MonoObject* self, float value)
{
    // In Box2D's soft constraints the damping ratio has no unit, and 1 means critical damping.
    SpringJoint2DSelf(self).SetDampingRatio(value);
}
float SpringJoint2D_Get_Custom_PropFrequency(MonoObject* self) { return SpringJoint2DSelf(self).GetFrequency(); }
void SpringJoint2D_Set_Custom_PropFrequency(MonoObject* self, float value)
{
    // Box2D reads this in hertz. It is set apart from the damping ratio, so tuning a spring
    // usually takes both calls.
    SpringJoint2DSelf(self).SetFrequency(value);
}

// --- DistanceJoint2D ---
float DistanceJoint2D_Get_Custom_PropDistance(MonoObject* self) { return DistanceJoint2DSelf(self).GetDistance(); }
void DistanceJoint2D_Set_Custom_PropDistance(MonoObject* self, float value)
{
    DistanceJoint2DSelf(self).SetDistance(value);
}
bool DistanceJoint2D_Get_Custom_PropMaxDistanceOnly(MonoObject* self)
{
    return DistanceJoint2DSelf(self).GetMaxDistanceOnly();
}
void DistanceJoint2D_Set_Custom_PropMaxDistanceOnly(MonoObject* self, bool value)
{
    DistanceJoint2DSelf(self).SetMaxDistanceOnly(value);
}
void DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce(MonoObject* self, float timeStep, Vector2f& value)
{
    // Follows the same steps as the Joint2D reaction call, but resolves self as a DistanceJoint2D,
    // so this kind has its own entry point.
    Vector2f force(0, 0);
    force = DistanceJoint2DSelf(self).GetReactionForce(timeStep);
    value = force;
}
float DistanceJoint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque(MonoObject* self, float timeStep)
{
    return DistanceJoint2DSelf(self).GetReactionTorque(timeStep);
}

// --- HingeJoint2D ---
bool HingeJoint2D_Get_Custom_PropUseMotor(MonoObject* self) { return HingeJoint2DSelf(self).GetUseMotor(); }
// This passes just the switch; the motor's values arrive through
// HingeJoint2D_CUSTOM_INTERNAL_set_motor.
void HingeJoint2D_Set_Custom_PropUseMotor(MonoObject* self, bool value) { HingeJoint2DSelf(self).SetUseMotor(value); }
bool HingeJoint2D_Get_Custom_PropUseLimits(MonoObject* self) { return HingeJoint2DSelf(self).GetUseLimits(); }
void HingeJoint2D_Set_Custom_PropUseLimits(MonoObject* self, bool value) { HingeJoint2DSelf(self).SetUseLimits(value); }
// The managed struct is filled in place as a JointMotor2D, so field order and sizes must match on
// both sides. The hinge, slider and wheel share this record, and a layout change affects all
// three.
void HingeJoint2D_CUSTOM_INTERNAL_get_motor(MonoObject* self, JointMotor2D& value)
{
    value = HingeJoint2DSelf(self).GetMotor();
}
void HingeJoint2D_CUSTOM_INTERNAL_set_motor(MonoObject* self, const JointMotor2D& value)
{
    // The whole record replaces the previous one. To change a single field, a script reads the
    // motor, edits it and assigns it back; otherwise the other fields are overwritten too.
    const JointMotor2D motor = value;
    HingeJoint2DSelf(self).SetMotor(motor);
}
void HingeJoint2D_CUSTOM_INTERNAL_get_limits(MonoObject* self, JointAngleLimits2D& value)
{
    value = HingeJoint2DSelf(self).GetLimits();
}
void HingeJoint2D_CUSTOM_INTERNAL_set_limits(MonoObject* self, const JointAngleLimits2D& value)
{
    // The limits arrive as one record, so the component does not see one end changed while the
    // other is still old.
    const JointAngleLimits2D limits = value;
    HingeJoint2DSelf(self).SetLimits(limits);
}
int HingeJoint2D_Get_Custom_PropLimitState(MonoObject* self) { return HingeJoint2DSelf(self).GetLimitState(); }
float HingeJoint2D_Get_Custom_PropReferenceAngle(MonoObject* self)
{
    return HingeJoint2DSelf(self).GetReferenceAngle();
}
// A 0 can mean a real angle of zero or the absence of a live joint, and the number alone does not
// tell which.
float HingeJoint2D_Get_Custom_PropJointAngle(MonoObject* self) { return HingeJoint2DSelf(self).GetJointAngle(); }
float HingeJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque(MonoObject* self, float timeStep)
{
    // The time step plays the same part as in the reaction calls: it turns a per-step impulse into
    // a torque.
    return HingeJoint2DSelf(self).GetMotorTorque(timeStep);
}

// --- SliderJoint2D ---
float SliderJoint2D_Get_Custom_PropAngle(MonoObject* self) { return SliderJoint2DSelf(self).GetAngle(); }
// A Box2D prismatic joint gets its slide axis when it is created, so a new angle means making a
// live joint again, not just updating it.
void SliderJoint2D_Set_Custom_PropAngle(MonoObject* self, float value) { SliderJoint2DSelf(self).SetAngle(value); }
bool SliderJoint2D_Get_Custom_PropUseMotor(MonoObject* self) { return SliderJoint2DSelf(self).GetUseMotor(); }
void SliderJoint2D_Set_Custom_PropUseMotor(MonoObject* self, bool value) { SliderJoint2DSelf(self).SetUseMotor(value); }
bool SliderJoint2D_Get_Custom_PropUseLimits(MonoObject* self) { return SliderJoint2DSelf(self).GetUseLimits(); }
void SliderJoint2D_Set_Custom_PropUseLimits(MonoObject* self, bool value)
{
    SliderJoint2DSelf(self).SetUseLimits(value);
}
void SliderJoint2D_CUSTOM_INTERNAL_get_motor(MonoObject* self, JointMotor2D& value)
{
    value = SliderJoint2DSelf(self).GetMotor();
}
void SliderJoint2D_CUSTOM_INTERNAL_set_motor(MonoObject* self, const JointMotor2D& value)
{
    const JointMotor2D motor = value;
    SliderJoint2DSelf(self).SetMotor(motor);
}
void SliderJoint2D_CUSTOM_INTERNAL_get_limits(MonoObject* self, JointTranslationLimits2D& value)
{
    value = SliderJoint2DSelf(self).GetLimits();
}
void SliderJoint2D_CUSTOM_INTERNAL_set_limits(MonoObject* self, const JointTranslationLimits2D& value)
{
    // These limits are distances along the slide axis, while the hinge's are angles. The records
    // are separate types and should stay so, even if their layouts look alike.
    const JointTranslationLimits2D limits = value;
    SliderJoint2DSelf(self).SetLimits(limits);
}
int SliderJoint2D_Get_Custom_PropLimitState(MonoObject* self) { return SliderJoint2DSelf(self).GetLimitState(); }
float SliderJoint2D_Get_Custom_PropReferenceAngle(MonoObject* self)
{
    return SliderJoint2DSelf(self).GetReferenceAngle();
}
float SliderJoint2D_Get_Custom_PropJointTranslation(MonoObject* self)
{
    return SliderJoint2DSelf(self).GetJointTranslation();
}
// The slider needs this binding because the angular joint speed at the Joint2D level gives 0 for
// it.
float SliderJoint2D_Get_Custom_PropJointSpeed(MonoObject* self) { return SliderJoint2DSelf(self).GetJointSpeed(); }
float SliderJoint2D_CUSTOM_INTERNAL_CALL_GetMotorForce(MonoObject* self, float timeStep)
{
    // A slider's motor pushes along a line, so the answer is a force where the hinge and the wheel
    // give a torque.
    return SliderJoint2DSelf(self).GetMotorForce(timeStep);
}

// --- WheelJoint2D ---
void WheelJoint2D_CUSTOM_INTERNAL_get_suspension(MonoObject* self, JointSuspension2D& value)
{
    value = WheelJoint2DSelf(self).GetSuspension();
}
void WheelJoint2D_CUSTOM_INTERNAL_set_suspension(MonoObject* self, const JointSuspension2D& value)
{
    // The suspension is replaced as a whole, so fields a script leaves at their defaults overwrite
    // the earlier settings.
    const JointSuspension2D suspension = value;
    WheelJoint2DSelf(self).SetSuspension(suspension);
}
bool WheelJoint2D_Get_Custom_PropUseMotor(MonoObject* self) { return WheelJoint2DSelf(self).GetUseMotor(); }
void WheelJoint2D_Set_Custom_PropUseMotor(MonoObject* self, bool value) { WheelJoint2DSelf(self).SetUseMotor(value); }
void WheelJoint2D_CUSTOM_INTERNAL_get_motor(MonoObject* self, JointMotor2D& value)
{
    value = WheelJoint2DSelf(self).GetMotor();
}
void WheelJoint2D_CUSTOM_INTERNAL_set_motor(MonoObject* self, const JointMotor2D& value)
{
    const JointMotor2D motor = value;
    WheelJoint2DSelf(self).SetMotor(motor);
}
float WheelJoint2D_Get_Custom_PropJointTranslation(MonoObject* self)
{
    // This is the wheel's linear movement; its turning speed is read through
    // Joint2D_Get_Custom_PropAngularJointSpeed.
    return WheelJoint2DSelf(self).GetJointTranslation();
}
float WheelJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque(MonoObject* self, float timeStep)
{
    return WheelJoint2DSelf(self).GetMotorTorque(timeStep);
}
} // namespace

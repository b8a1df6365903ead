// KavriEngine.Joint and its hinge, spring and character joints: getters return the components' stored
// values, setters go through the components, which apply them to their kit joints. The hinge's
// motor crosses converted (its free-spin word counts by its low 16 bits); the other records are
// copied as they are, their managed layouts being the engine's.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"

namespace
{
Joint& JointSelf(MonoObject* self) { return ScriptingSelf<Joint>(self); }
HingeJoint& HingeSelf(MonoObject* self) { return ScriptingSelf<HingeJoint>(self); }
SpringJoint& SpringSelf(MonoObject* self) { return ScriptingSelf<SpringJoint>(self); }

MonoObject* Joint_Get_Custom_PropConnectedBody(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(JointSelf(self).GetConnectedBody());
}
void Joint_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* body)
{
    Joint& joint = JointSelf(self);
    joint.SetConnectedBody(GetInstanceIDFromScriptingWrapper(body));
}
void Joint_CUSTOM_INTERNAL_get_axis(MonoObject* self, Vector3f& value) { value = JointSelf(self).GetAxis(); }
void Joint_CUSTOM_INTERNAL_set_axis(MonoObject* self, const Vector3f& value) { JointSelf(self).SetAxis(value); }
void Joint_CUSTOM_INTERNAL_get_anchor(MonoObject* self, Vector3f& value) { value = JointSelf(self).GetAnchor(); }
void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector3f& value) { JointSelf(self).SetAnchor(value); }
void Joint_CUSTOM_INTERNAL_get_connectedAnchor(MonoObject* self, Vector3f& value)
{
    value = JointSelf(self).GetConnectedAnchor();
}
void Joint_CUSTOM_INTERNAL_set_connectedAnchor(MonoObject* self, const Vector3f& value)
{
    JointSelf(self).SetConnectedAnchor(value);
}
bool Joint_Get_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self)
{
    return JointSelf(self).GetAutoConfigureConnectedAnchor();
}
void Joint_Set_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self, bool value)
{
    JointSelf(self).SetAutoConfigureConnectedAnchor(value);
}
float Joint_Get_Custom_PropBreakForce(MonoObject* self) { return JointSelf(self).GetBreakForce(); }
void Joint_Set_Custom_PropBreakForce(MonoObject* self, float value) { JointSelf(self).SetBreakForce(value); }
float Joint_Get_Custom_PropBreakTorque(MonoObject* self) { return JointSelf(self).GetBreakTorque(); }
void Joint_Set_Custom_PropBreakTorque(MonoObject* self, float value) { JointSelf(self).SetBreakTorque(value); }
bool Joint_Get_Custom_PropEnableCollision(MonoObject* self) { return JointSelf(self).GetEnableCollision(); }
void Joint_Set_Custom_PropEnableCollision(MonoObject* self, bool value) { JointSelf(self).SetEnableCollision(value); }
bool Joint_Get_Custom_PropEnablePreprocessing(MonoObject* self) { return JointSelf(self).GetEnablePreprocessing(); }
void Joint_Set_Custom_PropEnablePreprocessing(MonoObject* self, bool value)
{
    JointSelf(self).SetEnablePreprocessing(value);
}

// The managed motor: two floats and a 32-bit word whose low 16 bits are the free-spin switch.
struct ManagedJointMotor
{
    float targetVelocity;
    float force;
    int32_t freeSpin;
};

void HingeJoint_CUSTOM_INTERNAL_get_motor(MonoObject* self, ManagedJointMotor& value)
{
    const JointMotor& motor = HingeSelf(self).GetMotor();
    value.targetVelocity = motor.targetVelocity;
    value.force = motor.force;
    value.freeSpin = int32_t(uint16_t(motor.freeSpin));
}
void HingeJoint_CUSTOM_INTERNAL_set_motor(MonoObject* self, const ManagedJointMotor& value)
{
    HingeJoint& hinge = HingeSelf(self);
    JointMotor motor;
    motor.targetVelocity = value.targetVelocity;
    motor.force = value.force;
    motor.freeSpin = int16_t(uint16_t(value.freeSpin));
    hinge.SetMotor(motor);
}
void HingeJoint_CUSTOM_INTERNAL_get_limits(MonoObject* self, JointLimits& value)
{
    value = HingeSelf(self).GetLimits();
}
void HingeJoint_CUSTOM_INTERNAL_set_limits(MonoObject* self, const JointLimits& value)
{
    HingeSelf(self).SetLimits(value);
}
void HingeJoint_CUSTOM_INTERNAL_get_spring(MonoObject* self, JointSpring& value)
{
    value = HingeSelf(self).GetSpring();
}
void HingeJoint_CUSTOM_INTERNAL_set_spring(MonoObject* self, const JointSpring& value)
{
    HingeSelf(self).SetSpring(value);
}
bool HingeJoint_Get_Custom_PropUseMotor(MonoObject* self) { return HingeSelf(self).GetUseMotor(); }
void HingeJoint_Set_Custom_PropUseMotor(MonoObject* self, bool value) { HingeSelf(self).SetUseMotor(value); }
bool HingeJoint_Get_Custom_PropUseLimits(MonoObject* self) { return HingeSelf(self).GetUseLimits(); }
void HingeJoint_Set_Custom_PropUseLimits(MonoObject* self, bool value) { HingeSelf(self).SetUseLimits(value); }
bool HingeJoint_Get_Custom_PropUseSpring(MonoObject* self) { return HingeSelf(self).GetUseSpring(); }
void HingeJoint_Set_Custom_PropUseSpring(MonoObject* self, bool value) { HingeSelf(self).SetUseSpring(value); }
float HingeJoint_Get_Custom_PropVelocity(MonoObject* self) { return HingeSelf(self).GetVelocity(); }
float HingeJoint_Get_Custom_PropAngle(MonoObject* self) { return HingeSelf(self).GetAngle(); }

float SpringJoint_Get_Custom_PropSpring(MonoObject* self) { return SpringSelf(self).GetSpring(); }
void SpringJoint_Set_Custom_PropSpring(MonoObject* self, float value) { SpringSelf(self).SetSpring(value); }
float SpringJoint_Get_Custom_PropDamper(MonoObject* self) { return SpringSelf(self).GetDamper(); }
void SpringJoint_Set_Custom_PropDamper(MonoObject* self, float value) { SpringSelf(self).SetDamper(value); }
float SpringJoint_Get_Custom_PropMinDistance(MonoObject* self) { return SpringSelf(self).GetMinDistance(); }
void SpringJoint_Set_Custom_PropMinDistance(MonoObject* self, float value) { SpringSelf(self).SetMinDistance(value); }
float SpringJoint_Get_Custom_PropMaxDistance(MonoObject* self) { return SpringSelf(self).GetMaxDistance(); }
void SpringJoint_Set_Custom_PropMaxDistance(MonoObject* self, float value) { SpringSelf(self).SetMaxDistance(value); }

CharacterJoint& CharacterSelf(MonoObject* self) { return ScriptingSelf<CharacterJoint>(self); }
void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(MonoObject* self, Vector3f& value)
{
    value = CharacterSelf(self).GetSwingAxis();
}
void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(MonoObject* self, const Vector3f& value)
{
    CharacterSelf(self).SetSwingAxis(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_twistLimitSpring(MonoObject* self, SoftJointLimitSpring& value)
{
    value = CharacterSelf(self).GetTwistLimitSpring();
}
void CharacterJoint_CUSTOM_INTERNAL_set_twistLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    CharacterSelf(self).SetTwistLimitSpring(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_swingLimitSpring(MonoObject* self, SoftJointLimitSpring& value)
{
    value = CharacterSelf(self).GetSwingLimitSpring();
}
void CharacterJoint_CUSTOM_INTERNAL_set_swingLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    CharacterSelf(self).SetSwingLimitSpring(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(MonoObject* self, SoftJointLimit& value)
{
    value = CharacterSelf(self).GetLowTwistLimit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterSelf(self).SetLowTwistLimit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(MonoObject* self, SoftJointLimit& value)
{
    value = CharacterSelf(self).GetHighTwistLimit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterSelf(self).SetHighTwistLimit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(MonoObject* self, SoftJointLimit& value)
{
    value = CharacterSelf(self).GetSwing1Limit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterSelf(self).SetSwing1Limit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(MonoObject* self, SoftJointLimit& value)
{
    value = CharacterSelf(self).GetSwing2Limit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterSelf(self).SetSwing2Limit(value);
}
bool CharacterJoint_Get_Custom_PropEnableProjection(MonoObject* self)
{
    return CharacterSelf(self).GetEnableProjection();
}
void CharacterJoint_Set_Custom_PropEnableProjection(MonoObject* self, bool value)
{
    CharacterSelf(self).SetEnableProjection(value);
}
float CharacterJoint_Get_Custom_PropProjectionDistance(MonoObject* self)
{
    return CharacterSelf(self).GetProjectionDistance();
}
void CharacterJoint_Set_Custom_PropProjectionDistance(MonoObject* self, float value)
{
    CharacterSelf(self).SetProjectionDistance(value);
}
float CharacterJoint_Get_Custom_PropProjectionAngle(MonoObject* self)
{
    return CharacterSelf(self).GetProjectionAngle();
}
void CharacterJoint_Set_Custom_PropProjectionAngle(MonoObject* self, float value)
{
    CharacterSelf(self).SetProjectionAngle(value);
}
} // namespace

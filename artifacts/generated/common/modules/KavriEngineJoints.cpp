// KavriEngine.Joint and its hinge, spring, character and configurable joints: getters return the components' stored
// values, setters go through the components, which apply them to their kit joints. The hinge's
// motor crosses converted (its free-spin word counts by its low 16 bits); the other records are
// copied as they are, their managed layouts being the engine's.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"

namespace
{
// Connects script properties of the 3D joints to their components: self is resolved, one getter or
// setter is called, and the result is returned or written to an out reference. Vectors and most
// records pass straight through by reference; the hinge's motor is the exception and is converted
// field by field through ManagedJointMotor. The configurable joint keeps its motions and drives
// under index numbers, and the bindings here tie each property name to its index. Nothing here
// checks ranges, so values reach the components as the script gave them, and no state is kept
// between calls.
Joint& JointSelf(MonoObject* self) { return ScriptingSelf<Joint>(self); }
// Covers what HingeJoint adds. A hinge's anchors, axis and break limits are reached through
// JointSelf, so they have no hinge bindings of their own.
HingeJoint& HingeSelf(MonoObject* self) { return ScriptingSelf<HingeJoint>(self); }
SpringJoint& SpringSelf(MonoObject* self) { return ScriptingSelf<SpringJoint>(self); }

MonoObject* Joint_Get_Custom_PropConnectedBody(MonoObject* self)
{
    // Scripts cannot hold a native body pointer, so the component's answer is turned into the
    // body's managed object.
    return Scripting::ScriptingWrapperFor(JointSelf(self).GetConnectedBody());
}
void Joint_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* body)
{
    // Resolving self first means that a bad joint raises before the body argument is looked at.
    Joint& joint = JointSelf(self);
    // The body is handed over as a bare instance ID, without the PPtr that the 2D joints use. A
    // null body is not stopped here.
    joint.SetConnectedBody(GetInstanceIDFromScriptingWrapper(body));
}
void Joint_CUSTOM_INTERNAL_get_axis(MonoObject* self, Vector3f& value) { value = JointSelf(self).GetAxis(); }
// The reference still points at the caller's storage, and the vector is not brought to unit length
// here. The same direct passing is used for the other vectors of these joints.
void Joint_CUSTOM_INTERNAL_set_axis(MonoObject* self, const Vector3f& value) { JointSelf(self).SetAxis(value); }
void Joint_CUSTOM_INTERNAL_get_anchor(MonoObject* self, Vector3f& value) { value = JointSelf(self).GetAnchor(); }
void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector3f& value) { JointSelf(self).SetAnchor(value); }
void Joint_CUSTOM_INTERNAL_get_connectedAnchor(MonoObject* self, Vector3f& value)
{
    value = JointSelf(self).GetConnectedAnchor();
}
void Joint_CUSTOM_INTERNAL_set_connectedAnchor(MonoObject* self, const Vector3f& value)
{
    // Nothing here looks at the automatic configuration switch below, so the anchor is handed over
    // whether that switch is on or off.
    JointSelf(self).SetConnectedAnchor(value);
}
bool Joint_Get_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self)
{
    return JointSelf(self).GetAutoConfigureConnectedAnchor();
}
void Joint_Set_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self, bool value)
{
    // Switching this does not read or write the connected anchor at this level; a script that
    // needs both changed makes both calls.
    JointSelf(self).SetAutoConfigureConnectedAnchor(value);
}
float Joint_Get_Custom_PropBreakForce(MonoObject* self) { return JointSelf(self).GetBreakForce(); }
// No range or finiteness test is made here, so an infinite force reaches the component as it is.
void Joint_Set_Custom_PropBreakForce(MonoObject* self, float value) { JointSelf(self).SetBreakForce(value); }
float Joint_Get_Custom_PropBreakTorque(MonoObject* self) { return JointSelf(self).GetBreakTorque(); }
// Force and torque have separate thresholds; raising one leaves the other as it was set.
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
    // The order and sizes here are the contract with the managed struct: two 4-byte floats and a
    // 4-byte word, 12 bytes in all without padding. Swapping the two floats would exchange
    // velocity and force without any error.
    float targetVelocity;
    float force;
    // Wider than the value the engine's motor takes, which is why both motor functions convert it
    // instead of copying the record whole.
    int32_t freeSpin;
};

void HingeJoint_CUSTOM_INTERNAL_get_motor(MonoObject* self, ManagedJointMotor& value)
{
    // Refers to the component's own record, so it is just read here.
    const JointMotor& motor = HingeSelf(self).GetMotor();
    // Copied field by field because the two motor records differ in the width of their last field.
    value.targetVelocity = motor.targetVelocity;
    value.force = motor.force;
    // Going through uint16_t prevents sign extension, so the upper half of the word is 0. A stored
    // 1 gives 1, and a stored -1 gives 65535, not -1.
    value.freeSpin = int32_t(uint16_t(motor.freeSpin));
}
void HingeJoint_CUSTOM_INTERNAL_set_motor(MonoObject* self, const ManagedJointMotor& value)
{
    HingeJoint& hinge = HingeSelf(self);
    // A native record is built first and handed over in one call, so the component does not see a
    // motor with some fields new and others old.
    JointMotor motor;
    motor.targetVelocity = value.targetVelocity;
    motor.force = value.force;
    // The upper half is dropped before the value becomes signed. 65536, which is 0x00010000, turns
    // into 0 and so counts as off although the word is not zero; 0x0001FFFF turns into -1, which
    // the getter then reports as 65535.
    motor.freeSpin = int16_t(uint16_t(value.freeSpin));
    hinge.SetMotor(motor);
}
void HingeJoint_CUSTOM_INTERNAL_get_limits(MonoObject* self, JointLimits& value)
{
    // Copied whole, without the conversion the motor needs, so JointLimits must keep the same
    // layout as its managed counterpart.
    value = HingeSelf(self).GetLimits();
}
void HingeJoint_CUSTOM_INTERNAL_set_limits(MonoObject* self, const JointLimits& value)
{
    // The complete record is replaced; to alter one field, a script reads the limits, edits them
    // and assigns them back.
    HingeSelf(self).SetLimits(value);
}
void HingeJoint_CUSTOM_INTERNAL_get_spring(MonoObject* self, JointSpring& value)
{
    value = HingeSelf(self).GetSpring();
}
void HingeJoint_CUSTOM_INTERNAL_set_spring(MonoObject* self, const JointSpring& value)
{
    // The hinge's spring is a record, while the SpringJoint property of the same name below is a
    // single float.
    HingeSelf(self).SetSpring(value);
}
bool HingeJoint_Get_Custom_PropUseMotor(MonoObject* self) { return HingeSelf(self).GetUseMotor(); }
// This carries just the switch. The motor's values come through the motor record, so setting up a
// motor from a script involves both properties.
void HingeJoint_Set_Custom_PropUseMotor(MonoObject* self, bool value) { HingeSelf(self).SetUseMotor(value); }
bool HingeJoint_Get_Custom_PropUseLimits(MonoObject* self) { return HingeSelf(self).GetUseLimits(); }
void HingeJoint_Set_Custom_PropUseLimits(MonoObject* self, bool value) { HingeSelf(self).SetUseLimits(value); }
bool HingeJoint_Get_Custom_PropUseSpring(MonoObject* self) { return HingeSelf(self).GetUseSpring(); }
void HingeJoint_Set_Custom_PropUseSpring(MonoObject* self, bool value) { HingeSelf(self).SetUseSpring(value); }
// Velocity and angle are read-only here: no setter is bound for either, as they report on the
// joint instead of configuring it.
float HingeJoint_Get_Custom_PropVelocity(MonoObject* self) { return HingeSelf(self).GetVelocity(); }
float HingeJoint_Get_Custom_PropAngle(MonoObject* self) { return HingeSelf(self).GetAngle(); }

float SpringJoint_Get_Custom_PropSpring(MonoObject* self) { return SpringSelf(self).GetSpring(); }
// Spring and damper are handed over one at a time, so retuning both takes two calls.
void SpringJoint_Set_Custom_PropSpring(MonoObject* self, float value) { SpringSelf(self).SetSpring(value); }
float SpringJoint_Get_Custom_PropDamper(MonoObject* self) { return SpringSelf(self).GetDamper(); }
void SpringJoint_Set_Custom_PropDamper(MonoObject* self, float value) { SpringSelf(self).SetDamper(value); }
float SpringJoint_Get_Custom_PropMinDistance(MonoObject* self) { return SpringSelf(self).GetMinDistance(); }
// Nothing here compares the minimum with the maximum. A script that moves both passes through a
// state with one new and one old value, so the order of the two assignments can matter.
void SpringJoint_Set_Custom_PropMinDistance(MonoObject* self, float value) { SpringSelf(self).SetMinDistance(value); }
float SpringJoint_Get_Custom_PropMaxDistance(MonoObject* self) { return SpringSelf(self).GetMaxDistance(); }
void SpringJoint_Set_Custom_PropMaxDistance(MonoObject* self, float value) { SpringSelf(self).SetMaxDistance(value); }

// Covers what CharacterJoint adds; the anchors, the main axis and the break limits of a character
// joint still go through JointSelf.
CharacterJoint& CharacterSelf(MonoObject* self) { return ScriptingSelf<CharacterJoint>(self); }
void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(MonoObject* self, Vector3f& value)
{
    value = CharacterSelf(self).GetSwingAxis();
}
void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(MonoObject* self, const Vector3f& value)
{
    // Nothing here makes the swing axis perpendicular to the joint's main axis or gives it unit
    // length; the vector is passed as given.
    CharacterSelf(self).SetSwingAxis(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_twistLimitSpring(MonoObject* self, SoftJointLimitSpring& value)
{
    value = CharacterSelf(self).GetTwistLimitSpring();
}
void CharacterJoint_CUSTOM_INTERNAL_set_twistLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    // One spring record serves the twist limits: the low and high ends have their own limit
    // records but no springs of their own.
    CharacterSelf(self).SetTwistLimitSpring(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_swingLimitSpring(MonoObject* self, SoftJointLimitSpring& value)
{
    value = CharacterSelf(self).GetSwingLimitSpring();
}
void CharacterJoint_CUSTOM_INTERNAL_set_swingLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    // One spring record is likewise bound for swing, while the swing1 and swing2 limits stay
    // separate.
    CharacterSelf(self).SetSwingLimitSpring(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(MonoObject* self, SoftJointLimit& value)
{
    value = CharacterSelf(self).GetLowTwistLimit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(MonoObject* self, const SoftJointLimit& value)
{
    // The low and high ends are set by separate calls and not compared here. Moving a range from
    // -20 and 70 to 80 and 120 low end first passes through 80 and 70, with the ends crossed;
    // setting the high end first passes through -20 and 120 instead.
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
    // A swing direction has a single limit record, where the twist has a low and a high one, so
    // there is no pair to keep in order.
    CharacterSelf(self).SetSwing1Limit(value);
}
void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(MonoObject* self, SoftJointLimit& value)
{
    value = CharacterSelf(self).GetSwing2Limit();
}
void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(MonoObject* self, const SoftJointLimit& value)
{
    // Set apart from swing1, so a cone with equal limits takes two assignments.
    CharacterSelf(self).SetSwing2Limit(value);
}
bool CharacterJoint_Get_Custom_PropEnableProjection(MonoObject* self)
{
    return CharacterSelf(self).GetEnableProjection();
}
void CharacterJoint_Set_Custom_PropEnableProjection(MonoObject* self, bool value)
{
    // The switch is separate from the distance and angle below; turning it on here does not supply
    // values for them.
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
    // Distance and angle are two tolerances set by separate calls, and neither binding looks at
    // whether projection is enabled.
    CharacterSelf(self).SetProjectionAngle(value);
}

// Resolves the joint whose settings are partly stored by index. Motions use 0 to 2 for linear x, y
// and z and 3 to 5 for angular x, y and z. Drives use 0 to 2 for x, y and z, 3 for angular X, 4
// for angular YZ and 5 for slerp. The same number can thus mean different things: 4 is angular Y
// for a motion but angular YZ for a drive.
ConfigurableJoint& ConfigurableSelf(MonoObject* self) { return ScriptingSelf<ConfigurableJoint>(self); }
void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(MonoObject* self, Vector3f& value)
{
    value = ConfigurableSelf(self).GetSecondaryAxis();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(MonoObject* self, const Vector3f& value)
{
    ConfigurableSelf(self).SetSecondaryAxis(value);
}
int ConfigurableJoint_Get_Custom_PropXMotion(MonoObject* self) { return ConfigurableSelf(self).GetMotion(0); }
void ConfigurableJoint_Set_Custom_PropXMotion(MonoObject* self, int value)
{
    // The index must match the one in the getter, or a script would write one axis and read
    // another. The motion value itself is passed on unchecked.
    ConfigurableSelf(self).SetMotion(0, value);
}
int ConfigurableJoint_Get_Custom_PropYMotion(MonoObject* self) { return ConfigurableSelf(self).GetMotion(1); }
void ConfigurableJoint_Set_Custom_PropYMotion(MonoObject* self, int value)
{
    ConfigurableSelf(self).SetMotion(1, value);
}
int ConfigurableJoint_Get_Custom_PropZMotion(MonoObject* self) { return ConfigurableSelf(self).GetMotion(2); }
void ConfigurableJoint_Set_Custom_PropZMotion(MonoObject* self, int value)
{
    ConfigurableSelf(self).SetMotion(2, value);
}
int ConfigurableJoint_Get_Custom_PropAngularXMotion(MonoObject* self) { return ConfigurableSelf(self).GetMotion(3); }
void ConfigurableJoint_Set_Custom_PropAngularXMotion(MonoObject* self, int value)
{
    // The angular axes follow the linear ones, so angular x is 0 + 3. Using 0 here would change
    // the linear x motion without any error.
    ConfigurableSelf(self).SetMotion(3, value);
}
int ConfigurableJoint_Get_Custom_PropAngularYMotion(MonoObject* self) { return ConfigurableSelf(self).GetMotion(4); }
void ConfigurableJoint_Set_Custom_PropAngularYMotion(MonoObject* self, int value)
{
    // Angular y and z have their own motions, although they share one drive and one limit spring
    // further down.
    ConfigurableSelf(self).SetMotion(4, value);
}
int ConfigurableJoint_Get_Custom_PropAngularZMotion(MonoObject* self) { return ConfigurableSelf(self).GetMotion(5); }
void ConfigurableJoint_Set_Custom_PropAngularZMotion(MonoObject* self, int value)
{
    ConfigurableSelf(self).SetMotion(5, value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimitSpring(MonoObject* self, SoftJointLimitSpring& value)
{
    value = ConfigurableSelf(self).GetLinearLimitSpring();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    // One spring is bound for linear movement as a whole; there is no call per axis, even though
    // the motions are set per axis.
    ConfigurableSelf(self).SetLinearLimitSpring(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXLimitSpring(MonoObject* self, SoftJointLimitSpring& value)
{
    value = ConfigurableSelf(self).GetAngularXLimitSpring();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    ConfigurableSelf(self).SetAngularXLimitSpring(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZLimitSpring(MonoObject* self, SoftJointLimitSpring& value)
{
    value = ConfigurableSelf(self).GetAngularYZLimitSpring();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    // Shared by angular y and z, while their limits are set separately below. Changing it
    // therefore concerns both axes.
    ConfigurableSelf(self).SetAngularYZLimitSpring(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(MonoObject* self, SoftJointLimit& value)
{
    value = ConfigurableSelf(self).GetLinearLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(MonoObject* self, const SoftJointLimit& value)
{
    // A single record serves the linear limit, matching the single linear limit spring above.
    ConfigurableSelf(self).SetLinearLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(MonoObject* self, SoftJointLimit& value)
{
    value = ConfigurableSelf(self).GetLowAngularXLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(MonoObject* self, const SoftJointLimit& value)
{
    // Angular x is the axis with separate low and high ends. As with the character joint's twist,
    // the two are not compared here, so the order of assignment decides whether the ends cross for
    // a moment.
    ConfigurableSelf(self).SetLowAngularXLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(MonoObject* self, SoftJointLimit& value)
{
    value = ConfigurableSelf(self).GetHighAngularXLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableSelf(self).SetHighAngularXLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(MonoObject* self, SoftJointLimit& value)
{
    value = ConfigurableSelf(self).GetAngularYLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(MonoObject* self, const SoftJointLimit& value)
{
    // Angular y has one record instead of a low and high pair, and angular z is handled the same
    // way.
    ConfigurableSelf(self).SetAngularYLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(MonoObject* self, SoftJointLimit& value)
{
    value = ConfigurableSelf(self).GetAngularZLimit();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableSelf(self).SetAngularZLimit(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(MonoObject* self, Vector3f& value)
{
    value = ConfigurableSelf(self).GetTargetPosition();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(MonoObject* self, const Vector3f& value)
{
    // Setting a target does not touch the drives here, so a script that wants the joint to move
    // towards it sets up the matching drive as well.
    ConfigurableSelf(self).SetTargetPosition(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(MonoObject* self, Vector3f& value)
{
    value = ConfigurableSelf(self).GetTargetVelocity();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(MonoObject* self, const Vector3f& value)
{
    // Position and velocity targets are separate vectors; assigning one does not clear the other
    // at this level.
    ConfigurableSelf(self).SetTargetVelocity(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(MonoObject* self, JointDrive& value)
{
    value = ConfigurableSelf(self).GetDrive(0);
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(MonoObject* self, const JointDrive& value)
{
    // The whole drive record for index 0 is replaced. To change one field without losing the
    // others, a script reads the drive, edits it and assigns it back.
    ConfigurableSelf(self).SetDrive(0, value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(MonoObject* self, JointDrive& value)
{
    value = ConfigurableSelf(self).GetDrive(1);
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableSelf(self).SetDrive(1, value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(MonoObject* self, JointDrive& value)
{
    value = ConfigurableSelf(self).GetDrive(2);
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableSelf(self).SetDrive(2, value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(MonoObject* self, Quaternionf& value)
{
    value = ConfigurableSelf(self).GetTargetRotation();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(MonoObject* self, const Quaternionf& value)
{
    // The quaternion is not normalised here, so one that is not of unit length reaches the
    // component as given.
    ConfigurableSelf(self).SetTargetRotation(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(MonoObject* self, Vector3f& value)
{
    value = ConfigurableSelf(self).GetTargetAngularVelocity();
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(MonoObject* self, const Vector3f& value)
{
    ConfigurableSelf(self).SetTargetAngularVelocity(value);
}
int ConfigurableJoint_Get_Custom_PropRotationDriveMode(MonoObject* self)
{
    return ConfigurableSelf(self).GetRotationDriveMode();
}
void ConfigurableJoint_Set_Custom_PropRotationDriveMode(MonoObject* self, int value)
{
    // The mode is an int passed on unchecked. No drive setter here looks at it, so the angular X
    // and YZ drives and the slerp drive can be assigned in whatever mode the joint is.
    ConfigurableSelf(self).SetRotationDriveMode(value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(MonoObject* self, JointDrive& value)
{
    value = ConfigurableSelf(self).GetDrive(3);
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(MonoObject* self, const JointDrive& value)
{
    // Drive 3 is angular X, continuing after the linear drives 0 to 2.
    ConfigurableSelf(self).SetDrive(3, value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(MonoObject* self, JointDrive& value)
{
    value = ConfigurableSelf(self).GetDrive(4);
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(MonoObject* self, const JointDrive& value)
{
    // One drive covers angular y and z together, so drive indices stop matching motion indices
    // from here on.
    ConfigurableSelf(self).SetDrive(4, value);
}
void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(MonoObject* self, JointDrive& value)
{
    value = ConfigurableSelf(self).GetDrive(5);
}
void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(MonoObject* self, const JointDrive& value)
{
    // Drive 5 is the slerp drive, whereas motion 5 is angular z; the two index sets must not be
    // mixed.
    ConfigurableSelf(self).SetDrive(5, value);
}
int ConfigurableJoint_Get_Custom_PropProjectionMode(MonoObject* self)
{
    return ConfigurableSelf(self).GetProjectionMode();
}
void ConfigurableJoint_Set_Custom_PropProjectionMode(MonoObject* self, int value)
{
    // Projection is chosen by an int mode here, where the character joint has a plain on and off
    // switch, so the two properties cannot stand in for each other.
    ConfigurableSelf(self).SetProjectionMode(value);
}
float ConfigurableJoint_Get_Custom_PropProjectionDistance(MonoObject* self)
{
    return ConfigurableSelf(self).GetProjectionDistance();
}
void ConfigurableJoint_Set_Custom_PropProjectionDistance(MonoObject* self, float value)
{
    ConfigurableSelf(self).SetProjectionDistance(value);
}
float ConfigurableJoint_Get_Custom_PropProjectionAngle(MonoObject* self)
{
    return ConfigurableSelf(self).GetProjectionAngle();
}
void ConfigurableJoint_Set_Custom_PropProjectionAngle(MonoObject* self, float value)
{
    // Assigned without a look at the projection mode, just as the distance above is, so the three
    // projection settings can be made in whichever order suits the script.
    ConfigurableSelf(self).SetProjectionAngle(value);
}
bool ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(MonoObject* self)
{
    return ConfigurableSelf(self).GetConfiguredInWorldSpace();
}
void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(MonoObject* self, bool value)
{
    // No axis or anchor is converted at this level when the switch changes; the call carries the
    // flag alone.
    ConfigurableSelf(self).SetConfiguredInWorldSpace(value);
}
bool ConfigurableJoint_Get_Custom_PropSwapBodies(MonoObject* self) { return ConfigurableSelf(self).GetSwapBodies(); }
void ConfigurableJoint_Set_Custom_PropSwapBodies(MonoObject* self, bool value)
{
    // The flag alone is passed on. The connected body property is not exchanged by this binding.
    ConfigurableSelf(self).SetSwapBodies(value);
}
} // namespace

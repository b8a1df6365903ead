// KavriEngine.Animator: the Animator component's calls (the common shape of engine objects):
// its settings and controller, parameters by name or hash (failures answer neutrally and log
// nothing), layers, state, transition and clip queries, Play and CrossFade, root motion, and the
// immediate update. KavriEngine.AnimatorClipInfo: the clip behind an instance ID. Records cross
// in the managed layouts (AnimatorControl.h). The recorder's calls drive AnimatorRecording.cpp;
// the humanoid calls (body, IK, look-at, targets, target matching) are AnimatorHumanoid.h's.
#include <cmath>
#include <cstdio>
#include <cstring>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorAvatarQueries.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Component/AnimatorHumanoid.h"
#include "Runtime/Animator/Component/AnimatorManager.h"
#include "Runtime/Animator/Component/AnimatorStatistics.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// Resolves the managed self to its native component through one shared conversion. The getters,
// setters and queries below start from this reference, so a change to how self is resolved belongs
// here and not in the single calls.
Animator& AnimatorSelf(MonoObject* self) { return ScriptingSelf<Animator>(self); }

// Gives the key under which the name-based calls look up a parameter. A null managed string
// becomes 0 without being converted, so the caller still passes a defined number on to the lookup.
// The ...String and ...ID variants differ just in this step and then meet in the same function.
uint32_t HashOf(const ICallString& name) { return name.IsNull() ? 0 : AnimatorStringToHash(name.AsUTF8().c_str()); }

// Takes the text through its C string, so the managed string ends at the first zero character, if
// the text holds one.
MonoString* ToManagedString(const std::string& text) { return scripting_string_new(text.c_str()); }

// May return null; callers have to test the pointer before they read a class from it, as
// ClipInfoArray does.
const CommonScriptingClasses* Classes() { return GetCommonScriptingClassesPtr(); }

// The root accumulated by root motion, when the Animator is bound.
AvatarMemory* RootMemory(MonoObject* self) { return AnimatorSelf(self).GetEvaluation().m_AvatarMemory; }

// Copies the clip records into a managed array as raw bytes, with the native struct's size as the
// element size. AnimatorClipInfo must therefore keep the size and field order of its managed
// counterpart; a field added on one side only would shift the elements that follow the first.
MonoArray* ClipInfoArray(const std::vector<AnimatorClipInfo>& clips)
{
    const CommonScriptingClasses* classes = Classes();
    // The class is read only when the table of common classes is there; otherwise a null class is
    // handed to NewManagedValueArray.
    return NewManagedValueArray(classes != nullptr ? classes->animatorClipInfo : nullptr, clips.data(), clips.size(),
                                sizeof(AnimatorClipInfo));
}

// Finds where a named field lives inside a managed object. The class is taken from the object
// itself, and Mono's field offset counts from the start of the object, header included, so it is
// added to the object pointer directly. Null means that the class has no field of that name. The
// pointer leads into the managed object, so use it at once and don't keep it.
void* FieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

// Writes a plain value into a named field, and does nothing when the field isn't found. The number
// of bytes is the size of T, not that of the managed field, so the caller must pass a type as wide
// as the field; a wider one would overwrite whatever lies behind it. Not for references, which
// need StoreReference.
template<class T> void StoreField(MonoObject* object, const char* name, const T& value)
{
    // The slot is an untyped address, and memcpy writes to it without assuming that a T object
    // lives there or how it is aligned.
    if (void* slot = FieldSlot(object, name))
        std::memcpy(slot, &value, sizeof(value));
}

// Writes an object reference into a named field through the runtime's write barrier. A plain
// pointer store would hide the new reference from a generational collector, which could then free
// or move the value while the field still points to it.
void StoreReference(MonoObject* object, const char* name, MonoObject* value)
{
    if (void* slot = FieldSlot(object, name))
    {
        // The cast gives the runtime's function pointer the signature it is called with: first the
        // address of the slot, then the value. The two must stay in that order.
        typedef void (*StoreFunction)(void* slot, MonoObject* value);
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
    }
}

// --- AnimatorClipInfo ---
MonoObject* AnimatorClipInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID)
{
    // Starts from the bare ID that the managed record carries. Wrapping it in a PPtr leaves
    // finding the clip to the object system, so no native pointer has to be stored in the record.
    return Scripting::ScriptingWrapperFor(PPtr<AnimationClip>(instanceID));
}

// --- Avatar and humanoid: the body, IK, look-at, targets and target matching ---
namespace
{
// The vector form fills the fourth lane with 0, so (1, 2, 3) becomes {1, 2, 3, 0}. The quaternion
// overload has a real fourth component and keeps it.
float4 ToFloat4(const Vector3f& v) { return float4{v.x, v.y, v.z, 0.0f}; }
float4 ToFloat4(const Quaternionf& q) { return float4{q.x, q.y, q.z, q.w}; }
// Drops the fourth lane, so a vector that goes through ToFloat4 and back is unchanged.
Vector3f ToVector3(const float4& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf ToQuaternion(const float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

// The managed MatchTargetWeightMask: position weights per axis, then the rotation weight.
struct ManagedMatchTargetWeightMask
{
    // MatchTarget copies the managed bytes straight over this struct, so the order and the types
    // of both fields are part of the contract with the managed side. Neither may be reordered,
    // widened or preceded by another field.
    Vector3f positionXYZWeight;
    float rotationWeight;
};
} // namespace

bool Animator_Get_Custom_PropIsOptimizable(MonoObject* self) { return AnimatorIsOptimizable(AnimatorSelf(self)); }
bool Animator_Get_Custom_PropIsHuman(MonoObject* self) { return AnimatorIsHuman(AnimatorSelf(self)); }
bool Animator_Get_Custom_PropHasRootMotion(MonoObject* self) { return AnimatorHasRootMotion(AnimatorSelf(self)); }
float Animator_Get_Custom_PropHumanScale(MonoObject* self) { return AnimatorHumanScale(AnimatorSelf(self)); }
float Animator_Get_Custom_PropLeftFeetBottomHeight(MonoObject* self)
{
    // The flag picks the foot: true for the left here, false for the right in the next getter.
    return AnimatorFeetBottomHeight(AnimatorSelf(self), true);
}
float Animator_Get_Custom_PropRightFeetBottomHeight(MonoObject* self)
{
    return AnimatorFeetBottomHeight(AnimatorSelf(self), false);
}
void Animator_CUSTOM_INTERNAL_get_bodyPosition(MonoObject* self, Vector3f& value)
{
    // The humanoid functions work on float4, so this getter and the similar ones below convert on
    // the way out, while the setters convert on the way in. No arithmetic is done here.
    value = ToVector3(GetAnimatorBodyPosition(AnimatorSelf(self)));
}
void Animator_CUSTOM_INTERNAL_set_bodyPosition(MonoObject* self, const Vector3f& value)
{
    SetAnimatorBodyPosition(AnimatorSelf(self), ToFloat4(value));
}
void Animator_CUSTOM_INTERNAL_get_bodyRotation(MonoObject* self, Quaternionf& value)
{
    value = ToQuaternion(GetAnimatorBodyRotation(AnimatorSelf(self)));
}
void Animator_CUSTOM_INTERNAL_set_bodyRotation(MonoObject* self, const Quaternionf& value)
{
    SetAnimatorBodyRotation(AnimatorSelf(self), ToFloat4(value));
}
Vector3f Animator_CUSTOM_GetIKPositionInternal(MonoObject* self, int32_t index)
{
    // One pair of functions, GetAnimatorIK and SetAnimatorIK, serves positions, rotations, hints
    // and their weights. The constant picks the quantity and thereby how the float4 is to be read,
    // so the constant and the conversion around it have to be changed together. The index is
    // passed on unchecked by this call.
    return ToVector3(GetAnimatorIK(AnimatorSelf(self), index, kIKPosition));
}
void Animator_CUSTOM_INTERNAL_CALL_SetIKPositionInternal(MonoObject* self, int32_t index, const Vector3f& value)
{
    SetAnimatorIK(AnimatorSelf(self), index, kIKPosition, ToFloat4(value));
}
Quaternionf Animator_CUSTOM_GetIKRotationInternal(MonoObject* self, int32_t index)
{
    return ToQuaternion(GetAnimatorIK(AnimatorSelf(self), index, kIKRotation));
}
void Animator_CUSTOM_INTERNAL_CALL_SetIKRotationInternal(MonoObject* self, int32_t index, const Quaternionf& value)
{
    SetAnimatorIK(AnimatorSelf(self), index, kIKRotation, ToFloat4(value));
}
Vector3f Animator_CUSTOM_GetIKHintPositionInternal(MonoObject* self, int32_t index)
{
    return ToVector3(GetAnimatorIK(AnimatorSelf(self), index, kIKHintPosition));
}
void Animator_CUSTOM_INTERNAL_CALL_SetIKHintPositionInternal(MonoObject* self, int32_t index, const Vector3f& value)
{
    SetAnimatorIK(AnimatorSelf(self), index, kIKHintPosition, ToFloat4(value));
}
float Animator_CUSTOM_GetIKPositionWeightInternal(MonoObject* self, int32_t index)
{
    // A weight is a single number and travels in the x lane; the other lanes are ignored when
    // reading.
    return GetAnimatorIK(AnimatorSelf(self), index, kIKPositionWeight).x;
}
void Animator_CUSTOM_SetIKPositionWeightInternal(MonoObject* self, int32_t index, float value)
{
    // Packs the weight to match the getter above: 0.5 is sent as {0.5, 0, 0, 0} and read back from
    // x as 0.5.
    SetAnimatorIK(AnimatorSelf(self), index, kIKPositionWeight, float4{value, 0, 0, 0});
}
float Animator_CUSTOM_GetIKRotationWeightInternal(MonoObject* self, int32_t index)
{
    return GetAnimatorIK(AnimatorSelf(self), index, kIKRotationWeight).x;
}
void Animator_CUSTOM_SetIKRotationWeightInternal(MonoObject* self, int32_t index, float value)
{
    SetAnimatorIK(AnimatorSelf(self), index, kIKRotationWeight, float4{value, 0, 0, 0});
}
float Animator_CUSTOM_GetHintWeightPositionInternal(MonoObject* self, int32_t index)
{
    // Hint weights use the same x lane convention as the goal weights, under their own constant.
    return GetAnimatorIK(AnimatorSelf(self), index, kIKHintPositionWeight).x;
}
void Animator_CUSTOM_SetIKHintPositionWeightInternal(MonoObject* self, int32_t index, float value)
{
    SetAnimatorIK(AnimatorSelf(self), index, kIKHintPositionWeight, float4{value, 0, 0, 0});
}
void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPositionInternal(MonoObject* self, const Vector3f& value)
{
    SetAnimatorLookAtPosition(AnimatorSelf(self), ToFloat4(value));
}
void Animator_CUSTOM_SetLookAtWeightInternal(MonoObject* self, float weight, float body, float head, float eyes,
                                             float clamp)
{
    // All five weights are plain floats, so the compiler won't notice two of them being swapped;
    // keep the order weight, body, head, eyes, clamp.
    SetAnimatorLookAtWeight(AnimatorSelf(self), weight, body, head, eyes, clamp);
}
bool Animator_CUSTOM_CheckIfInIKPassInternal(MonoObject* self) { return AnimatorInIKPass(AnimatorSelf(self)); }
void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(MonoObject* self, const Vector3f& position, const Quaternionf& rotation,
                                               int32_t index, const void* weightMask, float start, float end)
{
    // The mask used when no weightMask is passed: full position weight on each axis and no
    // rotation weight, so the match moves to the position and leaves the rotation out.
    ManagedMatchTargetWeightMask mask{Vector3f(1, 1, 1), 0.0f};
    // The argument is an untyped pointer that may be null. When it is there, it must point to at
    // least sizeof(mask) readable bytes, and the copy replaces all four default weights, not just
    // some of them.
    if (weightMask != nullptr)
        std::memcpy(&mask, weightMask, sizeof(mask));
    // The mask is split up again here: the axis weights go as a float4 with a fourth lane of 0,
    // the rotation weight as a separate float.
    AnimatorMatchTarget(AnimatorSelf(self), ToFloat4(position), ToFloat4(rotation), index,
                        ToFloat4(mask.positionXYZWeight), mask.rotationWeight, start, end);
}
void Animator_CUSTOM_InterruptMatchTarget(MonoObject* self, bool complete)
{
    AnimatorInterruptMatchTarget(AnimatorSelf(self), complete);
}
bool Animator_Get_Custom_PropIsMatchingTarget(MonoObject* self) { return AnimatorIsMatchingTarget(AnimatorSelf(self)); }
void Animator_CUSTOM_SetTarget(MonoObject* self, int32_t index, float time)
{
    SetAnimatorTarget(AnimatorSelf(self), index, time);
}
Vector3f Animator_Get_Custom_PropTargetPosition(MonoObject* self)
{
    return ToVector3(GetAnimatorTargetPosition(AnimatorSelf(self)));
}
Quaternionf Animator_Get_Custom_PropTargetRotation(MonoObject* self)
{
    return ToQuaternion(GetAnimatorTargetRotation(AnimatorSelf(self)));
}
Vector3f Animator_Get_Custom_PropPivotPosition(MonoObject* self)
{
    return ToVector3(GetAnimatorPivotPosition(AnimatorSelf(self)));
}
float Animator_Get_Custom_PropPivotWeight(MonoObject* self)
{
    // The memory is null while the Animator isn't bound, and the weight then reads as 0.
    const AvatarMemory* memory = RootMemory(self);
    return memory != nullptr ? memory->m_PivotWeight : 0.0f;
}
// The comma operator resolves self first and drops the result, so self takes the same path as in
// the other calls. The answer is false whatever second object is passed.
bool Animator_CUSTOM_IsControlled(MonoObject* self, MonoObject*) { return AnimatorSelf(self), false; }
bool Animator_CUSTOM_IsBoneTransform(MonoObject* self, MonoObject* transform)
{
    return AnimatorIsBoneTransform(AnimatorSelf(self), ScriptingObjectArgument<Transform>(transform));
}
MonoObject* Animator_Get_Custom_PropAvatarRoot(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(AnimatorAvatarRoot(AnimatorSelf(self)));
}
MonoObject* Animator_CUSTOM_GetBoneTransform(MonoObject* self, int32_t humanBoneId)
{
    return Scripting::ScriptingWrapperFor(AnimatorBoneTransform(AnimatorSelf(self), humanBoneId));
}
MonoObject* Animator_Get_Custom_PropAvatar(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(AnimatorSelf(self).GetAvatar()));
}
void Animator_Set_Custom_PropAvatar(MonoObject* self, MonoObject* avatar)
{
    // The Animator receives a PPtr built from the instance ID, not the native pointer. Without a
    // native object the ID is 0, which is how a script clears the avatar by assigning null.
    const Avatar* native = ScriptingObjectArgument<Avatar>(avatar);
    AnimatorSelf(self).SetAvatar(PPtr<Avatar>(native != nullptr ? native->GetInstanceID() : 0));
}

// --- The avatar input's switches: stored while bound ---
bool Animator_Get_Custom_PropStabilizeFeet(MonoObject* self)
{
    const Animator& animator = AnimatorSelf(self);
    // The && matters: the evaluation's input is read only once the Animator is initialized, and
    // before that the answer is false.
    return animator.IsInitialized() && animator.GetEvaluation().m_Input.m_StabilizeFeet;
}
void Animator_Set_Custom_PropStabilizeFeet(MonoObject* self, bool value)
{
    Animator& animator = AnimatorSelf(self);
    // A value set before initialization is dropped, not remembered. Setting true on an unbound
    // Animator and reading it back gives false, so a script has to set it again once the Animator
    // is bound.
    if (animator.IsInitialized())
        animator.GetEvaluation().m_Input.m_StabilizeFeet = value;
}
bool Animator_Get_Custom_PropLayersAffectMassCenter(MonoObject* self)
{
    const Animator& animator = AnimatorSelf(self);
    return animator.IsInitialized() && animator.GetEvaluation().m_Input.m_LayersAffectMassCenter;
}
void Animator_Set_Custom_PropLayersAffectMassCenter(MonoObject* self, bool value)
{
    Animator& animator = AnimatorSelf(self);
    if (animator.IsInitialized())
        animator.GetEvaluation().m_Input.m_LayersAffectMassCenter = value;
}
float Animator_Get_Custom_PropFeetPivotActive(MonoObject* self)
{
    const Animator& animator = AnimatorSelf(self);
    // Same guard as for the two switches above, with 0 as the answer while unbound.
    return animator.IsInitialized() ? animator.GetEvaluation().m_Input.m_FeetPivotActive : 0.0f;
}
void Animator_Set_Custom_PropFeetPivotActive(MonoObject* self, float value)
{
    Animator& animator = AnimatorSelf(self);
    if (animator.IsInitialized())
        animator.GetEvaluation().m_Input.m_FeetPivotActive = value;
}

// --- Root motion ---
bool Animator_Get_Custom_PropIsRootPositionOrRotationControlledByCurves(MonoObject* self)
{
    const AnimatorBoundTargets* targets = AnimatorSelf(self).GetEvaluation().m_BoundTargets;
    // An index of 0 or more means that a curve is bound to that part of the root, and one of the
    // two is enough. With a position index of 3 and a rotation index of -1 the answer is true;
    // with both at -1, or with no bound targets at all, it is false.
    return targets != nullptr && (targets->m_RootPositionIndex >= 0 || targets->m_RootRotationIndex >= 0);
}
Vector3f Animator_Get_Custom_PropDeltaPosition(MonoObject* self) { return AnimatorSelf(self).GetDeltaPosition(); }
Quaternionf Animator_Get_Custom_PropDeltaRotation(MonoObject* self) { return AnimatorSelf(self).GetDeltaRotation(); }
Vector3f Animator_Get_Custom_PropVelocity(MonoObject* self) { return AnimatorSelf(self).GetVelocity(); }
Vector3f Animator_Get_Custom_PropAngularVelocity(MonoObject* self) { return AnimatorSelf(self).GetAngularVelocity(); }
void Animator_CUSTOM_INTERNAL_get_rootPosition(MonoObject* self, Vector3f& value)
{
    const AvatarMemory* memory = RootMemory(self);
    // Unbound Animators report the origin, so the out parameter is written on both paths and the
    // caller never reads a stale value.
    value = memory != nullptr ? Vector3f(memory->m_AvatarX.t.x, memory->m_AvatarX.t.y, memory->m_AvatarX.t.z)
                              : Vector3f(0, 0, 0);
}
void Animator_CUSTOM_INTERNAL_set_rootPosition(MonoObject* self, const Vector3f& value)
{
    // Replaces only the translation of the accumulated root and leaves its rotation as it was.
    // Without the memory there is nowhere to keep the value, and the call does nothing.
    if (AvatarMemory* memory = RootMemory(self))
        memory->m_AvatarX.t = float4{value.x, value.y, value.z, 0.0f};
}
void Animator_CUSTOM_INTERNAL_get_rootRotation(MonoObject* self, Quaternionf& value)
{
    const AvatarMemory* memory = RootMemory(self);
    // The fallback is the identity and not four zeros, because a zero quaternion isn't a rotation
    // and would spoil any product it enters.
    value = memory != nullptr ? Quaternionf(memory->m_AvatarX.q.x, memory->m_AvatarX.q.y, memory->m_AvatarX.q.z,
                                            memory->m_AvatarX.q.w)
                              : Quaternionf::identity();
}
void Animator_CUSTOM_INTERNAL_set_rootRotation(MonoObject* self, const Quaternionf& value)
{
    // Stores the four components as given, without normalizing them; the caller is expected to
    // pass a unit quaternion.
    if (AvatarMemory* memory = RootMemory(self))
        memory->m_AvatarX.q = float4{value.x, value.y, value.z, value.w};
}
float Animator_Get_Custom_PropGravityWeight(MonoObject* self)
{
    const MotionOutput* motion = AnimatorSelf(self).GetEvaluation().m_Output.m_MotionOutput;
    // The motion output is a pointer that can be null, and no output counts as no gravity weight.
    return motion != nullptr ? motion->m_GravityWeight : 0.0f;
}

// --- Settings ---
bool Animator_Get_Custom_PropApplyRootMotion(MonoObject* self) { return AnimatorSelf(self).GetApplyRootMotion(); }
void Animator_Set_Custom_PropApplyRootMotion(MonoObject* self, bool value)
{
    AnimatorSelf(self).SetApplyRootMotion(value);
}
bool Animator_Get_Custom_PropLinearVelocityBlending(MonoObject* self)
{
    return AnimatorSelf(self).GetLinearVelocityBlending();
}
void Animator_Set_Custom_PropLinearVelocityBlending(MonoObject* self, bool value)
{
    AnimatorSelf(self).SetLinearVelocityBlending(value);
}
int32_t Animator_Get_Custom_PropUpdateMode(MonoObject* self) { return AnimatorSelf(self).GetUpdateMode(); }
void Animator_Set_Custom_PropUpdateMode(MonoObject* self, int32_t mode) { AnimatorSelf(self).SetUpdateMode(mode); }
bool Animator_Get_Custom_PropHasTransformHierarchy(MonoObject* self)
{
    return AnimatorSelf(self).GetHasTransformHierarchy();
}
bool Animator_Get_Custom_PropAllowConstantClipSamplingOptimization(MonoObject* self)
{
    return AnimatorSelf(self).GetAllowConstantClipSamplingOptimization();
}
void Animator_Set_Custom_PropAllowConstantClipSamplingOptimization(MonoObject* self, bool value)
{
    AnimatorSelf(self).SetAllowConstantClipSamplingOptimization(value);
}
float Animator_Get_Custom_PropSpeed(MonoObject* self) { return AnimatorSelf(self).GetSpeed(); }
void Animator_Set_Custom_PropSpeed(MonoObject* self, float speed) { AnimatorSelf(self).SetSpeed(speed); }
int32_t Animator_Get_Custom_PropCullingMode(MonoObject* self) { return AnimatorSelf(self).GetCullingMode(); }
void Animator_Set_Custom_PropCullingMode(MonoObject* self, int32_t mode) { AnimatorSelf(self).SetCullingMode(mode); }
bool Animator_Get_Custom_PropLogWarnings(MonoObject* self) { return AnimatorSelf(self).GetLogWarnings(); }
void Animator_Set_Custom_PropLogWarnings(MonoObject* self, bool value) { AnimatorSelf(self).SetLogWarnings(value); }
bool Animator_Get_Custom_PropFireEvents(MonoObject* self) { return AnimatorSelf(self).GetFireEvents(); }
void Animator_Set_Custom_PropFireEvents(MonoObject* self, bool value) { AnimatorSelf(self).SetFireEvents(value); }
MonoObject* Animator_Get_Custom_PropRuntimeAnimatorController(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(AnimatorSelf(self).GetRuntimeAnimatorController()));
}
void Animator_Set_Custom_PropRuntimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    // Handled like the avatar: the controller is passed by instance ID, and null becomes ID 0,
    // which leaves the Animator without a controller.
    const RuntimeAnimatorController* native = ScriptingObjectArgument<RuntimeAnimatorController>(controller);
    AnimatorSelf(self).SetRuntimeAnimatorController(
        PPtr<RuntimeAnimatorController>(native != nullptr ? native->GetInstanceID() : 0));
}
void Animator_CUSTOM_Rebind(MonoObject* self) { AnimatorSelf(self).Rebind(); }
void Animator_CUSTOM_Update(MonoObject* self, float deltaTime)
{
    // UpdateAnimators takes an array of pointers and a count. The address of this local pointer
    // serves as an array of one, so it has to outlive the call, which it does.
    Animator* animator = &AnimatorSelf(self);
    // The manager can be absent; the update is then skipped silently.
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->UpdateAnimators(&animator, 1, deltaTime, 0.0f, true, true);
}
bool Animator_Get_Custom_PropIsInManagerList(MonoObject* self)
{
    const Animator& animator = AnimatorSelf(self);
    // -1 marks "not in this list", and the Animator may be in either one. An update index of 0 is
    // a valid position, so the test has to be against -1 and not for a nonzero value.
    return animator.m_UpdateListIndex != -1 || animator.m_PhysicsListIndex != -1;
}
MonoString* Animator_CUSTOM_GetStats(MonoObject* self)
{
    return scripting_string_new(GetAnimatorStats(AnimatorSelf(self)).c_str());
}

// --- Behaviours: with the dispatch hooks (KavriEngineAnimatorBehaviours.cpp) ---

// --- The recorder ---
void Animator_CUSTOM_StartPlayback(MonoObject* self) { AnimatorSelf(self).StartPlayback(); }
void Animator_CUSTOM_StartRecording(MonoObject* self, int32_t frameCount)
{
    AnimatorSelf(self).StartRecording(frameCount);
}
void Animator_CUSTOM_StopRecorder(MonoObject* self) { AnimatorSelf(self).StopRecorder(); }
float Animator_Get_Custom_PropPlaybackTime(MonoObject* self) { return AnimatorSelf(self).GetPlaybackTime(); }
void Animator_Set_Custom_PropPlaybackTime(MonoObject* self, float time) { AnimatorSelf(self).SetPlaybackTime(time); }
float Animator_Get_Custom_PropRecorderStartTime(MonoObject* self)
{
    // The start and stop times are read from the recorder itself, while the playback time above is
    // kept by the Animator.
    return AnimatorSelf(self).GetRecorder().GetStartTime();
}
float Animator_Get_Custom_PropRecorderStopTime(MonoObject* self)
{
    return AnimatorSelf(self).GetRecorder().GetStopTime();
}
// The recorder's times are the recorded frames': setting them changes nothing.
void Animator_Set_Custom_PropRecorderTime(MonoObject* self, float) { AnimatorSelf(self); }
int32_t Animator_Get_Custom_PropRecorderMode(MonoObject* self) { return AnimatorSelf(self).GetRecorderMode(); }

// --- Parameters ---
int32_t Animator_CUSTOM_StringToHash(ICallString name) { return int32_t(HashOf(name)); }
void Animator_CUSTOM_SetFloatString(MonoObject* self, ICallString name, float value)
{
    SetAnimatorFloat(AnimatorSelf(self), HashOf(name), value);
}
void Animator_CUSTOM_SetFloatID(MonoObject* self, int32_t id, float value)
{
    // The ID is the signed form of the hash that StringToHash returned, and the cast restores its
    // bits. A hash of 0x80000001 reaches the script as -2147483647 and becomes 0x80000001 again
    // here, so negative IDs are ordinary ones.
    SetAnimatorFloat(AnimatorSelf(self), uint32_t(id), value);
}
float Animator_CUSTOM_GetFloatString(MonoObject* self, ICallString name)
{
    // The getter fills this variable by reference and its own result isn't looked at. The starting
    // value is therefore what the script sees when the lookup writes nothing; without it the call
    // would return an undefined number. The bool and integer getters rely on the same pattern.
    float value = 0.0f;
    GetAnimatorFloat(AnimatorSelf(self), HashOf(name), value);
    return value;
}
float Animator_CUSTOM_GetFloatID(MonoObject* self, int32_t id)
{
    float value = 0.0f;
    GetAnimatorFloat(AnimatorSelf(self), uint32_t(id), value);
    return value;
}
void Animator_CUSTOM_SetBoolString(MonoObject* self, ICallString name, bool value)
{
    SetAnimatorBool(AnimatorSelf(self), HashOf(name), value);
}
void Animator_CUSTOM_SetBoolID(MonoObject* self, int32_t id, bool value)
{
    SetAnimatorBool(AnimatorSelf(self), uint32_t(id), value);
}
bool Animator_CUSTOM_GetBoolString(MonoObject* self, ICallString name)
{
    bool value = false;
    GetAnimatorBool(AnimatorSelf(self), HashOf(name), value);
    return value;
}
bool Animator_CUSTOM_GetBoolID(MonoObject* self, int32_t id)
{
    bool value = false;
    GetAnimatorBool(AnimatorSelf(self), uint32_t(id), value);
    return value;
}
void Animator_CUSTOM_SetIntegerString(MonoObject* self, ICallString name, int32_t value)
{
    SetAnimatorInteger(AnimatorSelf(self), HashOf(name), value);
}
void Animator_CUSTOM_SetIntegerID(MonoObject* self, int32_t id, int32_t value)
{
    SetAnimatorInteger(AnimatorSelf(self), uint32_t(id), value);
}
int32_t Animator_CUSTOM_GetIntegerString(MonoObject* self, ICallString name)
{
    int32_t value = 0;
    GetAnimatorInteger(AnimatorSelf(self), HashOf(name), value);
    return value;
}
int32_t Animator_CUSTOM_GetIntegerID(MonoObject* self, int32_t id)
{
    int32_t value = 0;
    GetAnimatorInteger(AnimatorSelf(self), uint32_t(id), value);
    return value;
}
void Animator_CUSTOM_SetTriggerString(MonoObject* self, ICallString name)
{
    // Triggers have no storage path of their own here: setting one writes true through the bool
    // setter, and resetting it writes false.
    SetAnimatorBool(AnimatorSelf(self), HashOf(name), true);
}
void Animator_CUSTOM_SetTriggerID(MonoObject* self, int32_t id)
{
    SetAnimatorBool(AnimatorSelf(self), uint32_t(id), true);
}
void Animator_CUSTOM_ResetTriggerString(MonoObject* self, ICallString name)
{
    SetAnimatorBool(AnimatorSelf(self), HashOf(name), false);
}
void Animator_CUSTOM_ResetTriggerID(MonoObject* self, int32_t id)
{
    SetAnimatorBool(AnimatorSelf(self), uint32_t(id), false);
}
bool Animator_CUSTOM_IsParameterControlledByCurveString(MonoObject* self, ICallString name)
{
    // The query answers with a code, not a bool. Comparing it with this one constant turns every
    // other outcome into false, whereas converting the code directly could make some of them count
    // as true.
    return IsAnimatorParameterControlledByCurve(AnimatorSelf(self), HashOf(name)) == kParameterControlledByCurve;
}
bool Animator_CUSTOM_IsParameterControlledByCurveID(MonoObject* self, int32_t id)
{
    return IsAnimatorParameterControlledByCurve(AnimatorSelf(self), uint32_t(id)) == kParameterControlledByCurve;
}
void Animator_CUSTOM_SetFloatStringDamp(MonoObject* self, ICallString name, float value, float dampTime,
                                        float deltaTime)
{
    // Both damped variants hand the target value, the damping time and the time step on unchanged;
    // the smoothing itself is done by SetAnimatorFloatDamped.
    SetAnimatorFloatDamped(AnimatorSelf(self), HashOf(name), value, dampTime, deltaTime);
}
void Animator_CUSTOM_SetFloatIDDamp(MonoObject* self, int32_t id, float value, float dampTime, float deltaTime)
{
    SetAnimatorFloatDamped(AnimatorSelf(self), uint32_t(id), value, dampTime, deltaTime);
}
// Builds one managed object for each value of the controller, in the controller's order, with its
// name, type and default value. The defaults come from the controller's constant data and not from
// the running state, so a parameter changed by a script still reports its original default.
MonoArray* Animator_Get_Custom_PropParameters(MonoObject* self)
{
    const Animator& animator = AnimatorSelf(self);
    MonoClass* klass = MonoManager::FindClassByName("KavriEngine.dll", "KavriEngine", "AnimatorControllerParameter");
    // Without the managed class not even an empty array can be made, so this case returns null.
    if (klass == nullptr)
        return nullptr;
    // Has to come before the controller constant is dereferenced below. An unbound Animator gives
    // an empty array, which scripts can loop over without a null test.
    if (!animator.IsInitialized())
        return scripting_array_new(klass, 0);
    const ControllerConstant& controller = *animator.GetEvaluation().m_ControllerConstant;
    const ValueArrayConstant& values = *controller.m_Values;
    const ValueArray& defaults = *controller.m_DefaultValues;
    // The array has exactly one slot per value, and the loop fills each slot once, so no null
    // elements are left.
    MonoArray* result = scripting_array_new(klass, values.m_ValueArray.count);
    for (uint32_t i = 0; i < values.m_ValueArray.count; ++i)
    {
        const ValueConstant& value = values.m_ValueArray[i];
        MonoObject* parameter = scripting_object_new(klass);
        // The controller constant identifies the value by hash, so the name is looked up from
        // m_ID. It is an object reference and has to go through the write barrier, unlike the
        // plain fields below.
        StoreReference(parameter, "m_Name",
                       reinterpret_cast<MonoObject*>(ToManagedString(ResolveAnimatorHash(animator, value.m_ID))));
        // The cast fixes the width at four bytes, because StoreField copies as many bytes as its
        // argument has.
        StoreField(parameter, "m_Type", int32_t(value.m_Type));
        // Defaults are kept in one array per type, and m_Index counts within that array, not
        // within the parameter list. For a float, a bool and a second float, the third parameter
        // has i = 2 but m_Index = 1 and reads m_FloatValues[1]. An index past the end stores
        // nothing, and the field stays as it was in the new object.
        if (value.m_Type == kFloatValueType && value.m_Index < defaults.m_FloatValues.count)
            StoreField(parameter, "m_DefaultFloat", defaults.m_FloatValues[value.m_Index]);
        if (value.m_Type == kIntValueType && value.m_Index < defaults.m_IntValues.count)
            StoreField(parameter, "m_DefaultInt", defaults.m_IntValues[value.m_Index]);
        // The three type tests exclude each other, so at most one default field is written per
        // parameter. A type that matches none of them gets its name and type only.
        if (value.m_Type == kBoolValueType && value.m_Index < defaults.m_BoolValues.count)
            StoreField(parameter, "m_DefaultBool", defaults.m_BoolValues[value.m_Index]);
        scripting_array_set_ref(result, i, parameter);
    }
    return result;
}
MonoString* Animator_CUSTOM_ResolveHash(MonoObject* self, int32_t hash)
{
    return ToManagedString(ResolveAnimatorHash(AnimatorSelf(self), uint32_t(hash)));
}

// --- Layers and states ---
int32_t Animator_Get_Custom_PropLayerCount(MonoObject* self) { return GetAnimatorLayerCount(AnimatorSelf(self)); }
MonoString* Animator_CUSTOM_GetLayerName(MonoObject* self, int32_t layer)
{
    return ToManagedString(GetAnimatorLayerName(AnimatorSelf(self), layer));
}
int32_t Animator_CUSTOM_GetLayerIndex(MonoObject* self, ICallString name)
{
    // A null name is answered with -1 before any conversion, the usual "no such layer" index,
    // since 0 would be a real layer.
    return name.IsNull() ? -1 : GetAnimatorLayerIndex(AnimatorSelf(self), name.AsUTF8().c_str());
}
float Animator_CUSTOM_GetLayerWeight(MonoObject* self, int32_t layer)
{
    return GetAnimatorLayerWeight(AnimatorSelf(self), layer);
}
void Animator_CUSTOM_SetLayerWeight(MonoObject* self, int32_t layer, float weight)
{
    SetAnimatorLayerWeight(AnimatorSelf(self), layer, weight);
}
AnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(MonoObject* self, int32_t layer)
{
    AnimatorStateInfo info;
    // The current and the next state share one query and differ in the constant alone. The record
    // is returned by value, so the script gets a snapshot that doesn't follow later updates.
    GetAnimatorStateInfo(AnimatorSelf(self), layer, kCurrentState, info);
    return info;
}
AnimatorStateInfo Animator_CUSTOM_GetNextAnimatorStateInfo(MonoObject* self, int32_t layer)
{
    AnimatorStateInfo info;
    GetAnimatorStateInfo(AnimatorSelf(self), layer, kNextState, info);
    return info;
}
AnimatorTransitionInfo Animator_CUSTOM_GetAnimatorTransitionInfo(MonoObject* self, int32_t layer)
{
    AnimatorTransitionInfo info;
    GetAnimatorTransitionInfo(AnimatorSelf(self), layer, info);
    return info;
}
MonoArray* Animator_CUSTOM_GetCurrentAnimatorClipInfo(MonoObject* self, int32_t layer)
{
    // The flag chooses the state whose clips are listed: false for the current one, true for the
    // next one in the call below.
    return ClipInfoArray(GetAnimatorClipInfo(AnimatorSelf(self), layer, false));
}
MonoArray* Animator_CUSTOM_GetNextAnimatorClipInfo(MonoObject* self, int32_t layer)
{
    return ClipInfoArray(GetAnimatorClipInfo(AnimatorSelf(self), layer, true));
}
bool Animator_CUSTOM_IsInTransition(MonoObject* self, int32_t layer)
{
    return IsAnimatorInTransition(AnimatorSelf(self), layer);
}
bool Animator_CUSTOM_HasState(MonoObject* self, int32_t layer, int32_t stateID)
{
    return AnimatorHasState(AnimatorSelf(self), layer, uint32_t(stateID));
}
void Animator_CUSTOM_Play(MonoObject* self, int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    // Play is a CrossFade with a transition duration of 0; both go through AnimatorGotoState, so a
    // change there affects both.
    AnimatorGotoState(AnimatorSelf(self), layer, uint32_t(stateNameHash), normalizedTime, 0.0f, 0.0f);
}
void Animator_CUSTOM_CrossFade(MonoObject* self, int32_t stateNameHash, float transitionDuration, int32_t layer,
                               float normalizedTime)
{
    // The parameter order changes here: scripts pass the duration before the layer, while
    // AnimatorGotoState takes the layer first and the duration after the normalized time. A fade
    // of 0.25 on layer 0 starting at 0.5 is passed on as layer 0, hash, 0.5, 0.25, 0. Mixing up
    // the two floats would compile without complaint.
    AnimatorGotoState(AnimatorSelf(self), layer, uint32_t(stateNameHash), normalizedTime, transitionDuration, 0.0f);
}
} // namespace

#include "artifacts/generated/common/modules/KavriEngineAnimatorBehaviours.cpp"

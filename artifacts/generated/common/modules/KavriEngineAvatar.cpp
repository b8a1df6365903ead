// KavriEngine.Avatar: the avatar's human queries and setters (Runtime/Animator/Avatar/Avatar.h),
// each answering its default for a bone the avatar does not map; rotations cross as Quaternion
// and vectors as Vector3 (the w of the sign is dropped).
// KavriEngine.HumanTrait: the humanoid model's tables (Runtime/Animator/Human/HumanTrait.h);
// HasCollider takes an avatar, whose absence raises the null-object exception.
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingArrays.h"

namespace
{
// Passes script questions about an avatar, and about the humanoid model in general, to native code
// and converts the answers. The avatar calls start from self through AvatarSelf; the HumanTrait
// calls need no object, except the collider query, which resolves its avatar argument with the
// same helper. Bone, muscle and parameter numbers go through unchanged, so the native calls decide
// how an index outside their tables is answered.
Avatar& AvatarSelf(MonoObject* self) { return ScriptingSelf<Avatar>(self); }

// This and FromQuaternion copy by component name and undo each other. The identity (0, 0, 0, 1)
// stays (0, 0, 0, 1); a w put in the wrong place would still compile and give a wrong rotation.
Quaternionf ToQuaternion(const float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
float4 FromQuaternion(const Quaternionf& q) { return float4{q.x, q.y, q.z, q.w}; }

// Goes through KavriStr because StringVectorToManagedArray is given a vector of those. The order
// of the names is kept, so positions match the native table.
MonoArray* ToManagedNames(const std::vector<std::string>& names)
{
    std::vector<KavriStr> strings;
    for (const std::string& name : names)
        strings.emplace_back(name.data(), name.size());
    return StringVectorToManagedArray(strings);
}

bool Avatar_Get_Custom_PropIsValid(MonoObject* self) { return AvatarSelf(self).IsValid(); }
bool Avatar_Get_Custom_PropIsHuman(MonoObject* self)
{
    const Avatar& avatar = AvatarSelf(self);
    // IsValid is asked first and && skips IsHuman when it is false, so an avatar without data
    // answers false.
    return avatar.IsValid() && avatar.IsHuman();
}
void Avatar_CUSTOM_SetMuscleMinMax(MonoObject* self, int muscle, float min, float max)
{
    AvatarSelf(self).SetMuscleMinMax(muscle, min, max);
}
void Avatar_CUSTOM_SetParameter(MonoObject* self, int parameter, float value)
{
    AvatarSelf(self).SetParameter(parameter, value);
}
float Avatar_CUSTOM_GetAxisLength(MonoObject* self, int humanId) { return AvatarSelf(self).GetAxisLength(humanId); }
Quaternionf Avatar_CUSTOM_GetPreRotation(MonoObject* self, int humanId)
{
    return ToQuaternion(AvatarSelf(self).GetPreRotation(humanId));
}
Quaternionf Avatar_CUSTOM_GetPostRotation(MonoObject* self, int humanId)
{
    return ToQuaternion(AvatarSelf(self).GetPostRotation(humanId));
}
Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYPostQ(MonoObject* self, int humanId, const Quaternionf& parentQ,
                                                   const Quaternionf& q)
{
    return ToQuaternion(AvatarSelf(self).GetZYPostQ(humanId, FromQuaternion(parentQ), FromQuaternion(q)));
}
Quaternionf Avatar_CUSTOM_INTERNAL_CALL_GetZYRoll(MonoObject* self, int humanId, const Vector3f& uvw)
{
    // A script vector has three components, so the fourth is filled with 0.
    return ToQuaternion(AvatarSelf(self).GetZYRoll(humanId, float4{uvw.x, uvw.y, uvw.z, 0.0f}));
}
Vector3f Avatar_CUSTOM_GetLimitSign(MonoObject* self, int humanId)
{
    const float4 sign = AvatarSelf(self).GetLimitSign(humanId);
    return Vector3f(sign.x, sign.y, sign.z);
}

int HumanTrait_Get_Custom_PropMuscleCount() { return HumanTrait::kMuscleCount; }
// The names are converted anew on each read, so a script that loops over them does better to keep
// the array.
MonoArray* HumanTrait_Get_Custom_PropMuscleName() { return ToManagedNames(HumanTrait::GetMuscleNames()); }
int HumanTrait_Get_Custom_PropBoneCount() { return HumanTrait::kBoneCount; }
MonoArray* HumanTrait_Get_Custom_PropBoneName() { return ToManagedNames(HumanTrait::GetBoneNames()); }
int HumanTrait_CUSTOM_MuscleFromBone(int bone, int axis) { return HumanTrait::MuscleFromBone(bone, axis); }
// Gives back only the bone: the axis that MuscleFromBone takes along with it is not part of this
// answer.
int HumanTrait_CUSTOM_BoneFromMuscle(int muscle) { return HumanTrait::BoneFromMuscle(muscle); }
bool HumanTrait_CUSTOM_RequiredBone(int bone) { return HumanTrait::RequiredBone(bone); }
int HumanTrait_Get_Custom_PropRequiredBoneCount() { return HumanTrait::RequiredBoneCount(); }
bool HumanTrait_CUSTOM_HasCollider(MonoObject* avatar, int bone) { return AvatarSelf(avatar).HasCollider(bone); }
float HumanTrait_CUSTOM_GetMuscleDefaultMin(int muscle) { return HumanTrait::GetMuscleDefaultMin(muscle); }
float HumanTrait_CUSTOM_GetMuscleDefaultMax(int muscle) { return HumanTrait::GetMuscleDefaultMax(muscle); }
} // namespace

// KavriEngine.RuntimeAnimatorController: the clips a controller plays. KavriEngine.
// AnimatorOverrideController: a new override controller, its controller, and its clips by name or
// by an original clip (found through its name), in the effective form (the override where it
// resolves) or as stored. A controller whose chain would lead back to the override controller is
// refused with an error and changes nothing.
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Controller/AnimatorOverrideController.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/ObjectDefines.h"

namespace
{
AnimatorOverrideController& OverrideSelf(MonoObject* self) { return ScriptingSelf<AnimatorOverrideController>(self); }

// Reduces a managed clip to a reference by instance ID. When no native clip comes back for the
// argument, the ID is 0, the empty reference, so the setters below pass "no clip" on to the
// controller instead of stopping early.
PPtr<AnimationClip> ClipArgument(MonoObject* clip)
{
    const AnimationClip* native = ScriptingObjectArgument<AnimationClip>(clip);
    return PPtr<AnimationClip>(native != nullptr ? native->GetInstanceID() : 0);
}

// The reverse of ClipArgument: ID 0 is answered with null before the cast, so only a reference
// that names an object is resolved.
MonoObject* ClipWrapper(const PPtr<AnimationClip>& clip)
{
    return clip.GetInstanceID() != 0 ? Scripting::ScriptingWrapperFor(static_cast<AnimationClip*>(clip)) : nullptr;
}

// A new array of AnimationClip, null where an entry does not resolve.
MonoArray* ClipArray(const dynamic_array<PPtr<AnimationClip>>& clips)
{
    // Unresolved entries are kept as null, not skipped, so index i of the managed array still
    // matches index i of the source: IDs {5, 0, 9} give three elements with null in the middle.
    std::vector<Object*> objects;
    objects.reserve(clips.size());
    for (const PPtr<AnimationClip>& clip : clips)
        objects.push_back(clip.GetInstanceID() != 0 ? static_cast<AnimationClip*>(clip) : nullptr);
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(ClassID(AnimationClip)), objects.size());
    CopyObjectArrayToManaged(array, objects.data(), int(objects.size()), 0);
    return array;
}

MonoArray* RuntimeAnimatorController_Get_Custom_PropAnimationClips(MonoObject* self)
{
    return ClipArray(ScriptingSelf<RuntimeAnimatorController>(self).GetAnimationClips());
}

void AnimatorOverrideController_CUSTOM_Internal_CreateAnimationSet(MonoObject* self)
{
    AnimatorOverrideController* made = static_cast<AnimatorOverrideController*>(
        Object::Produce(ClassID(AnimatorOverrideController), 0, kMemBaseObject, kCreationDefault));
    made->Reset();
    // Ties the managed object to the new native one, which is what lets OverrideSelf find it in
    // later calls. It comes before AwakeFromLoad, so the wrapper is already in place when the
    // object wakes.
    ConnectScriptingWrapperToObject(self, made);
    made->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

MonoObject* AnimatorOverrideController_Get_Custom_PropRuntimeAnimatorController(MonoObject* self)
{
    RuntimeAnimatorController* controller = OverrideSelf(self).GetController();
    return Scripting::ScriptingWrapperFor(controller);
}

void AnimatorOverrideController_Set_Custom_PropRuntimeAnimatorController(MonoObject* self, MonoObject* controller)
{
    AnimatorOverrideController& override = OverrideSelf(self);
    const RuntimeAnimatorController* native = ScriptingObjectArgument<RuntimeAnimatorController>(controller);
    // A null controller is passed on as ID 0. No test for a looping chain is made here; that is
    // left to SetController.
    override.SetController(PPtr<RuntimeAnimatorController>(native != nullptr ? native->GetInstanceID() : 0));
}

MonoObject* AnimatorOverrideController_CUSTOM_Internal_GetClipByName(MonoObject* self, ICallString name, bool effective)
{
    AnimatorOverrideController& override = OverrideSelf(self);
    if (name.IsNull())
        return nullptr;
    // The UTF-8 temporary lives until the end of this full expression, so the pointer is valid
    // only during the lookup.
    return ClipWrapper(override.GetClipByName(name.AsUTF8().c_str(), effective));
}

void AnimatorOverrideController_CUSTOM_Internal_SetClipByName(MonoObject* self, ICallString name, MonoObject* clip)
{
    AnimatorOverrideController& override = OverrideSelf(self);
    // Only a null name is ignored; an empty name still reaches the lookup, and a null clip is
    // still stored through as ID 0.
    if (!name.IsNull())
        override.SetClipByName(name.AsUTF8().c_str(), ClipArgument(clip));
}

MonoObject* AnimatorOverrideController_CUSTOM_Internal_GetClip(MonoObject* self, MonoObject* original, bool effective)
{
    return ClipWrapper(OverrideSelf(self).GetClip(ClipArgument(original), effective));
}

void AnimatorOverrideController_CUSTOM_Internal_SetClip(MonoObject* self, MonoObject* original, MonoObject* clip)
{
    // Unlike a null name in Internal_SetClipByName, a null original is not filtered here and
    // arrives as ID 0.
    OverrideSelf(self).SetClip(ClipArgument(original), ClipArgument(clip));
}

MonoArray* AnimatorOverrideController_CUSTOM_GetOriginalClips(MonoObject* self)
{
    return ClipArray(OverrideSelf(self).GetOriginalClips());
}

MonoArray* AnimatorOverrideController_CUSTOM_GetOverrideClips(MonoObject* self)
{
    // The list returned by CopyAnimationClips stays alive until ClipArray has filled the managed
    // array, which scripts can then change without touching the controller's own list.
    return ClipArray(OverrideSelf(self).CopyAnimationClips());
}
} // namespace

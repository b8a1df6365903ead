// KavriEngine.AnimationClip: the clip asset's calls (the common shape of engine objects).
// KavriEngine.Animation and KavriEngine.AnimationState: the legacy component and its states. A
// state reaches scripts through one wrapper made on first use, whose first field points at the
// state; the state clears it when it goes, so a stale wrapper raises "GetRef". Events the states
// pass call their method on the scripts of the component's game object (KavriEngineAnimationEvents.cpp).
// KavriEngine.AnimationCurve: a wrapper of a native curve the managed object owns. Keys are
// copied as the managed Keyframe (four floats) and kept sorted by time, no two at one time; wrap
// modes cross in the managed numbering (2 loop, 4 ping-pong, 8 clamp) and are stored in the
// curve's own. Calls by key index check the index first (a negative one before the curve) and
// raise System.IndexOutOfRangeException with the call's name. Every change goes through the
// curve's own operations, which drop its evaluation caches.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/SampleAnimation.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Component/AnimatorEvents.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/SendMessage.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// Key arrays cross to and from scripts as raw bytes of this type, so its size and field order must
// stay those of the managed struct.
typedef AnimationCurve::Keyframe Keyframe;

// The curve when the index names one of its keys; raises with the call's name otherwise.
AnimationCurve& CurveWithKey(MonoObject* self, int32_t index, const char* callName)
{
    // Checked before self is read, so the index wins when both are bad: RemoveKey with -1 on a
    // wrapper without a record raises the index exception, while index 0 on it raises "GetRef".
    if (index < 0)
        Scripting::RaiseOutOfRangeException("%s", callName);
    AnimationCurve& curve = WrappedValueSelf<AnimationCurve>(self);
    // Valid indices run from 0 to the count less 1, so an empty curve refuses every index.
    if (index >= curve.GetKeyCount())
        Scripting::RaiseOutOfRangeException("%s", callName);
    return curve;
}

// Replaces the keys by the array's (null: none) and sorts them by time.
void SetCurveKeys(AnimationCurve& curve, MonoArray* keys)
{
    // The keys are copied out of the managed array first, so the curve never points into managed
    // memory. Sorting comes last because scripts may pass keys in any order: times 2, 0, 1 end up
    // as 0, 1, 2.
    const std::vector<Keyframe> values = CopyManagedValues<Keyframe>(keys);
    curve.Assign(values.data(), values.data() + values.size());
    curve.Sort();
}

// The keys, when given, are set as SetKeys sets them.
void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    // The record must exist before the keys are set, since WrappedValueSelf raises "GetRef" while
    // the address is null. With null keys the new curve stays as its constructor made it.
    InitWrappedValue<AnimationCurve>(self);
    if (keys != nullptr)
        SetCurveKeys(WrappedValueSelf<AnimationCurve>(self), keys);
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return WrappedValueSelf<AnimationCurve>(self).Evaluate(time);
}

// A key with flat tangents, then the new key and its neighbours smoothed.
int32_t AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value)
{
    return AddKeySmooth(WrappedValueSelf<AnimationCurve>(self), time, value);
}

// Takes the whole key, tangents included, and calls no smoothing here, unlike
// AnimationCurve_CUSTOM_AddKey, which is given only a time and a value.
int32_t AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe& key)
{
    return WrappedValueSelf<AnimationCurve>(self).AddKey(key);
}

// The moved key keeps the old key's time when another key lies at its new time.
int32_t AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int32_t index, const Keyframe& key)
{
    return MoveKey(CurveWithKey(self, index, "MoveKey"), index, key);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int32_t index)
{
    // The range's end is exclusive, so index to index + 1 removes exactly one key.
    CurveWithKey(self, index, "RemoveKey").RemoveKeys(index, index + 1);
}

// The key is returned by value. A script that changes it does not touch the curve until it hands
// the key back, for example through MoveKey.
Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int32_t index)
{
    return CurveWithKey(self, index, "GetKey").GetKey(index);
}

// Only the index is checked here; the weight is handed on as the script gave it.
void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int32_t index, float weight)
{
    SmoothTangents(CurveWithKey(self, index, "SmoothTangents"), index, weight);
}

// The address is cleared as the record is freed, so a second call finds null and does nothing, and
// other calls on the wrapper raise "GetRef".
void AnimationCurve_CUSTOM_Cleanup(MonoObject* self) { CleanupWrappedValue<AnimationCurve>(self); }

MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    // Read before the classes are looked up, so a wrapper without a record raises "GetRef" even
    // when no array could be made.
    const AnimationCurve& curve = WrappedValueSelf<AnimationCurve>(self);
    const CommonScriptingClasses* classes = WrappedValueClasses();
    // The array is a copy, so changing its elements leaves the curve alone until SetKeys is
    // called. A curve without keys gives an empty array, while a missing Keyframe class gives
    // null.
    return NewManagedValueArray(classes != nullptr ? classes->keyframe : nullptr, curve.m_Curve.data(),
                                curve.m_Curve.size(), sizeof(AnimationCurve::Keyframe));
}

// Null empties the curve here, whereas null passed to Init leaves the new curve untouched.
void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    SetCurveKeys(WrappedValueSelf<AnimationCurve>(self), keys);
}

int32_t AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return WrappedValueSelf<AnimationCurve>(self).GetKeyCount();
}

// The curve's own accessor crosses the numbering, so this call passes the number on unchanged. A
// mode other than loop or ping-pong therefore need not read back as it was set: it comes back as
// 8.
int32_t AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    return WrappedValueSelf<AnimationCurve>(self).GetPreInfinity();
}

void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).SetPreInfinity(mode);
}

// The mode after the last key is held apart from the one before the first, so setting one leaves
// the other as it was.
int32_t AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return WrappedValueSelf<AnimationCurve>(self).GetPostInfinity();
}

void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).SetPostInfinity(mode);
}

// --- AnimationClip ---

void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* self)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreationDefault));
    // The clip gets its default values before a wrapper points at it, and it is woken last, when
    // both the values and the wrapper are in place.
    clip->Reset();
    ConnectScriptingWrapperToObject(self, clip);
    clip->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

float AnimationClip_Get_Custom_PropLength(MonoObject* self) { return ScriptingSelf<AnimationClip>(self).GetLength(); }
float AnimationClip_Get_Custom_PropStartTime(MonoObject* self)
{
    // The range is a pair of start and stop time; this call takes the first and the stop time call
    // the second.
    return ScriptingSelf<AnimationClip>(self).GetRange().first;
}
float AnimationClip_Get_Custom_PropStopTime(MonoObject* self)
{
    return ScriptingSelf<AnimationClip>(self).GetRange().second;
}
float AnimationClip_Get_Custom_PropFrameRate(MonoObject* self)
{
    return ScriptingSelf<AnimationClip>(self).GetSampleRate();
}
void AnimationClip_Set_Custom_PropFrameRate(MonoObject* self, float rate)
{
    ScriptingSelf<AnimationClip>(self).SetSampleRate(rate);
}
int32_t AnimationClip_Get_Custom_PropWrapMode(MonoObject* self)
{
    return ScriptingSelf<AnimationClip>(self).GetWrapMode();
}
void AnimationClip_Set_Custom_PropWrapMode(MonoObject* self, int32_t mode)
{
    ScriptingSelf<AnimationClip>(self).SetWrapMode(mode);
}
bool AnimationClip_Get_Custom_PropLegacy(MonoObject* self) { return ScriptingSelf<AnimationClip>(self).IsLegacy(); }
void AnimationClip_Set_Custom_PropLegacy(MonoObject* self, bool legacy)
{
    ScriptingSelf<AnimationClip>(self).SetLegacy(legacy);
}
bool AnimationClip_Get_Custom_PropHumanMotion(MonoObject* self)
{
    return ScriptingSelf<AnimationClip>(self).IsHumanMotion();
}

// The managed type becomes an engine class ID (-1 for a type that is no engine class); a script
// class (114) names its script, which must exist.
void AnimationClip_CUSTOM_SetCurve(MonoObject* self, ICallString relativePath, MonoObject* type,
                                   ICallString propertyName, MonoObject* curve)
{
    AnimationClip& clip = ScriptingSelf<AnimationClip>(self);
    if (type == nullptr)
        Scripting::RaiseNullException("(null)");
    MonoClass* klass = scripting_class_from_systemtype(type);
    // Bit 0 of the word marks an engine class and the ID starts at bit 2. Word 17 is binary 10001,
    // so the mark is set and 17 >> 2 gives ID 4. A word with bit 0 clear, or no class at all,
    // gives -1.
    const uintptr_t word = klass != nullptr ? scripting_class_get_class_id_word(klass) : 0;
    int classID = (word & 1) != 0 ? int(word >> 2) : -1;
    ClipScriptReference script;
    if (classID == -1 && klass != nullptr)
    {
        // A class without an engine ID is looked up among the scripts, because the clip names a
        // script by its MonoScript's instance ID and not by its managed class.
        MonoScript* found = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
        if (found == nullptr)
        {
            // This case is logged and not raised: the script runs on and the clip keeps the curves
            // it had.
            ErrorString("The script class couldn't be found");
            return;
        }
        // All scripts share this one class ID, so the script reference must go along to tell which
        // of them the curve is for.
        classID = ClassID(MonoBehaviour);
        script = ClipScriptReference(found->GetInstanceID());
    }
    // Engine classes that are not components are turned into -1 as well. A script class passes
    // this check, as MonoBehaviour derives from Component.
    if (classID != -1 && !Object::IsDerivedFromClassID(classID, ClassID(Component)))
        classID = -1;
    // A null curve is handed on as a null pointer, but a curve object that has lost its record
    // raises "GetRef" before the clip is touched.
    const AnimationCurve* native = curve != nullptr ? &WrappedValueSelf<AnimationCurve>(curve) : nullptr;
    clip.SetCurve(relativePath.AsUTF8(), classID, script, propertyName.AsUTF8(), native);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    ScriptingSelf<AnimationClip>(self).EnsureQuaternionContinuity();
}

// A null or destroyed game object raises the null-object exception.
void AnimationClip_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* gameObject, float time)
{
    // The clip is resolved before the game object, so when both are bad the exception is about the
    // clip.
    AnimationClip& clip = ScriptingSelf<AnimationClip>(self);
    Kavri::GameObject* target = ScriptingObjectArgument<Kavri::GameObject>(gameObject);
    if (target == nullptr)
        Scripting::RaiseNullExceptionObject(gameObject);
    SampleAnimationClip(clip, *target, time);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    ScriptingSelf<AnimationClip>(self).ClearCurves();
}
// --- Legacy animation ---

Animation& AnimationSelf(MonoObject* self) { return ScriptingSelf<Animation>(self); }

// Gives the state behind a wrapper. The address is null once ReleaseStateWrapper has run, so a
// script that kept the wrapper gets an exception and does not reach a freed state.
AnimationState& StateSelf(MonoObject* self)
{
    AnimationState* state = self != nullptr ? static_cast<AnimationState*>(GetWrappedNativeValue(self)) : nullptr;
    if (state == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *state;
}

// The state's wrapper, made on first use and kept through a handle.
MonoObject* StateWrapper(AnimationState* state)
{
    // A search that finds no state ends here, and the script gets null without an exception.
    if (state == nullptr)
        return nullptr;
    // While the handle still has its target, the same wrapper is returned, so two lookups of one
    // state give scripts the same object. If the target is gone, a new wrapper is made below.
    if (state->GetScriptingHandle() != 0)
        if (MonoObject* wrapper = scripting_gchandle_get_target(uint32_t(state->GetScriptingHandle())))
            return wrapper;
    // Without the managed class no wrapper can be made, so the caller gets null even though the
    // state exists.
    MonoClass* klass = GetScriptingManager().GetCommonClasses().animationState;
    if (klass == nullptr)
        return nullptr;
    MonoObject* wrapper = scripting_object_new(klass);
    // The address is written before the wrapper is handed out, as StateSelf raises "GetRef" for
    // one that has none.
    SetWrappedValuePointer(wrapper, state);
    state->SetScriptingHandle(scripting_gchandle_new(wrapper));
    return wrapper;
}

// Cuts the tie between a state and its wrapper from both sides. The wrapper is found through the
// handle, so its address must be cleared before the handle is freed. The handle is then set to 0,
// which makes StateWrapper treat the state as having no wrapper.
void ReleaseStateWrapper(AnimationState& state)
{
    const uint32_t handle = uint32_t(state.GetScriptingHandle());
    if (MonoObject* wrapper = scripting_gchandle_get_target(handle))
        SetWrappedValuePointer(wrapper, nullptr);
    scripting_gchandle_free(handle);
    state.SetScriptingHandle(0);
}

// Defined with the other event calls (KavriEngineAnimationEvents.cpp).
void SendLegacyAnimationEvent(const AnimationEvent& event, Animation& owner, AnimationState& state);
// Both functions are declared in the unnamed namespace and so are visible in this translation unit
// only. Their definitions must be compiled into it, which the include at the end does.
void SendAnimatorAnimationEvent(const AnimationEvent& event, Animator& animator);

// Registers the scripting side's functions with the animation code while static objects are
// constructed, so no start-up code has to call it. The animation code then reaches scripts through
// these hooks. The constructor only hands over function addresses and needs no running script
// runtime.
struct LegacyAnimationScriptingHookInstaller
{
    LegacyAnimationScriptingHookInstaller()
    {
        SetAnimationStateWrapperRelease(&ReleaseStateWrapper);
        SetLegacyAnimationEventHandler(&SendLegacyAnimationEvent);
        SetAnimatorAnimationEventHandler(&SendAnimatorAnimationEvent);
    }
} s_LegacyAnimationScriptingHookInstaller;

MonoObject* Animation_Get_Custom_PropClip(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(AnimationSelf(self).GetClip());
}
// A null or destroyed clip is handed on as null and does not raise, unlike in AddClip and
// RemoveClip, which need a real clip.
void Animation_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    AnimationSelf(self).SetClip(ScriptingObjectArgument<AnimationClip>(clip));
}
bool Animation_Get_Custom_PropPlayAutomatically(MonoObject* self) { return AnimationSelf(self).GetPlayAutomatically(); }
void Animation_Set_Custom_PropPlayAutomatically(MonoObject* self, bool play)
{
    AnimationSelf(self).SetPlayAutomatically(play);
}
int32_t Animation_Get_Custom_PropWrapMode(MonoObject* self) { return AnimationSelf(self).GetWrapMode(); }
void Animation_Set_Custom_PropWrapMode(MonoObject* self, int32_t mode) { AnimationSelf(self).SetWrapMode(mode); }
void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self) { AnimationSelf(self).Stop(); }
void Animation_CUSTOM_Internal_StopByName(MonoObject* self, ICallString name)
{
    AnimationSelf(self).Stop(name.AsUTF8());
}
void Animation_CUSTOM_INTERNAL_CALL_Rewind(MonoObject* self) { AnimationSelf(self).Rewind(); }
void Animation_CUSTOM_Internal_RewindByName(MonoObject* self, ICallString name)
{
    AnimationSelf(self).Rewind(name.AsUTF8());
}
void Animation_CUSTOM_INTERNAL_CALL_Sample(MonoObject* self) { AnimationSelf(self).Sample(); }
bool Animation_Get_Custom_PropIsPlaying(MonoObject* self) { return AnimationSelf(self).IsPlaying(); }
bool Animation_CUSTOM_IsPlaying(MonoObject* self, ICallString name)
{
    return AnimationSelf(self).IsPlaying(name.AsUTF8());
}
bool Animation_CUSTOM_Play(MonoObject* self, ICallString name, int32_t mode)
{
    return AnimationSelf(self).Play(name.AsUTF8(), mode);
}
void Animation_CUSTOM_CrossFade(MonoObject* self, ICallString name, float fadeLength, int32_t mode)
{
    AnimationSelf(self).CrossFade(name.AsUTF8(), fadeLength, mode);
}
void Animation_CUSTOM_Blend(MonoObject* self, ICallString name, float targetWeight, float fadeLength)
{
    AnimationSelf(self).Blend(name.AsUTF8(), targetWeight, fadeLength);
}
MonoObject* Animation_CUSTOM_CrossFadeQueued(MonoObject* self, ICallString name, float fadeLength, int32_t queue,
                                             int32_t mode)
{
    // The script gets the wrapper of the state that the queue call returns, or null when it
    // returns none.
    return StateWrapper(AnimationSelf(self).QueueCrossFade(name.AsUTF8(), fadeLength, queue, mode));
}
MonoObject* Animation_CUSTOM_PlayQueued(MonoObject* self, ICallString name, int32_t queue, int32_t mode)
{
    // A queued play is a queued cross-fade with a fade length of 0, so both calls share one path
    // in the component.
    return StateWrapper(AnimationSelf(self).QueueCrossFade(name.AsUTF8(), 0.0f, queue, mode));
}
void Animation_CUSTOM_AddClip(MonoObject* self, MonoObject* clip, ICallString newName, int32_t firstFrame,
                              int32_t lastFrame, bool addLoopFrame)
{
    // AddClip takes the clip by reference, so a missing one has to raise here, before it is
    // dereferenced.
    AnimationClip* native = ScriptingObjectArgument<AnimationClip>(clip);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(clip);
    AnimationSelf(self).AddClip(*native, newName.AsUTF8(), firstFrame, lastFrame, addLoopFrame);
}
void Animation_CUSTOM_RemoveClip(MonoObject* self, MonoObject* clip)
{
    AnimationClip* native = ScriptingObjectArgument<AnimationClip>(clip);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(clip);
    AnimationSelf(self).RemoveClip(*native);
}
void Animation_CUSTOM_RemoveClip2(MonoObject* self, ICallString name) { AnimationSelf(self).RemoveClip(name.AsUTF8()); }
// Counts the component's clips, not its states. Loops over GetStateAtIndex must use GetStateCount
// instead.
int32_t Animation_CUSTOM_GetClipCount(MonoObject* self) { return int32_t(AnimationSelf(self).GetClips().size()); }
bool Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int32_t mode)
{
    return AnimationSelf(self).PlayDefaultAnimation(mode);
}
MonoObject* Animation_CUSTOM_GetState(MonoObject* self, ICallString name)
{
    return StateWrapper(AnimationSelf(self).GetState(name.AsUTF8()));
}
MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int32_t index)
{
    Animation& animation = AnimationSelf(self);
    // The states are built before the index is checked, so that the check and the lookup both use
    // the built list.
    animation.BuildAnimationStates();
    // The sign is tested before the cast to an unsigned type. A bad index raises here, while an
    // unknown name in GetState gives null.
    if (index < 0 || size_t(index) >= animation.GetStateCount())
        Scripting::RaiseFormattedException("Animation State out of bounds!");
    return StateWrapper(animation.GetStateAtIndex(size_t(index)));
}
int32_t Animation_CUSTOM_GetStateCount(MonoObject* self)
{
    Animation& animation = AnimationSelf(self);
    // Builds the states first, as GetStateAtIndex does, so a count read here fits the indices that
    // call accepts.
    animation.BuildAnimationStates();
    return int32_t(animation.GetStateCount());
}
bool Animation_Get_Custom_PropAnimatePhysics(MonoObject* self) { return AnimationSelf(self).GetAnimatePhysics(); }
void Animation_Set_Custom_PropAnimatePhysics(MonoObject* self, bool value)
{
    AnimationSelf(self).SetAnimatePhysics(value);
}
int32_t Animation_Get_Custom_PropCullingType(MonoObject* self) { return AnimationSelf(self).GetCullingType(); }
void Animation_Set_Custom_PropCullingType(MonoObject* self, int32_t type) { AnimationSelf(self).SetCullingType(type); }
// Visibility culling is culling type 1; any other type animates always.
bool Animation_Get_Custom_PropAnimateOnlyIfVisible(MonoObject* self)
{
    return AnimationSelf(self).GetCullingType() == kCullingBasedOnRenderers;
}
void Animation_Set_Custom_PropAnimateOnlyIfVisible(MonoObject* self, bool value)
{
    // False always stores kCullingAlwaysAnimate, so another culling type held before is replaced
    // even if this property already read false.
    AnimationSelf(self).SetCullingType(value ? kCullingBasedOnRenderers : kCullingAlwaysAnimate);
}
// The component keeps no bounds: it reads the empty box, and setting changes nothing.
void Animation_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB& value)
{
    // Called only for its check of self, so a bad wrapper raises as it does in the other calls.
    AnimationSelf(self);
    value = AABB::zero;
}
// The box is ignored, but self is still checked, as in the getter.
void Animation_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB&) { AnimationSelf(self); }
void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(MonoObject* self, int32_t layer) { AnimationSelf(self).SyncLayer(layer); }

// Each state call goes through StateSelf, so all of them raise "GetRef" once the state behind the
// wrapper is gone.
bool AnimationState_Get_Custom_PropEnabled(MonoObject* self) { return StateSelf(self).GetEnabled(); }
void AnimationState_Set_Custom_PropEnabled(MonoObject* self, bool enabled) { StateSelf(self).SetEnabled(enabled); }
float AnimationState_Get_Custom_PropWeight(MonoObject* self) { return StateSelf(self).GetWeight(); }
void AnimationState_Set_Custom_PropWeight(MonoObject* self, float weight) { StateSelf(self).SetWeight(weight); }
int32_t AnimationState_Get_Custom_PropWrapMode(MonoObject* self) { return StateSelf(self).GetWrapMode(); }
void AnimationState_Set_Custom_PropWrapMode(MonoObject* self, int32_t mode) { StateSelf(self).SetWrapMode(mode); }
// The state keeps its time as a double and scripts see a float, so a large time may lose its last
// digits when read.
float AnimationState_Get_Custom_PropTime(MonoObject* self) { return float(StateSelf(self).GetTime()); }
void AnimationState_Set_Custom_PropTime(MonoObject* self, float time) { StateSelf(self).SetTime(double(time)); }
float AnimationState_Get_Custom_PropNormalizedTime(MonoObject* self)
{
    AnimationState& state = StateSelf(self);
    // The time in lengths of the state, not limited to 0..1: time 3 in a state of length 2 reads
    // as 1.5.
    return float(state.GetTime() / double(state.GetLength()));
}
void AnimationState_Set_Custom_PropNormalizedTime(MonoObject* self, float value)
{
    AnimationState& state = StateSelf(self);
    // The inverse of the getter: 0.25 in a state of length 2 sets the time to 0.5. The product is
    // formed in double, as the state stores it.
    state.SetTime(double(value) * double(state.GetLength()));
}
float AnimationState_Get_Custom_PropSpeed(MonoObject* self) { return StateSelf(self).GetSpeed(); }
void AnimationState_Set_Custom_PropSpeed(MonoObject* self, float speed) { StateSelf(self).SetSpeed(speed); }
float AnimationState_Get_Custom_PropNormalizedSpeed(MonoObject* self)
{
    AnimationState& state = StateSelf(self);
    // The speed divided by the length: speed 1 in a state of length 2 reads as 0.5, half a pass in
    // each unit of time.
    return state.GetSpeed() / state.GetLength();
}
void AnimationState_Set_Custom_PropNormalizedSpeed(MonoObject* self, float value)
{
    // Here the state itself converts the value, whereas the normalized time is converted in its
    // binding.
    StateSelf(self).SetNormalizedSpeed(value);
}
float AnimationState_Get_Custom_PropLength(MonoObject* self) { return StateSelf(self).GetLength(); }
int32_t AnimationState_Get_Custom_PropLayer(MonoObject* self) { return StateSelf(self).GetLayer(); }
void AnimationState_Set_Custom_PropLayer(MonoObject* self, int32_t layer) { StateSelf(self).SetLayer(layer); }
MonoObject* AnimationState_Get_Custom_PropClip(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(StateSelf(self).GetClip());
}
MonoString* AnimationState_Get_Custom_PropName(MonoObject* self)
{
    return scripting_string_new_str(StateSelf(self).GetName());
}
void AnimationState_Set_Custom_PropName(MonoObject* self, ICallString name) { StateSelf(self).SetName(name.AsUTF8()); }
int32_t AnimationState_Get_Custom_PropBlendMode(MonoObject* self) { return StateSelf(self).GetBlendMode(); }
void AnimationState_Set_Custom_PropBlendMode(MonoObject* self, int32_t mode) { StateSelf(self).SetBlendMode(mode); }
void AnimationState_CUSTOM_AddMixingTransform(MonoObject* self, MonoObject* mix, bool recursive)
{
    // The state is resolved before the transform, so a stale state raises "GetRef" whatever the
    // transform is.
    AnimationState& state = StateSelf(self);
    Transform* transform = ScriptingObjectArgument<Transform>(mix);
    // The state takes the transform by reference, so a null or destroyed one has to raise before
    // the call.
    if (transform == nullptr)
        Scripting::RaiseNullExceptionObject(mix);
    state.AddMixingTransform(*transform, recursive);
}
void AnimationState_CUSTOM_RemoveMixingTransform(MonoObject* self, MonoObject* mix)
{
    AnimationState& state = StateSelf(self);
    // The same checks in the same order as for adding, so both calls raise alike for the same bad
    // arguments.
    Transform* transform = ScriptingObjectArgument<Transform>(mix);
    if (transform == nullptr)
        Scripting::RaiseNullExceptionObject(mix);
    state.RemoveMixingTransform(*transform);
}
} // namespace

#include "artifacts/generated/common/modules/KavriEngineAnimationEvents.cpp"

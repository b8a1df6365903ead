// KavriEngine.AnimationCurve: a wrapper of a native curve the managed object owns. Keys are
// copied as the managed Keyframe (four floats) and kept sorted by time, no two at one time; wrap
// modes cross in the managed numbering (2 loop, 4 ping-pong, 8 clamp) and are stored in the
// curve's own. Calls by key index check the index first (a negative one before the curve) and
// raise System.IndexOutOfRangeException with the call's name. Every change goes through the
// curve's own operations, which drop its evaluation caches.
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
typedef AnimationCurve::Keyframe Keyframe;

// The curve when the index names one of its keys; raises with the call's name otherwise.
AnimationCurve& CurveWithKey(MonoObject* self, int32_t index, const char* callName)
{
    if (index < 0)
        Scripting::RaiseOutOfRangeException("%s", callName);
    AnimationCurve& curve = WrappedValueSelf<AnimationCurve>(self);
    if (index >= curve.GetKeyCount())
        Scripting::RaiseOutOfRangeException("%s", callName);
    return curve;
}

// Replaces the keys by the array's (null: none) and sorts them by time.
void SetCurveKeys(AnimationCurve& curve, MonoArray* keys)
{
    const std::vector<Keyframe> values = CopyManagedValues<Keyframe>(keys);
    curve.Assign(values.data(), values.data() + values.size());
    curve.Sort();
}

// The keys, when given, are set as SetKeys sets them.
void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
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
    CurveWithKey(self, index, "RemoveKey").RemoveKeys(index, index + 1);
}

Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int32_t index)
{
    return CurveWithKey(self, index, "GetKey").GetKey(index);
}

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int32_t index, float weight)
{
    SmoothTangents(CurveWithKey(self, index, "SmoothTangents"), index, weight);
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self) { CleanupWrappedValue<AnimationCurve>(self); }

MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = WrappedValueSelf<AnimationCurve>(self);
    const CommonScriptingClasses* classes = WrappedValueClasses();
    return NewManagedValueArray(classes != nullptr ? classes->keyframe : nullptr, curve.m_Curve.data(),
                                curve.m_Curve.size(), sizeof(AnimationCurve::Keyframe));
}

void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys)
{
    SetCurveKeys(WrappedValueSelf<AnimationCurve>(self), keys);
}

int32_t AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return WrappedValueSelf<AnimationCurve>(self).GetKeyCount();
}

int32_t AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    return WrappedValueSelf<AnimationCurve>(self).GetPreInfinity();
}

void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).SetPreInfinity(mode);
}

int32_t AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return WrappedValueSelf<AnimationCurve>(self).GetPostInfinity();
}

void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).SetPostInfinity(mode);
}
} // namespace

// KavriEngine.AnimationCurve: a wrapper of a native curve the managed object owns. Keys are
// copied as the managed Keyframe (four floats) and kept sorted by time, no two at one time; wrap
// modes cross in the managed numbering (2 loop, 4 ping-pong, 8 clamp) and are stored in the
// curve's own. Calls by key index check the index first (a negative one before the curve) and
// raise System.IndexOutOfRangeException with the call's name.
#include <algorithm>
#include <cmath>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Serialization/AnimationCurve.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
enum ManagedWrapMode : int32_t
{
    kManagedWrapLoop = 2,
    kManagedWrapPingPong = 4,
    kManagedWrapClampForever = 8
};

int32_t StoredWrapMode(int32_t managed)
{
    switch (managed)
    {
        case kManagedWrapLoop: return kCurveWrapLoop;
        case kManagedWrapPingPong: return kCurveWrapPingPong;
        default: return kCurveWrapClamp;
    }
}

int32_t ManagedWrapMode(int32_t stored)
{
    switch (stored)
    {
        case kCurveWrapLoop: return kManagedWrapLoop;
        case kCurveWrapPingPong: return kManagedWrapPingPong;
        default: return kManagedWrapClampForever;
    }
}

typedef AnimationCurve::Keyframe Keyframe;

// Keys closer in time than this count as one time when a key is moved.
constexpr float kMoveKeyTimeTolerance = 0.00001f;

void SortKeysByTime(AnimationCurve& curve)
{
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(),
              [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Inserts the key in time order; -1 when a key with its time exists.
int32_t AddKey(AnimationCurve& curve, const Keyframe& key)
{
    auto at = std::lower_bound(curve.m_Curve.begin(), curve.m_Curve.end(), key.time,
                               [](const Keyframe& each, float time) { return each.time < time; });
    if (at != curve.m_Curve.end() && at->time == key.time)
        return -1;
    const int32_t index = int32_t(at - curve.m_Curve.begin());
    curve.m_Curve.insert(at, key);
    return index;
}

// The curve when the index names one of its keys; raises with the call's name otherwise.
AnimationCurve& CurveWithKey(MonoObject* self, int32_t index, const char* callName)
{
    if (index < 0)
        Scripting::RaiseOutOfRangeException("%s", callName);
    AnimationCurve& curve = WrappedValueSelf<AnimationCurve>(self);
    if (size_t(index) >= curve.m_Curve.size())
        Scripting::RaiseOutOfRangeException("%s", callName);
    return curve;
}

// The keys, when given, are set as SetKeys sets them.
void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys)
{
    InitWrappedValue<AnimationCurve>(self);
    if (keys != nullptr)
    {
        AnimationCurve& curve = WrappedValueSelf<AnimationCurve>(self);
        curve.m_Curve = CopyManagedValues<Keyframe>(keys);
        SortKeysByTime(curve);
    }
}

int32_t AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe& key)
{
    return AddKey(WrappedValueSelf<AnimationCurve>(self), key);
}

// The moved key keeps the old key's time when another key lies at its new time.
int32_t AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int32_t index, const Keyframe& key)
{
    AnimationCurve& curve = CurveWithKey(self, index, "MoveKey");
    const float oldTime = curve.m_Curve[size_t(index)].time;
    curve.m_Curve.erase(curve.m_Curve.begin() + index);
    Keyframe moved = key;
    for (const Keyframe& other : curve.m_Curve)
    {
        if (std::fabs(other.time - key.time) < kMoveKeyTimeTolerance)
        {
            moved.time = oldTime;
            break;
        }
    }
    return AddKey(curve, moved);
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int32_t index)
{
    AnimationCurve& curve = CurveWithKey(self, index, "RemoveKey");
    curve.m_Curve.erase(curve.m_Curve.begin() + index);
}

Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int32_t index)
{
    return CurveWithKey(self, index, "GetKey").m_Curve[size_t(index)];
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
    AnimationCurve& curve = WrappedValueSelf<AnimationCurve>(self);
    curve.m_Curve = CopyManagedValues<Keyframe>(keys);
    SortKeysByTime(curve);
}

int32_t AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return int32_t(WrappedValueSelf<AnimationCurve>(self).m_Curve.size());
}

int32_t AnimationCurve_Get_Custom_PropPreWrapMode(MonoObject* self)
{
    return ManagedWrapMode(WrappedValueSelf<AnimationCurve>(self).m_PreInfinity);
}

void AnimationCurve_Set_Custom_PropPreWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).m_PreInfinity = StoredWrapMode(mode);
}

int32_t AnimationCurve_Get_Custom_PropPostWrapMode(MonoObject* self)
{
    return ManagedWrapMode(WrappedValueSelf<AnimationCurve>(self).m_PostInfinity);
}

void AnimationCurve_Set_Custom_PropPostWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).m_PostInfinity = StoredWrapMode(mode);
}
} // namespace

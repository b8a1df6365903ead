// KavriEngine.AnimationCurve: a wrapper of a native curve the managed object owns. Keys are
// copied as the managed Keyframe (four floats) and kept sorted by time; wrap modes cross in the
// managed numbering (2 loop, 4 ping-pong, 8 clamp) and are stored in the curve's own.
#include <algorithm>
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

void AnimationCurve_CUSTOM_Init(MonoObject* self)
{
    InitWrappedValue<AnimationCurve>(self);
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self)
{
    CleanupWrappedValue<AnimationCurve>(self);
}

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
    curve.m_Curve = CopyManagedValues<AnimationCurve::Keyframe>(keys);
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(),
              [](const AnimationCurve::Keyframe& a, const AnimationCurve::Keyframe& b) { return a.time < b.time; });
}

int32_t AnimationCurve_Get_Custom_PropLength(MonoObject* self)
{
    return int32_t(WrappedValueSelf<AnimationCurve>(self).m_Curve.size());
}

int32_t AnimationCurve_CUSTOM_GetPreWrapMode(MonoObject* self)
{
    return ManagedWrapMode(WrappedValueSelf<AnimationCurve>(self).m_PreInfinity);
}

void AnimationCurve_CUSTOM_SetPreWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).m_PreInfinity = StoredWrapMode(mode);
}

int32_t AnimationCurve_CUSTOM_GetPostWrapMode(MonoObject* self)
{
    return ManagedWrapMode(WrappedValueSelf<AnimationCurve>(self).m_PostInfinity);
}

void AnimationCurve_CUSTOM_SetPostWrapMode(MonoObject* self, int32_t mode)
{
    WrappedValueSelf<AnimationCurve>(self).m_PostInfinity = StoredWrapMode(mode);
}
} // namespace

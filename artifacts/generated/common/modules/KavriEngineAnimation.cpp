// KavriEngine.AnimationClip: the clip asset's calls (the common shape of engine objects).
// KavriEngine.AnimationCurve: a wrapper of a native curve the managed object owns. Keys are
// copied as the managed Keyframe (four floats) and kept sorted by time, no two at one time; wrap
// modes cross in the managed numbering (2 loop, 4 ping-pong, 8 clamp) and are stored in the
// curve's own. Calls by key index check the index first (a negative one before the curve) and
// raise System.IndexOutOfRangeException with the call's name. Every change goes through the
// curve's own operations, which drop its evaluation caches.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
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

// --- AnimationClip ---

void AnimationClip_CUSTOM_Internal_CreateAnimationClip(MonoObject* self)
{
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreationDefault));
    clip->Reset();
    ConnectScriptingWrapperToObject(self, clip);
    clip->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}

float AnimationClip_Get_Custom_PropLength(MonoObject* self) { return ScriptingSelf<AnimationClip>(self).GetLength(); }
float AnimationClip_Get_Custom_PropStartTime(MonoObject* self)
{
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
    const uintptr_t word = klass != nullptr ? scripting_class_get_class_id_word(klass) : 0;
    int classID = (word & 1) != 0 ? int(word >> 2) : -1;
    ClipScriptReference script;
    if (classID == -1 && klass != nullptr)
    {
        MonoScript* found = GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass);
        if (found == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        classID = ClassID(MonoBehaviour);
        script = ClipScriptReference(found->GetInstanceID());
    }
    if (classID != -1 && !Object::IsDerivedFromClassID(classID, ClassID(Component)))
        classID = -1;
    const AnimationCurve* native = curve != nullptr ? &WrappedValueSelf<AnimationCurve>(curve) : nullptr;
    clip.SetCurve(relativePath.AsUTF8(), classID, script, propertyName.AsUTF8(), native);
}

void AnimationClip_CUSTOM_INTERNAL_CALL_EnsureQuaternionContinuity(MonoObject* self)
{
    ScriptingSelf<AnimationClip>(self).EnsureQuaternionContinuity();
}

void AnimationClip_CUSTOM_INTERNAL_CALL_ClearCurves(MonoObject* self)
{
    ScriptingSelf<AnimationClip>(self).ClearCurves();
}
} // namespace

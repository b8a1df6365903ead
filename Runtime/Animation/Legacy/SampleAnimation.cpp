/*
 * Poses a game object from one clip in a single call and keeps no binding afterwards. An installed
 * Animator sampler gets the first try; otherwise the clip is walked twice, first to number and
 * bind its curves, then to evaluate each and write through its record. Transform fields are
 * written silently, so moved transforms are notified only after the second walk, and components
 * with written fields are awakened last. The installed sampler is the only state kept between
 * calls.
 */
#include "Runtime/Animation/Legacy/SampleAnimation.h"
#include <algorithm>
#include <vector>
#include "Runtime/Animation/CurveMath.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/ClipCurveIdentifiers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
AnimatorClipSampler s_AnimatorSampler = nullptr;

// An empty or inverted range gives its start, so the wrap helpers never get a zero length. With a
// range of 1 to 3 and clamping, a time of 5 gives 3 and 0.5 gives 1.
float WrapClipTime(AnimationClip& clip, float time)
{
    const std::pair<float, float> range = clip.GetRange();
    if (range.second <= range.first)
        return range.first;
    switch (clip.GetWrapMode())
    {
        case kWrapModeLoop: return CurveRepeatTime(time, range.first, range.second);
        case kWrapModePingPong: return CurvePingPongTime(time, range.first, range.second);
        default: return time < range.first ? range.first : (time > range.second ? range.second : time);
    }
}
} // namespace

void SetAnimatorClipSampler(AnimatorClipSampler sampler) { s_AnimatorSampler = sampler; }

void SampleAnimationClip(AnimationClip& clip, Kavri::GameObject& gameObject, float time)
{
    if (s_AnimatorSampler != nullptr && s_AnimatorSampler(gameObject, clip, time))
        return;
    Transform* root = static_cast<Transform*>(gameObject.QueryComponentTransform());
    if (root == nullptr)
        return;
    const float at = WrapClipTime(clip, time);
    LegacyCurveIdentifierSet set;
    LegacyClipCurves::ForEachClipCurve(
        clip, [&set](const LegacyCurveIdentifier& identifier, const void*, int, bool) { set.Add(identifier); });
    std::vector<AnimationBoundCurve> records;
    std::vector<Transform*> affected;
    uint32_t changes = 0;
    BindLegacyCurves(set, *root, records, affected, changes);
    LegacyClipCurves::ForEachClipCurve(clip, [&](const LegacyCurveIdentifier& identifier, const void* curve,
                                                 int keyCount, bool isFloat) {
        // This walk meets the identifiers that the first one added, so Add returns their existing
        // numbers, which lie within records.
        const AnimationBoundCurve& record = records[size_t(set.Add(identifier))];
        if (keyCount == 0 || record.bindType == kLegacyBindNone)
            return;
        if (identifier.isPPtrCurve)
        {
            SetLegacyBoundPPtr(
                record, LegacyClipCurves::EvaluatePPtrCurve(*static_cast<const std::vector<PPtrKeyframe>*>(curve), at));
            return;
        }
        // Only vector and rotation curves of the transform fields reach the transform casts.
        Transform* transform = isFloat ? nullptr : static_cast<Transform*>(record.targetObject);
        switch (isFloat ? -1 : record.bindType)
        {
            case kLegacyBindLocalPosition:
                transform->SetLocalPositionWithoutNotification(
                    static_cast<const AnimationCurveVec3*>(curve)->EvaluateClamp(at));
                break;
            case kLegacyBindLocalRotation:
                // Interpolated quaternion components need not have unit length, so the result is
                // normalized before it becomes a rotation.
                transform->SetLocalRotationWithoutNotification(
                    NormalizeSafe(static_cast<const AnimationCurveQuat*>(curve)->EvaluateClamp(at)));
                break;
            case kLegacyBindLocalScale:
                transform->SetLocalScaleWithoutNotification(
                    static_cast<const AnimationCurveVec3*>(curve)->EvaluateClamp(at));
                transform->RecalculateTransformType();
                break;
            default:
                // A float curve named like a transform field is not a vector curve: not written.
                if (isFloat && record.bindType > kLegacyBindLocalScale)
                    SetLegacyBoundFloat(record, static_cast<const AnimationCurve*>(curve)->EvaluateClamp(at));
                break;
        }
    });
    // All curves are written by now, and affected holds just the topmost animated transforms, so
    // an animated child below an animated parent gets no call of its own.
    for (Transform* transform : affected)
        transform->SendTransformChanged(int(changes));
    // Components whose fields were written take up their new values, once each.
    std::vector<Object*> written;
    // The ID lookup skips a component that has gone since binding, and the search keeps one with
    // several animated fields down to a single entry.
    for (const AnimationBoundCurve& record : records)
        if ((record.bindType == kLegacyBindFloat || record.bindType == kLegacyBindBool) &&
            Object::IDToPointer(record.targetInstanceID) == record.targetObject &&
            std::find(written.begin(), written.end(), record.targetObject) == written.end())
            written.push_back(record.targetObject);
    for (Object* target : written)
        target->AwakeFromLoad(kAnimationAwakeFromLoad);
}

/*
 * Cuts each curve list of one clip to a time range and appends the results to another clip,
 * passing every list through one template that keeps a record's addressing and replaces its curve.
 */
#include "Runtime/Animation/AnimationClipRange.h"
#include <utility>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"

namespace
{
template<class Record>
void CopyRecordRanges(const std::vector<Record>& from, std::vector<Record>& to, float first, float last, float loopTime)
{
    for (const Record& source : from)
    {
        Record cut = source;
        cut.curve = decltype(source.curve)();
        // A curve that yields no range is left out entirely, not added empty.
        if (!GetCurveRange(source.curve, cut.curve, first, last))
            continue;
        cut.curve.SetPreInfinity(kScriptWrapOnce);
        cut.curve.SetPostInfinity(kScriptWrapOnce);
        if (loopTime >= 0.0f)
            AddLoopingFrame(cut.curve, loopTime);
        to.push_back(std::move(cut));
    }
}
} // namespace

void CopyAnimationClipRange(AnimationClip& source, AnimationClip& destination, float first, float last,
                            bool addLoopFrame)
{
    if (first > last)
        std::swap(first, last);
    // The swap above keeps this non-negative, so -1 can mean no loop frame. Range 1 to 3 at 30
    // samples per second gives 2 + 1/30, about 2.033.
    const float loopTime = addLoopFrame ? (last - first) + 1.0f / source.GetSampleRate() : -1.0f;
    CopyRecordRanges(source.GetRotationCurves(), destination.GetRotationCurves(), first, last, loopTime);
    CopyRecordRanges(source.GetPositionCurves(), destination.GetPositionCurves(), first, last, loopTime);
    CopyRecordRanges(source.GetScaleCurves(), destination.GetScaleCurves(), first, last, loopTime);
    CopyRecordRanges(source.GetFloatCurves(), destination.GetFloatCurves(), first, last, loopTime);
}

/*
 * Summarises the curves of a controller's clips as text and answers requests to sample a single
 * clip. The summary adds up per-clip statistics and formats the totals. The sampling hook finds
 * the Animator on a game object and forwards to AnimatorSampleClip, whose result of false tells
 * the caller to sample the curves itself.
 */
#include "Runtime/Animator/Component/AnimatorStatistics.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/Legacy/SampleAnimation.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// A share of the total in percent; 0 for no curves.
float Share(int32_t count, int32_t total) { return total > 0 ? float(count) / float(total) * 100.0f : 0.0f; }

// Fits the Animator lookup to the hook's signature; an object without an Animator gives false,
// just like a declined clip.
bool SampleWithAnimator(Kavri::GameObject& gameObject, AnimationClip& clip, float time)
{
    Animator* animator = gameObject.QueryComponent<Animator>();
    return animator != nullptr && AnimatorSampleClip(*animator, clip, time);
}
} // namespace

std::string GetAnimatorStats(Animator& animator)
{
    // Asking for statistics can therefore initialise the Animator.
    if (!animator.EnsureInitialized())
        return "Not initialized";
    AnimationClipStatistics sum;
    // Without a controller this and the sums stay 0, and the three lines are still produced.
    size_t count = 0;
    if (const RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController())
    {
        const dynamic_array<PPtr<AnimationClip>> clips = controller->GetAnimationClips();
        // Counts references, including those the loop skips: three entries of which one does not
        // resolve print a clip count of 3 with the curves of two.
        count = clips.size();
        for (const PPtr<AnimationClip>& reference : clips)
        {
            // An ID of 0 is an empty reference and is not resolved.
            const AnimationClip* clip =
                reference.GetInstanceID() != 0 ? static_cast<AnimationClip*>(reference) : nullptr;
            if (clip == nullptr)
                continue;
            const AnimationClipStatistics stats = clip->GetStatistics();
            sum.size += stats.size;
            sum.positionCurves += stats.positionCurves;
            sum.rotationCurves += stats.rotationCurves;
            sum.scaleCurves += stats.scaleCurves;
            sum.muscleCurves += stats.muscleCurves;
            sum.genericCurves += stats.genericCurves;
            sum.pptrCurves += stats.pptrCurves;
            sum.totalCurves += stats.totalCurves;
            sum.constantCurves += stats.constantCurves;
            sum.denseCurves += stats.denseCurves;
            sum.streamCurves += stats.streamCurves;
        }
    }
    std::string text = Format("Clip Count: %d\n", int(count)).c_str();
    text += Format("Curves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n", sum.positionCurves,
                   sum.rotationCurves, sum.scaleCurves, sum.muscleCurves, sum.genericCurves, sum.pptrCurves)
                .c_str();
    // Shares are taken from the summed totals, not averaged over clips. One clip with 10 of 10
    // curves constant and another with 0 of 30 give 10 / 40, printed as 25.0%.
    text += Format("Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n", sum.totalCurves,
                   sum.constantCurves, double(Share(sum.constantCurves, sum.totalCurves)), sum.denseCurves,
                   double(Share(sum.denseCurves, sum.totalCurves)), sum.streamCurves,
                   double(Share(sum.streamCurves, sum.totalCurves)))
                .c_str();
    return text;
}

bool AnimatorSampleClip(Animator& animator, AnimationClip& clip, float)
{
    RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    // Tested first because the controller is dereferenced below.
    if (clip.IsLegacy() || controller == nullptr)
        return false;
    // A controller that compiled a constant for the clip alone would let the Animator evaluate
    // it; none does, so the clip goes to the caller's curves.
    AnimationMemoryList memory;
    // The list collects what the call allocates and is released straight away, so nothing created
    // here may be kept. The call's result is not used, and the function returns false on this path
    // too.
    controller->CreateClipControllerConstant(&clip, memory);
    AnimationMemoryListFree(memory);
    return false;
}

void InstallAnimatorClipSampler() { SetAnimatorClipSampler(&SampleWithAnimator); }

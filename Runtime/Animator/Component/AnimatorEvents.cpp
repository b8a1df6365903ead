/*
 * After an evaluation, walks the clip play records of the Animator's controller workspace and
 * calls the installed handler for the events each record's clip interval crossed. A record leads
 * to its clip by index into the controller's clip list, and to its state by path ID within its
 * layer. The handler may run anything, so the binding generation taken at the start is compared
 * again before each record is read and before each event is fired.
 */
#include "Runtime/Animator/Component/AnimatorEvents.h"
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"

namespace
{
AnimatorAnimationEventHandler s_Handler = nullptr;

// The state of the layer whose full path ID the record names: the current, the next or the
// exiting one.
AnimatorStateInfo StateOfRecord(const Animator& animator, const ClipPlayRecord& record)
{
    AnimatorStateInfo info;
    // The first kind that matches wins, so a state that is both current and next is reported as
    // current.
    for (AnimatorStateKind kind : {kCurrentState, kNextState, kExitingState})
        if (GetAnimatorStateInfo(animator, int(record.m_LayerIndex), kind, info) && info.m_FullPath == record.m_StateID)
            return info;
    return info;
}
} // namespace

void SetAnimatorAnimationEventHandler(AnimatorAnimationEventHandler handler) { s_Handler = handler; }
AnimatorAnimationEventHandler GetAnimatorAnimationEventHandler() { return s_Handler; }

void FireAnimatorAnimationEvents(Animator& animator)
{
    if (s_Handler == nullptr || !animator.GetFireEvents() || !animator.IsInitialized())
        return;
    const uint32_t generation = animator.GetBindingGeneration();
    // The generation is compared as well as the bound state: an Animator unbound and bound again
    // is initialized, but its workspace is a new one. The loop tests this first, so the workspace
    // pointer is read only under the original binding.
    const auto stillBound = [&] { return animator.IsInitialized() && animator.GetBindingGeneration() == generation; };
    for (uint32_t i = 0; stillBound() && i < animator.GetEvaluation().m_ControllerWorkspace->m_ClipPlayCount; ++i)
    {
        // A copy: the callbacks may unbind the Animator and free the workspace.
        const ClipPlayRecord record = animator.GetEvaluation().m_ControllerWorkspace->m_ClipPlays[i];
        const RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
        if (controller == nullptr || record.m_ClipIndex >= controller->GetAnimationClips().size())
            continue;
        const PPtr<AnimationClip> reference = controller->GetAnimationClips()[record.m_ClipIndex];
        const AnimationClip* clip = reference;
        if (clip == nullptr || !clip->HasEvents())
            continue;
        const AnimatorStateInfo state = StateOfRecord(animator, record);
        const AnimatorClipInfo clipInfo{reference.GetInstanceID(), record.m_Weight};
        // A copy: a handler may edit the clip's events.
        const std::vector<AnimationEvent> events = clip->GetEvents();
        ForEachEventInInterval(events, record.m_PreviousTime, record.m_Time, record.m_FirstEval,
                               record.m_TimeScale < 0.0f, [&](const AnimationEvent& event) {
                                   // Returning here skips just this one event, as the callback has
                                   // no way to stop the walk; the events left over each end here
                                   // in turn.
                                   if (!stillBound())
                                       return;
                                   // The event is copied so that the two pointers can be set on
                                   // it. They point at locals of this loop pass, so a handler must
                                   // not keep them after it returns.
                                   AnimationEvent fired = event;
                                   fired.animatorStateInfo = &state;
                                   fired.animatorClipInfo = &clipInfo;
                                   s_Handler(fired, animator);
                               });
    }
}

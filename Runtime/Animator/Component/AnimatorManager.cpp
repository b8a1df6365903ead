/*
 * Keeps the active Animators in two lists, one for the physics step and one for the frame, and
 * updates each list in two passes. The evaluation pass prepares inputs on the main thread,
 * evaluates in parallel jobs, then fires events, behaviours and root motion back on the main
 * thread; the finishing pass writes the poses of the visible ones. The hooks fetch the current
 * times and call one pass each, evaluation before finishing. Scripts can unbind Animators during a
 * pass, so the loops check the binding again.
 */
#include "Runtime/Animator/Component/AnimatorManager.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorEvents.h"
#include "Runtime/Animator/Component/AnimatorLists.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
AnimatorManager* s_Manager = nullptr;

// The job's user data is the batch itself: one Animator pointer per job, so the array holds
// exactly count pointers whatever their size.
void EvaluateAnimatorJob(void* userData, unsigned index)
{
    // Jobs run at the same time, so each must touch only the Animator at its own index.
    static_cast<Animator**>(userData)[index]->EvaluateAnimator();
}

// One job per Animator, waited for; run here when the process has no job queue.
void RunJobs(JobForEachFunc* job, std::vector<Animator*>& batch)
{
    if (batch.empty())
        return;
    if (JobQueue* queue = JobQueueInternal::GetJobQueuePointer())
    {
        const JobGroupID group = queue->ScheduleJobsForEach(job, batch.data(), int(batch.size()), nullptr,
                                                            queue->GetAnyJobGroupID(), kHighJobPriority);
        // The jobs read the batch's own storage, so it must stay alive and unchanged until this
        // wait ends.
        queue->WaitForJobGroup(group);
        return;
    }
    for (size_t i = 0; i < batch.size(); ++i)
        job(batch.data(), unsigned(i));
}

// Restores the previous setting when the pass ends, however it ends.
class ImmediateDestructionDisabled
{
public:
    ImmediateDestructionDisabled() : m_Previous(GetDisableImmediateDestruction())
    {
        // While this is set, scripts called in the pass cannot immediately destroy objects whose
        // pointers the batch still holds.
        SetDisableImmediateDestruction(true);
    }
    ~ImmediateDestructionDisabled() { SetDisableImmediateDestruction(m_Previous); }
    ImmediateDestructionDisabled(const ImmediateDestructionDisabled&) = delete;
    ImmediateDestructionDisabled& operator=(const ImmediateDestructionDisabled&) = delete;

private:
    bool m_Previous;
};

// Whether the frame list runs this frame: with a delta time, or with the time scale at 0 and
// real time passing (for the unscaled-time Animators).
bool FrameListRuns(const AnimatorManager::FrameTimes& times)
{
    // A delta time of 0.02 runs the list; so does a time scale of 0 with an unscaled delta of
    // 0.016. With both deltas at 0 nothing runs.
    return times.deltaTime > 0.0f || (std::fabs(times.timeScale) <= 1e-6f && times.unscaledDeltaTime > 0.0);
}

// The time manager's times; false without one (or without a manager).
bool CurrentFrameTimes(AnimatorManager::FrameTimes& times)
{
    const TimeManager* time = GetTimeManagerPtr();
    // The hooks rely on this test: true also means that s_Manager is not null, so they use it
    // without checking.
    if (s_Manager == nullptr || time == nullptr)
        return false;
    times.deltaTime = time->GetDeltaTime();
    times.unscaledDeltaTime = time->GetUnscaledDeltaTime();
    times.timeScale = time->GetTimeScale();
    times.fixedDeltaTime = time->GetFixedDeltaTime();
    return true;
}
} // namespace

AnimatorManager* GetAnimatorManagerPtr() { return s_Manager; }

void CreateAnimatorManager()
{
    if (s_Manager == nullptr)
        s_Manager = new AnimatorManager();
}

void DestroyAnimatorManager()
{
    delete s_Manager;
    // Cleared so that Animators leaving after this point, and hooks still called, find no manager
    // and do nothing.
    s_Manager = nullptr;
}

void AddAnimatorToManager(Animator& animator)
{
    if (s_Manager != nullptr)
        s_Manager->AddAnimator(animator);
}

void RemoveAnimatorFromManager(Animator& animator)
{
    if (s_Manager != nullptr)
        s_Manager->RemoveAnimator(animator);
}

void AnimatorFixedStepEvaluateHook()
{
    AnimatorManager::FrameTimes times;
    if (CurrentFrameTimes(times))
        s_Manager->FixedStepEvaluate(times);
}

void AnimatorFixedStepFinishHook()
{
    AnimatorManager::FrameTimes times;
    if (CurrentFrameTimes(times))
        s_Manager->FixedStepFinish(times);
}

void AnimatorFrameEvaluateHook()
{
    AnimatorManager::FrameTimes times;
    if (CurrentFrameTimes(times))
        s_Manager->FrameEvaluate(times);
}

void AnimatorFrameFinishHook()
{
    AnimatorManager::FrameTimes times;
    if (CurrentFrameTimes(times))
        s_Manager->FrameFinish(times);
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    // An index of -1 means not in that list. The update mode is read only when joining, so an
    // Animator whose mode changes must leave and join again to switch lists.
    if (animator.m_UpdateListIndex != -1 || animator.m_PhysicsListIndex != -1)
        return;
    if (animator.GetUpdateMode() == kAnimatorUpdateAnimatePhysics)
    {
        animator.m_PhysicsListIndex = int32_t(m_PhysicsList.size());
        m_PhysicsList.push_back(&animator);
    }
    else
    {
        animator.m_UpdateListIndex = int32_t(m_FrameList.size());
        m_FrameList.push_back(&animator);
    }
}

namespace
{
void RemoveAt(std::vector<Animator*>& list, int32_t& index, int32_t Animator::*indexMember)
{
    if (index == -1)
        return;
    // Fills the gap with the last entry, so removal takes constant time but does not keep the
    // order. Removing index 1 from A, B, C, D moves D there and sets its index to 1, leaving A, D,
    // C.
    Animator* last = list.back();
    list[size_t(index)] = last;
    last->*indexMember = index;
    list.pop_back();
    // This must come last: index refers to the removed Animator's own member, and if that Animator
    // was the last entry, the line above has just written its old position back.
    index = -1;
}
} // namespace

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    RemoveAt(m_FrameList, animator.m_UpdateListIndex, &Animator::m_UpdateListIndex);
    RemoveAt(m_PhysicsList, animator.m_PhysicsListIndex, &Animator::m_PhysicsListIndex);
}

void AnimatorManager::FixedStepEvaluate(const FrameTimes& times)
{
    if (m_PhysicsList.empty() || times.fixedDeltaTime == 0.0f)
        return;
    // The pass works on a copy because callbacks can make Animators join or leave, which would
    // resize or reorder the member list during the loop.
    const std::vector<Animator*> list = m_PhysicsList;
    UpdateAnimators(list.data(), list.size(), times.fixedDeltaTime, 0.0f, true, false);
}

void AnimatorManager::FixedStepFinish(const FrameTimes& times)
{
    if (m_PhysicsList.empty() || times.fixedDeltaTime == 0.0f)
        return;
    const std::vector<Animator*> list = m_PhysicsList;
    UpdateAnimators(list.data(), list.size(), times.fixedDeltaTime, 0.0f, false, true);
}

void AnimatorManager::FrameEvaluate(const FrameTimes& times)
{
    if (m_FrameList.empty() || !FrameListRuns(times))
        return;
    const std::vector<Animator*> list = m_FrameList;
    UpdateAnimators(list.data(), list.size(), times.deltaTime, float(times.unscaledDeltaTime), true, false);
}

void AnimatorManager::FrameFinish(const FrameTimes& times)
{
    if (m_FrameList.empty() || !FrameListRuns(times))
        return;
    const std::vector<Animator*> list = m_FrameList;
    UpdateAnimators(list.data(), list.size(), times.deltaTime, float(times.unscaledDeltaTime), false, true);
}

void AnimatorManager::UpdateAnimators(Animator* const* animators, size_t count, float deltaTime,
                                      float unscaledDeltaTime, bool evaluate, bool finish)
{
    // The two flags are independent, and with both set the evaluation runs first, since finishing
    // writes out what it computed.
    if (evaluate)
        EvaluationPass(animators, count, deltaTime, unscaledDeltaTime);
    if (finish)
        FinishingPass(animators, count, deltaTime);
}

void AnimatorManager::EvaluationPass(Animator* const* animators, size_t count, float deltaTime, float unscaledDeltaTime)
{
    std::vector<Animator*> batch;
    batch.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        Animator& animator = *animators[i];
        if (!animator.EnsureInitialized())
            continue;
        // The first evaluation runs even for an Animator that is culled completely and not
        // visible, so it has a pose before it is first seen. The memory can be read here because
        // EnsureInitialized has succeeded.
        const bool firstEvaluation = animator.GetEvaluation().m_AvatarMemory->m_FirstEval;
        if (animator.GetCullingMode() != kAnimatorCullCompletely || firstEvaluation || animator.IsVisible())
            batch.push_back(&animator);
    }
    for (Animator* animator : batch)
    {
        // Outside play mode even Animators on unscaled time advance by the ordinary delta time.
        const bool unscaled = animator->GetUpdateMode() == kAnimatorUpdateUnscaledTime && Kavri::IsWorldPlaying;
        animator->PrepareEvaluationInput(unscaled ? unscaledDeltaTime : deltaTime);
    }
    // Controllers whose behaviours hear of sub-state machines entered and left run their state
    // machines here, so the scripts run on the main thread; a script may unbind its Animator.
    ImmediateDestructionDisabled disabled;
    for (Animator* animator : batch)
        if (!animator->GetStateMachineInJob())
            animator->EvaluateStateMachinesOnMainThread();
    // Anything those scripts unbound must leave the batch before the jobs start, since the job
    // evaluates its Animator without testing it.
    batch.erase(std::remove_if(batch.begin(), batch.end(), [](Animator* a) { return !a->IsInitialized(); }),
                batch.end());
    RunJobs(&EvaluateAnimatorJob, batch);
    // Events, behaviours, root motion and bodies reach scripts: an Animator a callback unbinds
    // is skipped, and one a callback rebinds is not evaluated again in this pass.
    for (Animator* animator : batch)
    {
        // Taken separately for each Animator, just before its events, because callbacks of an
        // earlier one may already have rebound it.
        const uint32_t generation = animator->GetBindingGeneration();
        FireAnimatorAnimationEvents(*animator);
        if (animator->IsInitialized() && animator->GetBindingGeneration() == generation)
            animator->SendStateMachineBehaviourMessages(kStateMessageEnter | kStateMessageExit | kStateMessageUpdate);
    }
    // A separate loop, so that every Animator's events and behaviours have run before the first
    // root is moved.
    for (Animator* animator : batch)
    {
        if (!animator->IsInitialized())
            continue;
        animator->RootMotionStep();
        // The root motion step can reach scripts too, so the binding is tested again before the
        // Animator is marked.
        if (animator->IsInitialized())
            animator->MarkEvaluated();
    }
}

void AnimatorManager::FinishingPass(Animator* const* animators, size_t count, float deltaTime)
{
    std::vector<Animator*> batch;
    batch.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        Animator& animator = *animators[i];
        // Visibility is required here whatever the culling mode: an Animator out of sight may be
        // evaluated and have its root moved, but its pose is not written.
        if (animator.EnsureInitialized() && animator.IsVisible())
            batch.push_back(&animator);
    }
    ImmediateDestructionDisabled disabled;
    for (Animator* animator : batch)
    {
        // Tested at each one's turn and not just when the batch is built, since finishing an
        // earlier Animator may have unbound or deactivated this one.
        if (animator->IsInitialized() && animator->GetGameObjectPtr() != nullptr && animator->IsActive())
        {
            animator->FinishPose();
            animator->RecordFrame(deltaTime);
            // An update with no time passing leaves the flag set, so the next evaluation still
            // counts as the first and again gets past the culling test.
            if (deltaTime != 0.0f)
                animator->GetEvaluation().m_AvatarMemory->m_FirstEval = false;
        }
    }
}

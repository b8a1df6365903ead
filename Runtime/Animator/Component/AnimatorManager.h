#pragma once
// AnimatorManager: the Animators the frame updates, in two lists: the physics list (update mode
// "animate physics", updated inside each fixed step) and the frame list (the other modes,
// updated once per frame). Each list gets two passes through the frame's animator hooks: the
// evaluation pass (state machines, layers and root motion evaluated as one job per Animator,
// then root motion applied on the main thread) and the finishing pass (the pose written to the
// hierarchy of every visible Animator on the main thread).
//
// Invariants: an Animator's list index is its place in that list, -1 when it is not in it;
// removal moves the last entry into the freed place. Passes bind unbound Animators first and
// skip those that stay unbound; every job batch is waited for before the main thread touches the
// Animators again. One manager per process, between the Animator class's initialise and clean-up.
#include <cstddef>
#include <vector>

class Animator;

class AnimatorManager
{
public:
    // Joins the list of the Animator's update mode.
    void AddAnimator(Animator& animator);
    // Leaves whichever list it is in.
    void RemoveAnimator(Animator& animator);

    // The times of the frame's passes, as the time manager gives them.
    struct FrameTimes
    {
        float deltaTime = 0.0f;
        double unscaledDeltaTime = 0.0;
        float timeScale = 1.0f;
        float fixedDeltaTime = 0.0f;
    };

    // The frame's four passes: the physics list inside each fixed step (with the fixed delta
    // time, unless it is 0), the frame list once per frame (with the frame's delta time, when it
    // is above 0 or, at a time scale of 0, when real time passed; Animators in unscaled-time mode
    // take the unscaled delta time, so they keep animating at time scale 0).
    void FixedStepEvaluate(const FrameTimes& times);
    void FixedStepFinish(const FrameTimes& times);
    void FrameEvaluate(const FrameTimes& times);
    void FrameFinish(const FrameTimes& times);

    // One or both passes over the given Animators with the given delta times.
    void UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, float unscaledDeltaTime,
                         bool evaluate, bool finish);

    const std::vector<Animator*>& GetFrameList() const { return m_FrameList; }
    const std::vector<Animator*>& GetPhysicsList() const { return m_PhysicsList; }

private:
    void EvaluationPass(Animator* const* animators, size_t count, float deltaTime, float unscaledDeltaTime);
    void FinishingPass(Animator* const* animators, size_t count, float deltaTime);

    std::vector<Animator*> m_FrameList;
    std::vector<Animator*> m_PhysicsList;
};

// Null outside the Animator class's lifetime (made and destroyed through AnimatorLists.h).
AnimatorManager* GetAnimatorManagerPtr();

// The frame's four animator hooks (the player fills its animator slots with them): the passes
// above with the time manager's times. Each returns at once without a manager or time manager.
void AnimatorFixedStepEvaluateHook();
void AnimatorFixedStepFinishHook();
void AnimatorFrameEvaluateHook();
void AnimatorFrameFinishHook();

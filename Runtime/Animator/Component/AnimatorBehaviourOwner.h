#pragma once
// The Animator's side of the behaviour dispatch: the dispatcher asks it whether the Animator
// still holds its records, for its behaviour list and for its controller's description.
#include "Runtime/Animator/Component/StateMachineBehaviourDispatcher.h"

class AnimatorBehaviourOwner final : public StateMachineBehaviourOwner
{
public:
    explicit AnimatorBehaviourOwner(Animator& animator) : m_Animator(animator) {}
    AnimatorBehaviourOwner(const AnimatorBehaviourOwner&) = delete;
    AnimatorBehaviourOwner& operator=(const AnimatorBehaviourOwner&) = delete;

    bool IsValid() const override;
    uint32_t GetGeneration() const override;
    const std::vector<int32_t>& GetBehaviours() const override;
    const StateMachineBehaviourVectorDescription* GetDescription() const override;
    Animator& GetAnimator() override { return m_Animator; }
    int32_t GetAnimatorInstanceID() const override;

private:
    Animator& m_Animator;
};

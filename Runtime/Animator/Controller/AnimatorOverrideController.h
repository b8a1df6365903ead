#pragma once
// AnimatorOverrideController (class 221), for now only what lets it be registered, produced and
// read: its stored overrides are not kept and it plays nothing (no constant, no clips), so an
// Animator given one stays unbound.
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Controller/StateMachineBehaviourDescription.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
    REGISTER_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE(AnimatorOverrideController)

public:
    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);

    const ControllerConstant* GetControllerConstant() const override { return nullptr; }
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const override { return m_NoClips; }
    std::string StringFromID(uint32_t) const override { return std::string(); }
    const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override { return m_NoBehaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override
    {
        return m_NoDescription;
    }
    bool GetMultiThreadedStateMachine() const override { return true; }
    dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const override { return m_NoClips; }

private:
    dynamic_array<PPtr<AnimationClip>> m_NoClips;
    dynamic_array<PPtr<MonoBehaviour>> m_NoBehaviours;
    StateMachineBehaviourVectorDescription m_NoDescription;
};

#pragma once
// AnimatorController (class 91): the controller asset. It keeps the compiled constant in a
// memory list of its own (read once, shared read-only by the Animators that play it), the names
// behind the constant's IDs, the clips and the state machine behaviours. A constant that fails
// ControllerConstantIsValid is dropped when the asset wakes, with one error naming the asset:
// the asset then plays nothing and its Animators stay unbound. A valid constant gets its
// animation set bindings (the clips' bindings merged) on waking; a clip's change rebuilds them.
#include <map>
#include <string>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Controller/StateMachineBehaviourDescription.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"

class AnimatorController : public RuntimeAnimatorController
{
    REGISTER_CLASS(AnimatorController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE(AnimatorController)

public:
    AnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorController() override;

    static void InitializeClass();

    // Checks the constant read and links the clips once; later awakenings change nothing.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Drops the compiled data, then tells the users and cuts the links.
    void MainThreadCleanup() override;

    const ControllerConstant* GetControllerConstant() const override { return m_Controller; }
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const override { return m_AnimationClips; }
    std::string StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override
    {
        return m_StateMachineBehaviours;
    }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    bool GetMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }
    dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const override;
    const AnimationSetBindings* GetAnimationSetBindings() const override { return m_AnimationSetBindings; }
    // Merges the clips' bindings again (after a clip changed); none without a constant.
    void RebuildAnimationSetBindings();

    // Authoring and tests: the compiled data an asset is written from. The constant lives in
    // the memory list, which the asset frees with its compiled data.
    AnimationMemoryList& GetControllerMemory() { return m_ControllerMemory; }
    void SetControllerConstant(ControllerConstant* constant, uint32_t storedSize);
    std::map<uint32_t, std::string>& GetNames() { return m_TOS; }
    dynamic_array<PPtr<AnimationClip>>& GetClips() { return m_AnimationClips; }
    dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() { return m_StateMachineBehaviours; }
    StateMachineBehaviourVectorDescription& GetBehaviourDescription()
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    void SetMultiThreadedStateMachine(bool value) { m_MultiThreadedStateMachine = value; }

private:
    void ClearCompiledData();
    void FreeAnimationSetBindings();
    template<class TransferFunction> void TransferOldBehaviours(TransferFunction& transfer);

    dynamic_array<PPtr<AnimationClip>> m_AnimationClips;
    AnimationMemoryList m_ControllerMemory{4096};
    ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    bool m_Awoken = false; // the constant was checked and the clips linked
    InstanceMemoryHeapAllocator m_BindingAllocator{kMemAnimation};
    AnimationSetBindings* m_AnimationSetBindings = nullptr;
    std::map<uint32_t, std::string> m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<MonoBehaviour>> m_StateMachineBehaviours;
};

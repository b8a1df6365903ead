#pragma once
// AnimatorOverrideController (class 221): plays another controller's state machines with some
// of its clips replaced. The constant, the names and the behaviours are the controller's; the
// clip list and the merged bindings are this asset's own, each original clip replaced by the
// override of its pair when that resolves. The controller may itself be an override controller,
// so overrides apply in layers.
//
// The override controller is a user of its controller and tells its own users
// "OnDidModifyAnimatorController" whenever what they play may have changed (a new controller, a
// new override, a change of the controller or of one of its clips); its bindings are then built
// again on the next request. A chain of controllers that leads back to the override controller
// is refused when set, and one read from data plays nothing; chains are followed at most
// kMaxOverrideDepth links deep, so no lookup recurses without bound. Main thread only.
#include <vector>
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Controller/StateMachineBehaviourDescription.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"

struct AnimationClipOverride
{
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }

    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip; // null: the original plays
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    REGISTER_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE(AnimatorOverrideController)

public:
    // The longest chain of override controllers followed.
    static constexpr int kMaxOverrideDepth = 32;

    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    const ControllerConstant* GetControllerConstant() const override;
    // The effective clip list, refilled by every call.
    const dynamic_array<PPtr<AnimationClip>>& GetAnimationClips() const override;
    std::string StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override;
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override;
    bool GetMultiThreadedStateMachine() const override;
    ControllerConstant* CreateClipControllerConstant(Motion* motion, AnimationMemoryList& memory) override;
    // The override clip list: each original replaced by its pair's override as stored (null
    // included).
    dynamic_array<PPtr<AnimationClip>> CopyAnimationClips() const override;
    // Built on the first request after a change; null without a controller to play.
    const AnimationSetBindings* GetAnimationSetBindings() const override;

    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }
    // False (nothing changes, an error names both) when the controller's chain leads back here.
    bool SetController(PPtr<RuntimeAnimatorController> controller);
    // The controller's clip list; empty without one.
    dynamic_array<PPtr<AnimationClip>> GetOriginalClips() const;
    // The first original clip with the name (exact, case-sensitive), or null.
    PPtr<AnimationClip> FindOriginalClipByName(const char* name) const;
    // effective: the override when it resolves, else the original; otherwise the stored override.
    // The original itself when it has no pair; null for a name no original carries.
    PPtr<AnimationClip> GetClipByName(const char* name, bool effective) const;
    PPtr<AnimationClip> GetClip(PPtr<AnimationClip> original, bool effective) const;
    // Overrides the original of that name (a pair kept for a null override); nothing for a name
    // no original carries.
    void SetClipByName(const char* name, PPtr<AnimationClip> clip);
    void SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> clip);
    const std::vector<AnimationClipOverride>& GetOverrides() const { return m_Clips; }
    // Authoring: the stored form as data holds it, taken as it is (references need not resolve).
    void SetStoredData(PPtr<RuntimeAnimatorController> controller, std::vector<AnimationClipOverride> clips)
    {
        m_Controller = controller;
        m_Clips = std::move(clips);
    }

    void DestroyAnimationSetBindings() const;
    // Drops the bindings and tells the users; a change that comes back round a cycle of user
    // lists is told once.
    void NotifyUsers();

private:
    // The controller whose state machines play: null when it does not resolve or its chain leads
    // back here (or deeper than kMaxOverrideDepth).
    RuntimeAnimatorController* GetSourceController() const;
    void CreateAnimationSetBindings() const;

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    UserListNode m_ControllerNode;
    mutable dynamic_array<PPtr<AnimationClip>> m_EffectiveClips;
    mutable InstanceMemoryHeapAllocator m_BindingAllocator{kMemAnimation};
    mutable AnimationSetBindings* m_AnimationSetBindings = nullptr;
    bool m_Notifying = false;
    dynamic_array<PPtr<MonoBehaviour>> m_NoBehaviours;
    StateMachineBehaviourVectorDescription m_NoDescription;
};

// Whether the chain of controllers from `start` (following override controllers) reaches
// `target`, or runs deeper than the longest chain followed.
bool OverrideChainReaches(const RuntimeAnimatorController* start, const RuntimeAnimatorController* target);

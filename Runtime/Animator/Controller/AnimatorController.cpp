/*
 * Moves a controller asset from stored data to a playable state. Transfer reads the constant into
 * the asset's own memory list, AwakeFromLoad checks it and links the clips, and
 * RebuildAnimationSetBindings merges the clips' bindings for that constant. m_Awoken separates
 * data that was merely read from data that passed the check, and no bindings are built before it
 * is set. ClearCompiledData takes all of this back, so that the check can run again on new data.
 */
#include "Runtime/Animator/Controller/AnimatorController.h"
#include <algorithm>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

namespace
{
// A clip of the controller changed: its bindings are merged again, and every user hears that
// the controller changed.
void OnDidModifyMotion(Object* receiver, int, MessageData&)
{
    // The handler is registered for AnimatorController's class ID, which is what makes this
    // downcast valid.
    AnimatorController& controller = *static_cast<AnimatorController*>(receiver);
    controller.RebuildAnimationSetBindings();
    // Sent after the rebuild, so a user that reacts finds the new bindings. The old ones are
    // already freed, so a user that kept their pointer has to fetch it again.
    controller.GetUsers().SendMessage(kDidModifyAnimatorController);
}

// Behaviours as older assets stored them: one record per behaviour.
struct StateMachineBehaviourInfo
{
    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The name is part of the stored form: old assets are matched by it.
        transfer.Transfer(m_Behaviour, "m_Behaviour");
    }
    PPtr<MonoBehaviour> m_Behaviour;
};
} // namespace

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

// After MainThreadCleanup the bindings pointer is already null, so nothing is freed twice.
AnimatorController::~AnimatorController() { FreeAnimationSetBindings(); }

void AnimatorController::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(AnimatorController), kDidModifyMotion, &OnDidModifyMotion, 0);
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Awoken || m_Controller == nullptr)
        return;
    // Runs before anything follows the constant's contents, as the constant came straight from
    // data.
    if (!ControllerConstantIsValid(*m_Controller))
    {
        ErrorStringObject(("The animator controller '" + std::string(GetName()) +
                           "' holds a damaged state machine graph; its Animators play nothing")
                              .c_str(),
                          GetInstanceID());
        // The pointer goes first because the constant lives in the list freed next. With it null
        // and m_Awoken still false, a later awakening returns early and the error is not repeated.
        m_Controller = nullptr;
        AnimationMemoryListFree(m_ControllerMemory);
        return;
    }
    // Must be set before the rebuild below, which returns without bindings while it is false.
    m_Awoken = true;
    UpdateClipDependencies();
    RebuildAnimationSetBindings();
}

void AnimatorController::RebuildAnimationSetBindings()
{
    // Freed before the early return, so an asset without a checked constant ends up with null and
    // not with stale bindings.
    FreeAnimationSetBindings();
    if (m_Controller == nullptr || !m_Awoken)
        return;
    // A temporary array of plain pointers with one entry per reference, so positions match
    // m_AnimationClips.
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    for (const PPtr<AnimationClip>& clip : m_AnimationClips)
        clips.push_back(clip);
    m_AnimationSetBindings =
        AnimationResolveBindings(*m_Controller, clips.data(), uint32_t(clips.size()), m_BindingAllocator);
}

void AnimatorController::FreeAnimationSetBindings()
{
    ::FreeAnimationSetBindings(m_AnimationSetBindings, m_BindingAllocator);
    m_AnimationSetBindings = nullptr;
}

void AnimatorController::MainThreadCleanup()
{
    ClearCompiledData();
    Super::MainThreadCleanup();
}

void AnimatorController::ClearCompiledData()
{
    FreeAnimationSetBindings();
    // Cleared before m_ControllerMemory is freed further down, since the constant's storage
    // belongs to that list.
    m_Controller = nullptr;
    m_Awoken = false;
    m_TOS.clear();
    AnimationMemoryListFree(m_ControllerMemory);
    m_AnimationClips.clear();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
    m_MultiThreadedStateMachine = true;
}

// Takes the pointer as it is: no check, no rebuild, and the previous constant stays in the memory
// list until the list is freed. The size is what a reader later uses for its reservation.
void AnimatorController::SetControllerConstant(ControllerConstant* constant, uint32_t storedSize)
{
    m_Controller = constant;
    m_ControllerSize = storedSize;
}

std::string AnimatorController::StringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    // An unknown ID gives an empty string, not an error.
    return found != m_TOS.end() ? found->second : std::string();
}

dynamic_array<PPtr<AnimationClip>> AnimatorController::CopyAnimationClips() const { return m_AnimationClips; }

template<class TransferFunction> void AnimatorController::TransferOldBehaviours(TransferFunction& transfer)
{
    // Other transfer kinds get an empty body, so old records are read but never written.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Pairs with SetVersion(5) in Transfer: data of version 4 or lower may hold the old
        // records, while version 5 data leaves here.
        if (!transfer.IsVersionSmallerOrEqual(4))
            return;
        std::vector<StateMachineBehaviourInfo> infos;
        transfer.Transfer(infos, "m_Behaviours");
        for (const StateMachineBehaviourInfo& info : infos)
            m_StateMachineBehaviours.push_back(info.m_Behaviour);
    }
}

// The constant is read into one block reserved at its stored size (a hostile size reserves no
// more than 1 MB; further pieces chain blocks of their own). A writer without a constant writes
// an empty one, so the stored form always holds a root.
template<class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    // Has to come before the constant, because the reservation below uses it. A stored size of
    // 200000 reserves 200000 bytes, and one of 3000000 reserves 1048576.
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    if (!transfer.IsRemapPPtrTransfer())
    {
        if (m_Controller == nullptr)
        {
            AnimationMemoryListReserve(m_ControllerMemory, std::min<uint32_t>(m_ControllerSize, 1u << 20));
            m_Controller = AnimationMemoryListNew<ControllerConstant>(m_ControllerMemory);
        }
        void* previous = transfer.GetUserData();
        // The constant's nested transfers take their memory from this allocator through the user
        // data. The previous value is put back afterwards, so the outer transfer keeps its own.
        transfer.SetUserData(static_cast<BlobAllocator*>(&m_ControllerMemory));
        transfer.Transfer(*m_Controller, "m_Controller");
        transfer.SetUserData(previous);
    }
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Align();
    // Appends to m_StateMachineBehaviours, so it must follow that array's own transfer.
    TransferOldBehaviours(transfer);
    transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", TransferMetaFlags(1));
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(AnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

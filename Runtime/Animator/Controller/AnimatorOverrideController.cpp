/*
 * Forwards most questions to the overridden controller, which each of them first obtains through
 * GetSourceController, and applies its own clip pairs to the list it gets back. The merged
 * bindings are a cache: GetAnimationSetBindings fills it on demand and NotifyUsers empties it.
 * Setters here and messages from below both end in NotifyUsers, which passes the change upwards.
 * Messages from the controller depend on m_ControllerNode being in its user list, which
 * AwakeFromLoad and SetController see to.
 */
#include "Runtime/Animator/Controller/AnimatorOverrideController.h"
#include <cstring>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

namespace
{
// The controller or one of its clips changed: what the users play may have changed too.
void OnOverriddenControllerChanged(Object* receiver, int, MessageData&)
{
    // Changes climb the layers this way. If A overrides B and B overrides C, a change of C makes B
    // notify its users, and A, being one of them, notifies its own.
    static_cast<AnimatorOverrideController*>(receiver)->NotifyUsers();
}

const StateMachineBehaviourVectorDescription& EmptyDescription()
{
    // Static, because callers receive a reference that must outlive the call.
    static const StateMachineBehaviourVectorDescription empty;
    return empty;
}

// The clip when the reference resolves to one.
AnimationClip* ResolvedClip(const PPtr<AnimationClip>& reference)
{
    // An instance ID of 0 is the null reference. Any other ID can still fail to resolve, so
    // callers must test the result.
    return reference.GetInstanceID() != 0 ? static_cast<AnimationClip*>(reference) : nullptr;
}
} // namespace

bool OverrideChainReaches(const RuntimeAnimatorController* start, const RuntimeAnimatorController* target)
{
    const RuntimeAnimatorController* at = start;
    for (int depth = 0; at != nullptr; ++depth)
    {
        // Equality finds a loop through the target: for A over B over A, the walk from B meets A
        // at depth 1. The depth limit ends loops that miss the target, such as B over C over B
        // seen from A: depths 0 to 32 are followed and depth 33 answers true.
        if (at == target || depth > AnimatorOverrideController::kMaxOverrideDepth)
            return true;
        // A controller of another class has nothing below it, so the chain ends here without
        // meeting the target.
        if (!at->IsDerivedFrom(ClassID(AnimatorOverrideController)))
            return false;
        at = static_cast<const AnimatorOverrideController*>(at)->GetController();
    }
    return false;
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ControllerNode(this)
{
}

// MainThreadCleanup leaves the bindings pointer null, so this frees only what was built since.
AnimatorOverrideController::~AnimatorOverrideController() { DestroyAnimationSetBindings(); }

void AnimatorOverrideController::InitializeClass()
{
    // Both messages share one handler, since either way the merged bindings are out of date and
    // the users must hear of it.
    Kavri::GameObject::RegisterMessageHandler(ClassID(AnimatorOverrideController), kDidModifyAnimatorController,
                                              &OnOverriddenControllerChanged, 0);
    Kavri::GameObject::RegisterMessageHandler(ClassID(AnimatorOverrideController), kDidModifyMotion,
                                              &OnOverriddenControllerChanged, 0);
}

RuntimeAnimatorController* AnimatorOverrideController::GetSourceController() const
{
    RuntimeAnimatorController* controller = m_Controller;
    // Checked on every call, not only in SetController, because Transfer and SetStoredData store a
    // controller without any check. The forwarding methods would otherwise call each other round
    // the loop without end.
    if (controller == nullptr || OverrideChainReaches(controller, this))
        return nullptr;
    return controller;
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RuntimeAnimatorController* controller = m_Controller;
    // Only a chain without a loop is linked, so a refused controller does not send its changes
    // here.
    if (controller != nullptr && OverrideChainReaches(controller, this))
        ErrorStringObject(("The animator override controller '" + std::string(GetName()) +
                           "' overrides a chain of controllers that leads back to it; it plays nothing")
                              .c_str(),
                          GetInstanceID());
    else if (controller != nullptr)
        controller->GetUsers().AddUser(m_ControllerNode);
    // Sent in the error case too: the loaded data may differ from what the users last saw.
    NotifyUsers();
}

void AnimatorOverrideController::MainThreadCleanup()
{
    // Unlinked first, so the controller sends no more messages here while the rest is torn down.
    m_ControllerNode.Clear();
    DestroyAnimationSetBindings();
    Super::MainThreadCleanup();
}

// The call repeats in each layer down to the controller that holds the constant. The pointer stays
// that controller's property and must not be kept beyond its life.
const ControllerConstant* AnimatorOverrideController::GetControllerConstant() const
{
    const RuntimeAnimatorController* controller = GetSourceController();
    return controller != nullptr ? controller->GetControllerConstant() : nullptr;
}

// In a layered setup these are the clips the layer below plays, not those at the bottom. If the
// layer below turns walk into jog, this list holds jog, and a pair here whose original is walk
// matches nothing.
dynamic_array<PPtr<AnimationClip>> AnimatorOverrideController::GetOriginalClips() const
{
    const RuntimeAnimatorController* controller = GetSourceController();
    return controller != nullptr ? controller->GetAnimationClips() : dynamic_array<PPtr<AnimationClip>>();
}

const dynamic_array<PPtr<AnimationClip>>& AnimatorOverrideController::GetAnimationClips() const
{
    const dynamic_array<PPtr<AnimationClip>> originals = GetOriginalClips();
    // The array is shared by all callers, so a reference from an earlier call now shows the new
    // contents.
    m_EffectiveClips.clear();
    for (const PPtr<AnimationClip>& original : originals)
    {
        PPtr<AnimationClip> played = original;
        for (const AnimationClipOverride& pair : m_Clips)
            if (pair.m_OriginalClip == original)
            {
                // The first pair for an original decides, even when its override does not resolve;
                // later pairs for the same original are not tried. Each original yields one entry,
                // so originals walk, run with the pair run to sprint give walk, sprint.
                if (ResolvedClip(pair.m_OverrideClip) != nullptr)
                    played = pair.m_OverrideClip;
                break;
            }
        m_EffectiveClips.push_back(played);
    }
    return m_EffectiveClips;
}

dynamic_array<PPtr<AnimationClip>> AnimatorOverrideController::CopyAnimationClips() const
{
    dynamic_array<PPtr<AnimationClip>> clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        for (const AnimationClipOverride& pair : m_Clips)
            if (pair.m_OriginalClip == clip)
            {
                clip = pair.m_OverrideClip;
                // Needed for more than speed, as clip was just overwritten. With pairs A to B and
                // B to C, going on would match B and turn A into C instead of B.
                break;
            }
    return clips;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    const RuntimeAnimatorController* controller = GetSourceController();
    return controller != nullptr ? controller->StringFromID(id) : std::string();
}

const dynamic_array<PPtr<MonoBehaviour>>& AnimatorOverrideController::GetStateMachineBehaviours() const
{
    const RuntimeAnimatorController* controller = GetSourceController();
    // The fallback is a member, so the returned reference stays valid as long as this asset does.
    return controller != nullptr ? controller->GetStateMachineBehaviours() : m_NoBehaviours;
}

const StateMachineBehaviourVectorDescription& AnimatorOverrideController::GetStateMachineBehaviourVectorDescription()
    const
{
    const RuntimeAnimatorController* controller = GetSourceController();
    return controller != nullptr ? controller->GetStateMachineBehaviourVectorDescription() : EmptyDescription();
}

bool AnimatorOverrideController::GetMultiThreadedStateMachine() const
{
    const RuntimeAnimatorController* controller = GetSourceController();
    // Without a source the answer is false, although an AnimatorController starts out with true.
    return controller != nullptr && controller->GetMultiThreadedStateMachine();
}

ControllerConstant* AnimatorOverrideController::CreateClipControllerConstant(Motion* motion,
                                                                             AnimationMemoryList& memory)
{
    RuntimeAnimatorController* controller = GetSourceController();
    return controller != nullptr ? controller->CreateClipControllerConstant(motion, memory) : nullptr;
}

const AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings() const
{
    // When there is no constant the pointer stays null, so the next request tries again.
    if (m_AnimationSetBindings == nullptr)
        CreateAnimationSetBindings();
    return m_AnimationSetBindings;
}

void AnimatorOverrideController::CreateAnimationSetBindings() const
{
    // Done before the early return, so a lost controller leaves null rather than bindings made for
    // another constant.
    DestroyAnimationSetBindings();
    const ControllerConstant* constant = GetControllerConstant();
    if (constant == nullptr)
        return;
    // Comes before the reference to the effective list is taken, since a further GetAnimationClips
    // call would refill that same array.
    const_cast<AnimatorOverrideController*>(this)->UpdateClipDependencies();
    const dynamic_array<PPtr<AnimationClip>>& effective = GetAnimationClips();
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    // A clip that does not resolve is passed as null instead of being skipped, which keeps the
    // positions equal to those of the controller's clip list.
    for (const PPtr<AnimationClip>& clip : effective)
        clips.push_back(ResolvedClip(clip));
    m_AnimationSetBindings =
        AnimationResolveBindings(*constant, clips.data(), uint32_t(clips.size()), m_BindingAllocator);
}

void AnimatorOverrideController::DestroyAnimationSetBindings() const
{
    ::FreeAnimationSetBindings(m_AnimationSetBindings, m_BindingAllocator);
    m_AnimationSetBindings = nullptr;
}

void AnimatorOverrideController::NotifyUsers()
{
    // Stands before the m_Notifying test on purpose. A user may request the bindings while the
    // message is being sent, and a nested change must drop those as well, even though it sends
    // nothing.
    DestroyAnimationSetBindings();
    if (m_Notifying)
        return;
    m_Notifying = true;
    m_Users.SendMessage(kDidModifyAnimatorController);
    m_Notifying = false;
}

bool AnimatorOverrideController::SetController(PPtr<RuntimeAnimatorController> controller)
{
    // Compares references only. Setting the same controller again neither renews the link nor
    // tells the users.
    if (controller == m_Controller)
        return true;
    RuntimeAnimatorController* resolved = controller;
    // A reference that does not resolve passes this test and is stored without a link; the asset
    // then plays nothing for as long as it stays unresolved.
    if (resolved != nullptr && OverrideChainReaches(resolved, this))
    {
        ErrorStringObject(("The animator override controller '" + std::string(GetName()) + "' cannot override '" +
                           resolved->GetName() + "': its chain of controllers leads back to the override controller")
                              .c_str(),
                          GetInstanceID());
        return false;
    }
    // Leaves the old controller's user list before joining the new one. The clip pairs are kept,
    // and those whose original is not in the new controller's list simply have no effect.
    m_ControllerNode.Clear();
    m_Controller = controller;
    if (resolved != nullptr)
        resolved->GetUsers().AddUser(m_ControllerNode);
    NotifyUsers();
    return true;
}

PPtr<AnimationClip> AnimatorOverrideController::FindOriginalClipByName(const char* name) const
{
    if (name == nullptr)
        return PPtr<AnimationClip>();
    for (const PPtr<AnimationClip>& original : GetOriginalClips())
    {
        const AnimationClip* clip = ResolvedClip(original);
        // Clips that do not resolve have no name to compare and are passed over. When two
        // originals share a name, only the first can be reached by name.
        if (clip != nullptr && std::strcmp(clip->GetName(), name) == 0)
            return original;
    }
    return PPtr<AnimationClip>();
}

PPtr<AnimationClip> AnimatorOverrideController::GetClipByName(const char* name, bool effective) const
{
    const PPtr<AnimationClip> original = FindOriginalClipByName(name);
    // No original has the name, so the reference returned here is null.
    if (original.GetInstanceID() == 0)
        return original;
    for (const AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip == original)
        {
            if (!effective)
                return pair.m_OverrideClip;
            // With the pair walk to null, effective gives walk, while the stored form above gives
            // null.
            return ResolvedClip(pair.m_OverrideClip) != nullptr ? pair.m_OverrideClip : original;
        }
    return original;
}

// Goes by the clip's name, not its identity: a clip from elsewhere that shares a name with an
// original finds that original's pair.
PPtr<AnimationClip> AnimatorOverrideController::GetClip(PPtr<AnimationClip> original, bool effective) const
{
    const AnimationClip* clip = ResolvedClip(original);
    return clip != nullptr ? GetClipByName(clip->GetName(), effective) : PPtr<AnimationClip>();
}

void AnimatorOverrideController::SetClipByName(const char* name, PPtr<AnimationClip> clip)
{
    const PPtr<AnimationClip> original = FindOriginalClipByName(name);
    if (original.GetInstanceID() == 0)
        return;
    bool found = false;
    for (AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip == original)
        {
            // Replaced in place, so setting a clip repeatedly does not add pairs. Reads stop at
            // the first match as well, so this is the pair they use.
            pair.m_OverrideClip = clip;
            found = true;
            break;
        }
    if (!found)
        m_Clips.push_back(AnimationClipOverride{original, clip});
    // Sent even when the new override equals the old one; the cost is a rebuild of the bindings on
    // the next request.
    NotifyUsers();
}

void AnimatorOverrideController::SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> clip)
{
    // The same name rule as in GetClip applies, and an original that does not resolve changes
    // nothing.
    if (const AnimationClip* resolved = ResolvedClip(original))
        SetClipByName(resolved->GetName(), clip);
}

// Only the controller and the pairs are stored, as the effective list and the bindings can be
// derived from them. The chain is not checked here; AwakeFromLoad reports a loop.
template<class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(AnimatorOverrideController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

/*
 * Plays legacy clips on a game object by keeping one AnimationState per clip and mixing them by
 * weight and layer. States are built from the clip list on first need, and playing, blending or
 * queueing only changes their enabled flags and weight targets. Once per update UpdateAnimation
 * advances the states, deletes finished clones, starts queued ones and then samples. Changes to
 * states or clips raise bits in m_DirtyMask. The component owns its states, queued clones among
 * them, while m_Queued merely points at them, so a state has to leave the queue before it is
 * deleted.
 */
#include "Runtime/Animation/Legacy/Animation.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Animation/AnimationClipRange.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

namespace
{
// Lives from InitializeClass to CleanupClass and is null outside that span, which is why the
// methods that list a component test it first.
AnimationManager* s_Manager = nullptr;

// The clip's own wrap mode wins unless it is 0. With a component mode of 2, a clip set to 1 gives
// 1 and a clip set to 0 gives 2.
int WrapModeFor(const AnimationClip& clip, int componentWrapMode)
{
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : componentWrapMode;
}

const TransferMetaFlags kClipReferenceFlags = TransferMetaFlags(0x800);
} // namespace

AnimationManager* GetAnimationManagerPtr() { return s_Manager; }

Animation::Animation(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_AnimationManagerNode(this) {}

Animation::~Animation()
{
    ClearVisibilityCallbacks();
    m_AnimationManagerNode.RemoveFromList();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
}

void Animation::InitializeClass()
{
    SetAnimationClipModifiedCallback(&AnimationState::OnClipChanged);
    if (s_Manager == nullptr)
        s_Manager = new AnimationManager();
    if (GetIAnimationStateNetworkProvider() == nullptr)
        SetIAnimationStateNetworkProvider(CreateAnimationStateNetworkProvider());
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    SetAnimationClipModifiedCallback(nullptr);
    delete s_Manager;
    s_Manager = nullptr;
    delete GetIAnimationStateNetworkProvider();
    SetIAnimationStateNetworkProvider(nullptr);
}

template<class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kClipReferenceFlags);
    transfer.Transfer(m_Animations, "m_Animations", kClipReferenceFlags);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kClipReferenceFlags);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // Data up to version 2 held a single visibility flag instead of a culling type. It is
    // converted before m_CullingType is transferred, so a culling type found in the data has the
    // last word.
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        bool onlyIfVisible = false;
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = onlyIfVisible ? kCullingBasedOnRenderers : kCullingAlwaysAnimate;
    }
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // AddToManager makes every type but kCullingAlwaysAnimate depend on visibility, while
    // callbacks are registered for kCullingBasedOnRenderers alone. Left as 2 or 3, a component
    // could be held back as invisible with no callback registered here to bring it back.
    if (m_CullingType == 2 || m_CullingType == 3)
        m_CullingType = kCullingBasedOnRenderers;
}

// --- Object life ---

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The callbacks are dropped first because the culling type may have changed with the load, and
    // registering again must not double them. A component without states gets its callbacks later,
    // from BuildAnimationStates.
    ClearVisibilityCallbacks();
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
    {
        RegisterVisibilityCallbacks();
        CheckVisibility();
    }
    // Only loading, creation from code and activation start the default clip. Any other awake,
    // such as one after a changed value, leaves the current playback alone.
    const int playModes = kDidLoadFromDisk | kCreatedFromCodeAwakeFromLoad | kActivateAwakeFromLoad;
    if (m_PlayAutomatically && (mode & playModes) != 0 && GetGameObjectPtr() != nullptr && IsActive() &&
        Kavri::IsWorldPlaying)
        PlayDefaultAnimation(kPlayStopAll);
}

void Animation::MainThreadCleanup()
{
    m_AnimationManagerNode.RemoveFromList();
    // The destructor may run on the deletion thread: the states (queued clones too) leave their
    // clips' lists here, where the clips' own clean-up walks them.
    for (AnimationState* state : m_States)
        state->LeaveClip();
    Super::MainThreadCleanup();
}

// The bound curves are dropped along with playback, and the rebind bit records that they have to
// be made again before the next sampling.
void Animation::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Stop();
    m_BoundCurves.clear();
    m_DirtyMask |= kRebindDirtyMask;
}

// Leaves the current list first, so a component is never in the frame and physics lists at once
// and drops out when a condition no longer holds. While the world plays, it must be enabled,
// active, hold states and be visible unless it always animates. Otherwise an active game object is
// enough, and the frame list is used whatever m_AnimatePhysics says.
void Animation::AddToManager()
{
    m_AnimationManagerNode.RemoveFromList();
    if (s_Manager == nullptr)
        return;
    if (Kavri::IsWorldPlaying)
    {
        if (!GetEnabled() || (!m_Visible && m_CullingType != kCullingAlwaysAnimate))
            return;
        if (GetGameObjectPtr() == nullptr || !IsActive() || m_States.empty())
            return;
        if (m_AnimatePhysics)
            s_Manager->AddPhysics(m_AnimationManagerNode);
        else
            s_Manager->AddFrame(m_AnimationManagerNode);
    }
    else if (GetGameObjectPtr() != nullptr && IsActive())
        s_Manager->AddFrame(m_AnimationManagerNode);
}

void Animation::RemoveFromManager() { m_AnimationManagerNode.RemoveFromList(); }

// --- Clips and states ---

AnimationClip* Animation::GetClip() const { return m_Animation; }

// Replaces the list only. States that already exist stay as they are, because BuildAnimationStates
// does nothing while there are any.
void Animation::SetClips(const std::vector<PPtr<AnimationClip>>& clips) { m_Animations = clips; }

// Returns the clip when it can be used and null when it cannot. A missing clip is passed over
// silently, while one not marked legacy is named in a warning, so callers only need to skip nulls.
AnimationClip* Animation::ValidateLegacyClip(AnimationClip* clip)
{
    if (clip == nullptr)
        return nullptr;
    if (!clip->IsLegacy())
    {
        KavriStr message = "The AnimationClip '";
        message += clip->GetName();
        message += "' used by the Animation component '";
        message += GetName();
        message += "' must be marked as Legacy.";
        WarningStringObject(message.c_str(), clip->GetInstanceID());
        return nullptr;
    }
    return clip;
}

void Animation::BuildAnimationStates()
{
    // Existing states make this a cheap no-op, so callers may ask for the states at any time. If
    // no clip in the list was usable, the state list stays empty and the next call tries again.
    if (!m_States.empty() || m_Animations.empty())
        return;
    m_States.reserve(m_Animations.size());
    // Read once, so that all states built together start from the same time.
    const double time = GetLegacyAnimationActiveTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = ValidateLegacyClip(reference);
        if (clip == nullptr)
            continue;
        AnimationState* state = new AnimationState();
        m_States.push_back(state);
        state->Init(clip->GetName(), clip, time, WrapModeFor(*clip, m_WrapMode), false);
    }
    // AwakeFromLoad registers no visibility callbacks for a component without states, so they are
    // set up here once the states exist.
    if (m_CullingType == kCullingBasedOnRenderers)
    {
        ClearVisibilityCallbacks();
        RegisterVisibilityCallbacks();
        CheckVisibility();
    }
    m_DirtyMask |= kRebindDirtyMask;
    // While the world plays, AddToManager turns away a component without states, so it has to be
    // asked again now that there are some.
    AddToManager();
}

// Builds the states if needed and returns the first with this name. Queued clones carry a suffix
// in their names, so a clip's plain name finds the original and not a clone of it.
AnimationState* Animation::GetState(const KavriStr& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

bool Animation::ContainsState(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

void Animation::AddClip(AnimationClip& source, const KavriStr& newName, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    if (ValidateLegacyClip(&source) == nullptr)
        return;
    AnimationClip* used = &source;
    // The two extreme int values stand for the whole clip. Any other pair is a frame range to cut
    // out.
    const bool wholeClip =
        firstFrame == std::numeric_limits<int>::min() && lastFrame == std::numeric_limits<int>::max();
    // A range, a loop frame or a new name calls for a copy, so that the source clip is neither
    // renamed nor cut. Otherwise the source itself is listed.
    if (!wholeClip || addLoopFrame || newName != source.GetName())
    {
        used = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        CopySerializedState(&source, used);
        used->SetName(newName.c_str());
        if (!wholeClip || addLoopFrame)
        {
            // CopySerializedState brought over all the curves, so they are cleared before the
            // wanted range is copied in. Frames become seconds through the sample rate: at 30
            // frames a second, frames 15 to 45 become 0.5 to 1.5.
            used->ClearCurves();
            const float rate = source.GetSampleRate();
            CopyAnimationClipRange(source, *used, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
        }
    }
    bool replaced = false;
    // A listed clip of the same name is replaced in place and keeps its position in the list.
    // Without one, the clip goes to the end.
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip != nullptr && newName == clip->GetName())
        {
            entry = used;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(used);
    // With no states yet there is nothing to update: BuildAnimationStates will make one for the
    // new entry from the list.
    if (m_States.empty())
        return;
    m_DirtyMask |= kRebindDirtyMask;
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i]->GetName() == newName)
        {
            DeleteState(i);
            break;
        }
    AnimationState* state = new AnimationState();
    m_States.push_back(state);
    state->Init(newName, used, GetLegacyAnimationActiveTime(), WrapModeFor(*used, m_WrapMode), false);
}

// The state leaves m_States first, so the loop over the others cannot meet it, and is freed last,
// because the queue and curve comparisons still need it. Later indices move down by one, so a
// caller looping over the states has to go backwards or stay at the same index after the call.
void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_States[index];
    m_States.erase(m_States.begin() + std::ptrdiff_t(index));
    // A queued entry must not outlive its state.
    m_Queued.erase(std::remove_if(m_Queued.begin(), m_Queued.end(),
                                  [state](const QueuedAnimation& entry) { return entry.state == state; }),
                   m_Queued.end());
    // Clones share the curve table of the state they were made from: give them their own next time.
    for (AnimationState* other : m_States)
        if (other->GetCurves() == state->GetCurves() && other->GetCurves() != nullptr)
        {
            other->FreeCurves();
            m_DirtyMask |= kRebindDirtyMask;
        }
    delete state;
    m_ActiveStateCount = 0;
}

void Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    // Counting down keeps the indices still to be visited valid after an erase, and removes every
    // entry that refers to the clip. Comparing instance IDs avoids resolving each reference.
    for (size_t i = m_Animations.size(); i-- > 0;)
        if (m_Animations[i].GetInstanceID() == clip.GetInstanceID())
        {
            m_Animations.erase(m_Animations.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    if (!removed)
        return;
    // Clones are made with the clip of their original, so this match removes them too.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == &clip)
            DeleteState(i);
    m_DirtyMask |= kRebindDirtyMask;
}

void Animation::RemoveClip(const KavriStr& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i];
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    // Here the state's own name decides, which need not be the name of its clip and which a queued
    // clone does not share.
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            DeleteState(i);
    m_DirtyMask |= kRebindDirtyMask;
}

// --- Playing ---

bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const KavriStr& name)
{
    if (AnimationState* state = GetState(name); state != nullptr && state->GetEnabled())
        return true;
    // A clip played through the queue runs as a clone under another name, so clones are matched by
    // the name of the state they were made from.
    for (const AnimationState* state : m_States)
        if (state->IsClone() && state->GetParentName() == name && state->GetEnabled())
            return true;
    return false;
}

// Playing is a cross-fade of length 0. The queued mode waits for other states to finish and then
// stops only those on the same layer.
bool Animation::Play(const KavriStr& name, int mode)
{
    if (mode == kPlayQueued)
        QueueCrossFade(name, 0.0f, kQueueCompleteOthers, kPlayStopSameLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

void Animation::LogNotAttached(const AnimationState& state) const
{
    KavriStr message = "The animation state ";
    message += state.GetName();
    message += " could not be played because it is not attached to the animation component!\nYou have to provide an "
               "animation state that is attached to the same animation component.";
    ErrorStringObject(message.c_str(), GetInstanceID());
}

void Animation::LogNotFound(const KavriStr& name) const
{
    KavriStr message = "The animation state ";
    message += name;
    message += " could not be played because it couldn't be found!\nPlease attach an animation clip with the name '";
    message += name;
    message += "' or call this function only for existing animations.";
    ErrorStringObject(message.c_str(), GetInstanceID());
}

void Animation::CrossFade(const KavriStr& name, float fadeLength, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return;
    }
    CrossFade(*state, fadeLength, mode, true);
}

// With the kPlayStopAll bit set every state is affected, otherwise only those on the layer of the
// played state.
bool Animation::AffectsState(const AnimationState& state, const AnimationState& played, int mode) const
{
    return (mode & kPlayStopAll) != 0 || state.GetLayer() == played.GetLayer();
}

// Raises the played state to weight 1 and takes the other affected states to 0. With a fade of
// 0.3, a state on the same layer heads for 0 over 0.3 seconds while one on another layer keeps its
// weight, unless the mode stops all. Fades of up to 0.001 are applied at once, and the others are
// then stopped outright.
void Animation::CrossFade(AnimationState& played, float fadeLength, int mode, bool clearQueue)
{
    const bool immediate = fadeLength <= 0.001f;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!AffectsState(*state, played, mode))
            continue;
        if (state == &played)
        {
            state->SetEnabled(true);
            if (immediate)
                state->SetWeightTargetImmediate(1.0f, false);
            else
                state->SetWeightTarget(1.0f, fadeLength, false);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (immediate)
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
        else
            state->SetWeightTarget(0.0f, fadeLength, true);
    }
    // A direct request cancels the waiting entries it would have affected. StartQueuedAnimations
    // passes false, since starting one entry must not throw away those behind it.
    if (clearQueue)
        for (size_t i = 0; i < m_Queued.size();)
        {
            AnimationState* clone = m_Queued[i].state;
            if (!AffectsState(*clone, played, mode))
            {
                ++i;
                continue;
            }
            m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
            clone->Stop();
            // The clone is still in m_States and will not be started now. The flags hand it to
            // UpdateAnimation, which deletes states due for clean-up.
            clone->SetFlag(AnimationState::kShouldCleanup | AnimationState::kAutoCleanup, true);
        }
    // The played state shares its own layer and so always passes AffectsState. Not being found
    // therefore means that it is not in m_States.
    if (!found)
        LogNotAttached(played);
}

void Animation::Blend(const KavriStr& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return;
    }
    Blend(*state, targetWeight, fadeLength);
}

// Unlike CrossFade, this leaves the weights of all other states and the queue untouched, so
// several states can be blended together.
void Animation::Blend(AnimationState& played, float targetWeight, float fadeLength)
{
    if (!ContainsState(&played))
    {
        LogNotAttached(played);
        return;
    }
    played.SetEnabled(true);
    played.SetWeightTarget(targetWeight, fadeLength, false);
    played.SetFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const KavriStr& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, playMode);
}

// Works on a clone, so a state can be queued while it is itself still playing. The component keeps
// ownership of the returned clone, and its clean-up flag lets UpdateAnimation delete it later, so
// callers must not hold on to the pointer for long.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneAnimationState(state);
    if (clone == nullptr)
    {
        LogNotAttached(state);
        return nullptr;
    }
    clone->SetFlag(AnimationState::kAutoCleanup, true);
    if (queueMode == kQueueCompleteOthers)
        m_Queued.push_back(QueuedAnimation{playMode, fadeLength, clone});
    else
        CrossFade(*clone, fadeLength, playMode, true);
    return clone;
}

AnimationState* Animation::CloneAnimationState(AnimationState& state)
{
    BuildAnimationStates();
    if (!ContainsState(&state))
        return nullptr;
    AnimationState* clone = new AnimationState();
    KavriStr name = state.GetName();
    name += " - Queued Clone";
    clone->Init(name, state.GetClip(), GetLegacyAnimationActiveTime(), state.GetWrapMode(), true);
    // The parent name is what IsPlaying and Stop use to find clones when given the original's
    // name.
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    clone->ShareCurves(state);
    // The curve table is shared with the original, so the bits raised while setting up the clone
    // are dropped and only the layers are marked as changed, without a rebind.
    clone->ClearDirty();
    m_States.push_back(clone);
    m_DirtyMask |= kLayersDirtyMask;
    return clone;
}

bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildAnimationStates();
    AnimationState* found = nullptr;
    // The default clip is matched by the clip itself and not by name, and the first state that
    // holds it is played.
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            found = state;
            break;
        }
    if (found == nullptr)
    {
        DebugStringToFile("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__, kLog,
                          GetInstanceID());
        return false;
    }
    if (mode == kPlayQueued)
        QueueCrossFade(*found, 0.0f, kQueueCompleteOthers, kPlayStopSameLayer);
    else
        CrossFade(*found, 0.0f, mode, true);
    return true;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queued.clear();
}

void Animation::Stop(const KavriStr& name)
{
    // Stopping a name also stops the clones made from that state. Queue entries are clones, so
    // comparing their parent name is enough below.
    for (AnimationState* state : m_States)
        if (state->IsClone() ? state->GetParentName() == name : state->GetName() == name)
            state->Stop();
    m_Queued.erase(
        std::remove_if(m_Queued.begin(), m_Queued.end(),
                       [&name](const QueuedAnimation& entry) { return entry.state->GetParentName() == name; }),
        m_Queued.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0);
}

void Animation::Rewind(const KavriStr& name)
{
    // GetState would build the states, which a rewind has no need of: with none there is no time
    // to reset.
    if (m_States.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0);
}

// Writes the current pose without advancing time. The loop goes on after the first playing state
// because the dirty bits of each state have to be gathered before sampling.
void Animation::Sample()
{
    bool playing = false;
    for (AnimationState* state : m_States)
    {
        m_DirtyMask |= state->TakeDirtyMask();
        if (state->GetEnabled() && state->GetClip() != nullptr && state->GetWeight() > kWeightThreshold)
            playing = true;
    }
    if (playing)
        SampleInternal();
}

// Overrides the mode of existing states, even where the clip has its own. States made later follow
// WrapModeFor again.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    // Only a listed component changes lists here. One that is not listed is sorted by the new flag
    // when AddToManager next adds it.
    if (m_AnimationManagerNode.IsInList() && s_Manager != nullptr)
    {
        if (animatePhysics)
            s_Manager->AddPhysics(m_AnimationManagerNode);
        else
            s_Manager->AddFrame(m_AnimationManagerNode);
    }
}

// --- The update ---

void Animation::UpdateAnimation(double time)
{
    // Synchronised layers are aligned first, so the states advance below with their common speed
    // and time.
    for (int layer : m_SyncedLayers)
        SyncLayerStates(layer);
    bool needsSampling = false;
    std::vector<AnimationState*> stopped;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // A state that ends in this update is remembered for a last sample, except one due for
        // clean-up: it is deleted a few lines below and its pointer would dangle.
        if (state->GetEnabled() && state->UpdateAnimation(time, *this) && !state->ShouldCleanup())
            stopped.push_back(state);
        if (state->GetEnabled() && state->GetClip() != nullptr && state->GetWeight() > kWeightThreshold)
            needsSampling = true;
        m_DirtyMask |= state->TakeDirtyMask();
        if (state->ShouldCleanup())
        {
            DeleteState(i);
            m_DirtyMask |= kLayersDirtyMask;
            // The next state has moved into this index, so the index is not advanced.
            continue;
        }
        ++i;
    }
    // Comes before sampling, so that a clone started now is part of this update's pose. It deletes
    // no states, so the pointers in stopped stay valid.
    StartQueuedAnimations(needsSampling);
    // States that have just stopped are brought back for one more sample between the two calls.
    // That sample covers the running states as well, so a second one is not needed.
    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
            state->BeginFinalSample();
        SampleInternal();
        for (AnimationState* state : stopped)
            state->EndFinalSample();
    }
    else if (needsSampling)
        SampleInternal();
}

// An entry starts once its fade is at least as long as the time left in what it waits for. With
// 0.25 seconds left, a fade of 0.3 starts now and a fade of 0 waits for the end. The remaining
// times are kept between entries, and -1 means they must be worked out.
void Animation::StartQueuedAnimations(bool& needsSampling)
{
    float allRemaining = -1.0f;
    float layerRemaining = -1.0f;
    int lastLayer = -1;
    for (size_t i = 0; i < m_Queued.size();)
    {
        // Copied, because the entry is erased before its values are used to start the fade.
        QueuedAnimation entry = m_Queued[i];
        const int layer = entry.state->GetLayer();
        bool start;
        if (entry.playMode == kPlayStopAll)
        {
            if (allRemaining < 0.0f)
            {
                std::tie(allRemaining, layerRemaining) = GetLayerRemainingTime(layer);
                lastLayer = layer;
            }
            start = entry.fadeLength >= allRemaining;
        }
        else
        {
            if (layer != lastLayer || layerRemaining < 0.0f)
            {
                std::tie(allRemaining, layerRemaining) = GetLayerRemainingTime(layer);
                lastLayer = layer;
            }
            start = entry.fadeLength >= layerRemaining;
        }
        if (!start)
        {
            ++i;
            continue;
        }
        m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
        CrossFade(*entry.state, entry.fadeLength, entry.playMode, false);
        // The started clone now counts as playing, so the times are out of date. Recomputing them
        // makes the next entry wait behind this clone instead of starting with it.
        allRemaining = layerRemaining = -1.0f;
        needsSampling = true;
    }
}

// Returns the longest time left among all enabled states and among those of the layer. Modes other
// than default and once have no end and count as infinite, so entries waiting on them stay queued.
// Both results start at 0 and cannot be negative, which keeps the caller's -1 distinct.
std::pair<float, float> Animation::GetLayerRemainingTime(int layer) const
{
    float all = 0.0f;
    float ofLayer = 0.0f;
    for (const AnimationState* state : m_States)
    {
        if (!state->GetEnabled())
            continue;
        const int mode = state->GetWrapMode();
        const float remaining = (mode == kWrapModeDefault || mode == kWrapModeOnce)
                                    ? float(double(state->GetLength()) - state->GetTime())
                                    : std::numeric_limits<float>::infinity();
        all = std::max(all, remaining);
        if (state->GetLayer() == layer)
            ofLayer = std::max(ofLayer, remaining);
    }
    return {all, ofLayer};
}

// Gives the enabled states of a layer the same relative position and cycle time, averaged by
// weight. Take lengths 2 and 1, weights 0.75 and 0.25 and speeds of 1: speedSum is 0.375 + 0.25 =
// 0.625, so the speeds become 1.25 and 0.625 and both cycles last 1.6 seconds.
void Animation::SyncLayerStates(int layer)
{
    float weightSum = 0.0f;
    float speedSum = 0.0f;
    float timeSum = 0.0f;
    for (const AnimationState* state : m_States)
    {
        // States without length are left out because the sums divide by it. The second loop
        // repeats the same test, so only states that entered the average are changed.
        if (!state->GetEnabled() || state->GetLayer() != layer || state->GetLength() <= 0.0f)
            continue;
        const float w = std::max(state->GetWeight(), 0.0f);
        weightSum += w;
        speedSum += state->GetSpeed() / state->GetLength() * w;
        timeSum += float(state->GetTime()) / state->GetLength() * w;
    }
    // With next to no weight there is no meaningful average, and dividing by the sum would blow
    // up, so speeds and times stay as they are.
    if (weightSum <= kWeightThreshold)
        return;
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer || state->GetLength() <= 0.0f)
            continue;
        state->SetSyncedSpeed(state->GetLength() * speedSum / weightSum);
        state->SetTime(double(state->GetLength() * timeSum / weightSum));
    }
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Animation)
IMPLEMENT_OBJECT_SERIALIZE(Animation)

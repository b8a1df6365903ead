/*
 * Owns an audio mixer's data and turns it into a live mixing graph on demand. Loading or
 * SetConstant puts the checked description in m_Constant; EnsureRuntime builds m_Runtime from it
 * the first time an operation needs one and the audio kit is running. Snapshot, exposed value and
 * group calls turn names or GUIDs into what the runtime understands and pass them on. Routing
 * follows m_OutputGroup from mixer to mixer until one has no output and goes to the manager's
 * effects group. The runtime is destroyed before its constant is replaced or dropped, and that
 * order must be kept.
 */
#include "Runtime/Audio/mixer/AudioMixer.h"
#include <cstring>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/AudioMixerTransitions.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
// Walks along mixer outputs stop after this many steps: loaded data may hold a cycle.
size_t MaxOutputSteps()
{
    // A chain without a cycle passes each mixer at most once, so the number of mixers plus one is
    // enough to reach its end; a walk still going after that is in a loop.
    std::vector<Object*> mixers;
    Object::FindObjectsOfType(ClassID(AudioMixer), &mixers);
    return mixers.size() + 1;
}

AudioMixer* OutputMixerOf(const AudioMixer& mixer)
{
    // Null means the chain ends here: either no output group is set or that group has no mixer.
    AudioMixerGroup* group = mixer.m_OutputGroup;
    return group != nullptr ? static_cast<AudioMixer*>(group->m_AudioMixer) : nullptr;
}
} // namespace

AudioMixer::AudioMixer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SuspendThreshold(-80.0f), m_EnableSuspend(true), m_ManagerNode(this), m_Runtime(nullptr)
{
}

void AudioMixer::MainThreadCleanup()
{
    // The runtime goes while this object is still whole, since releasing it also calls the manager
    // about mixers routed into this one. The list node is then unlinked so that no list keeps a
    // link to a destroyed mixer.
    ReleaseRuntime();
    if (m_ManagerNode.IsInList())
        m_ManagerNode.RemoveFromList();
    Super::MainThreadCleanup();
}

void AudioMixer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Checked before the manager is given the mixer, so malformed data is already dropped by then.
    CheckLoadedConstant();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioMixer(*this);
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    if (static_cast<AudioMixerSnapshot*>(m_StartSnapshot) == nullptr && !m_Snapshots.empty())
        m_StartSnapshot = m_Snapshots.front();
}

void AudioMixer::SetConstant(std::unique_ptr<AudioMixerConstant> constant)
{
    // The old runtime was built from the old constant, so it is destroyed first. Clearing it also
    // lets CheckLoadedConstant check the new data, as it skips a mixer that has a runtime.
    ReleaseRuntimeOnly();
    m_Constant = std::move(constant);
    CheckLoadedConstant();
}

void AudioMixer::CheckLoadedConstant()
{
    if (m_Constant == nullptr || m_Runtime != nullptr)
        return;
    const std::string reason = CheckAudioMixerConstant(*m_Constant);
    if (reason.empty())
        return;
    ErrorStringObject(
        Format("AudioMixer %s: the mixer data is malformed (%s); the mixer stays silent.", GetName(), reason.c_str()),
        GetInstanceID());
    // Without a constant EnsureRuntime returns false, so later operations fail there and do not
    // walk bad parent indices.
    m_Constant.reset();
}

// Builds the runtime on first use. A failure changes nothing, so a call made before the kit system
// exists can simply be repeated later.
bool AudioMixer::EnsureRuntime()
{
    if (m_Runtime != nullptr)
        return true;
    AudioManager* manager = GetAudioManagerPtr();
    if (m_Constant == nullptr || manager == nullptr || manager->GetKitSystem() == nullptr)
        return false;
    m_Runtime =
        AudioMixerRuntime::Create(*m_Constant, manager->GetKitSystem(), GetStartSnapshotIndex(), m_EnableSuspend);
    // m_Runtime is already set here, so if reapplying the outputs leads back to EnsureRuntime it
    // returns at once and does not build a second runtime.
    ApplyMuteSolo();
    m_Runtime->UpdateEffectBypass();
    return true;
}

// One solo anywhere makes the mute flags irrelevant: a group is then heard only if it or an
// ancestor is soloed. With group 1 soloed under group 0, its child 2 climbs to 1 and stays
// audible, while group 3, also under 0, climbs past the root unflagged and is muted. Needs both
// the constant and the runtime.
void AudioMixer::ApplyMuteSolo()
{
    const std::vector<GroupConstant>& groups = m_Constant->groups;
    bool anySolo = false;
    for (const GroupConstant& group : groups)
        anySolo = anySolo || group.solo;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        // Up through the parents to the first group with the flag (the constant's tree has no
        // cycle: it passed CheckAudioMixerConstant).
        bool flagged = false;
        for (int32_t at = int32_t(g); at >= 0 && !flagged; at = groups[size_t(at)].parentConstantIndex)
            flagged = anySolo ? groups[size_t(at)].solo : groups[size_t(at)].mute;
        m_Runtime->SetGroupMute(g, anySolo ? !flagged : flagged);
    }
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ReapplyAllOutputs();
}

void AudioMixer::Update(float deltaTime)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // The threshold is in decibels and becomes a power ratio, hence a tenth and not a twentieth:
    // -80 gives 10 to the power -8. Zero is passed when suspending is disabled.
    const float threshold = m_EnableSuspend ? FastPow10(m_SuspendThreshold * 0.1f) : 0.0f;
    m_Runtime->Update(deltaTime, threshold);
}

// Another mixer's ApplyOutput calls this on the mixer it feeds, so asking for a group may build
// this runtime too. The result can be null, which ApplyOutput handles.
AudioKit::ChannelGroup* AudioMixer::GetGroupForOutput(const GUID& group)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return nullptr;
    }
    return m_Runtime->GetGroupForOutput(group);
}

// Resumes this mixer and then each mixer its output runs through. If one cannot build a runtime
// the walk stops there, and those before it stay awake.
void AudioMixer::WakeOutputChain()
{
    size_t steps = MaxOutputSteps();
    for (AudioMixer* mixer = this; mixer != nullptr && steps-- > 0; mixer = OutputMixerOf(*mixer))
    {
        if (!mixer->EnsureRuntime())
        {
            ErrorString("Mixer is not initialized");
            return;
        }
        mixer->m_Runtime->SetSuspended(false);
    }
}

void AudioMixer::ApplyOutput()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!EnsureRuntime() || manager == nullptr)
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    // The manager's effects group is the default and also the fallback when the chosen group
    // cannot be resolved, so the mixer is connected somewhere in either case.
    AudioKit::ChannelGroup* output = manager->GetChannelGroup_FX_UseVolume();
    if (AudioMixerGroup* group = m_OutputGroup)
    {
        AudioMixer* mixer = group->m_AudioMixer;
        AudioKit::ChannelGroup* target = mixer != nullptr ? mixer->GetGroupForOutput(group->m_GroupID) : nullptr;
        if (target != nullptr)
            output = target;
        else
            ErrorString(
                Format("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName()));
    }
    m_Runtime->ConnectOutput(output);
}

AudioMixerGroup* AudioMixer::GetOutputAudioMixerGroup() const { return m_OutputGroup; }

void AudioMixer::SetOutputAudioMixerGroup(AudioMixerGroup* group)
{
    if (PPtr<AudioMixerGroup>(group).GetInstanceID() == m_OutputGroup.GetInstanceID())
        return;
    // Tested before the assignment, so a refused group leaves the old routing as it was.
    if (CreatesCircularRouting(group))
    {
        ErrorString(Format("Cannot set Output Mixer for AudioMixer: %s, creates curcular routing.", GetName()));
        return;
    }
    // The choice is stored even if ApplyOutput cannot connect it yet; a later ApplyOutput will use
    // it.
    m_OutputGroup = group;
    ApplyOutput();
}

// Follows the outputs from the proposed group. Meeting this mixer means the new link would close a
// loop; reaching an end means it would not.
bool AudioMixer::CreatesCircularRouting(AudioMixerGroup* group) const
{
    size_t steps = MaxOutputSteps();
    while (group != nullptr && steps-- > 0)
    {
        AudioMixer* mixer = group->m_AudioMixer;
        if (mixer == this)
            return true;
        if (mixer == nullptr)
            return false;
        group = mixer->m_OutputGroup;
    }
    // Out of steps: the chain already loops elsewhere; joining it would never reach a device.
    return group != nullptr;
}

// Snapshots are matched by name. An unknown name logs an error and gives index 0, so a single
// transition then goes to the first snapshot, whereas TransitionToSnapshots refuses the whole
// request.
int AudioMixer::GetSnapshotIndex(const AudioMixerSnapshot& snapshot)
{
    if (m_Constant == nullptr)
        return 0;
    const int index = m_Constant->FindSnapshotIndex(snapshot.GetName());
    if (index >= 0)
        return index;
    ErrorString(Format("Snapshot name does not exist: %s", snapshot.GetName()));
    return 0;
}

int AudioMixer::GetStartSnapshotIndex()
{
    const AudioMixerSnapshot* start = m_StartSnapshot;
    return start != nullptr ? GetSnapshotIndex(*start) : 0;
}

// A snapshot's transition is its mixer's (AudioMixerGroup.cpp does not reach the mixer).
void AudioMixerSnapshot::TransitionTo(float time)
{
    // A snapshot without a mixer ignores the request silently.
    if (AudioMixer* mixer = m_AudioMixer)
        mixer->TransitionToSnapshot(*this, time);
}

void AudioMixer::TransitionToSnapshot(const AudioMixerSnapshot& snapshot, float time)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return;
    }
    m_Runtime->TransitionToSnapshot(GetSnapshotIndex(snapshot), time);
}

void AudioMixer::TransitionToSnapshotImmediately(const AudioMixerSnapshot& snapshot)
{
    TransitionToSnapshot(snapshot, 0.0f);
}

bool AudioMixer::TransitionToSnapshots(const std::vector<AudioMixerSnapshot*>& snapshots,
                                       const std::vector<float>& weights, float time)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return false;
    }
    // All names are resolved before the runtime is touched, so one unknown snapshot leaves the
    // current mix unchanged. The pointers must not be null.
    std::vector<int> indices;
    for (const AudioMixerSnapshot* snapshot : snapshots)
    {
        const int index = m_Constant->FindSnapshotIndex(snapshot->GetName());
        if (index < 0)
        {
            ErrorString(Format("Snapshot name does not exist: %s", snapshot->GetName()));
            return false;
        }
        indices.push_back(index);
    }
    // Weights pair with snapshots by position and the surplus of the longer list is ignored: three
    // snapshots with two weights mix the first two.
    m_Runtime->SetWeightedMix(indices.data(), weights.data(), std::min(indices.size(), weights.size()), time);
    return true;
}

void AudioMixer::ResetToStartSnapshot()
{
    if (m_Runtime != nullptr)
        m_Runtime->ClearAllExposedValues();
    // With no start snapshot only the exposed values are cleared.
    if (const AudioMixerSnapshot* start = m_StartSnapshot)
        TransitionToSnapshotImmediately(*start);
}

void AudioMixer::ClearFloats()
{
    // Without a runtime no values have been set, so none is built just to clear them.
    if (m_Runtime != nullptr)
        m_Runtime->ClearAllExposedValues();
}

bool AudioMixer::SetFloat(const char* name, float value)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return false;
    }
    // The constant's index for the name is also the runtime's index for the value.
    const int index = m_Constant->FindExposedParameterIndex(name);
    if (index < 0)
    {
        WarningStringObject(Format("Exposed name does not exist: %s", name), GetInstanceID());
        return false;
    }
    m_Runtime->SetExposedValue(size_t(index), value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return false;
    }
    const int index = m_Constant->FindExposedParameterIndex(name);
    if (index < 0)
    {
        WarningStringObject(Format("Exposed name does not exist: %s", name), GetInstanceID());
        return false;
    }
    m_Runtime->ClearExposedValue(size_t(index));
    return true;
}

bool AudioMixer::GetFloat(const char* name, float* value)
{
    if (value == nullptr)
        return false;
    if (!EnsureRuntime())
    {
        ErrorString("Mixer is not initialized");
        return false;
    }
    const int index = m_Constant->FindExposedParameterIndex(name);
    if (index < 0)
    {
        WarningStringObject(Format("Exposed name does not exist: %s", name), GetInstanceID());
        return false;
    }
    const float current = m_Runtime->GetExposedValue(size_t(index));
    // kMixerUnset marks a parameter with no value to report; the caller's variable is left
    // untouched and nothing is logged.
    if (current == kMixerUnset)
        return false;
    *value = current;
    return true;
}

// Returns the first exact, case-sensitive match, skipping references that do not resolve. A null
// name finds nothing.
AudioMixerSnapshot* AudioMixer::FindSnapshot(const char* name) const
{
    for (const PPtr<AudioMixerSnapshot>& pointer : m_Snapshots)
    {
        AudioMixerSnapshot* snapshot = pointer;
        if (snapshot != nullptr && name != nullptr && std::strcmp(snapshot->GetName(), name) == 0)
            return snapshot;
    }
    return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const char* subPath)
{
    std::vector<AudioMixerGroup*> result;
    if (!EnsureRuntime())
        return result;
    const AudioMixerConstant& c = *m_Constant;
    // Each group's path: its parent's path, "/" and its name (the tree has no cycle).
    std::vector<std::string> paths(c.groups.size());
    std::vector<GUID> matching;
    for (size_t g = 0; g < c.groups.size(); ++g)
    {
        const int32_t parent = c.groups[g].parentConstantIndex;
        std::string path(1, '/');
        path += c.GetGroupName(g);
        // Ancestors are put in front one by one, so Drums under Music under Master becomes
        // "/Master/Music/Drums".
        for (int32_t at = parent; at >= 0; at = c.groups[size_t(at)].parentConstantIndex)
        {
            std::string above(1, '/');
            above += c.GetGroupName(size_t(at));
            path = above + path;
        }
        // A substring test on the full path, so "Music" finds that group and everything below it.
        // A null or empty subPath matches every group.
        if (path.find(subPath != nullptr ? subPath : "") != std::string::npos)
            matching.push_back(c.groupGUIDs[g]);
    }
    // The group objects, depth first from the master group, each before its children.
    std::vector<AudioMixerGroup*> stack;
    if (AudioMixerGroup* master = m_MasterGroup)
        stack.push_back(master);
    // Unlike the constant's tree, the group objects are not checked for cycles, so the number of
    // visits is capped.
    size_t visits = 0;
    while (!stack.empty() && visits++ < 65536)
    {
        AudioMixerGroup* group = stack.back();
        stack.pop_back();
        for (const GUID& guid : matching)
            if (guid == group->m_GroupID)
                result.push_back(group);
        // Pushed in reverse so that the first child is popped, and listed, first.
        for (auto child = group->m_Children.rbegin(); child != group->m_Children.rend(); ++child)
            if (AudioMixerGroup* resolved = *child)
                stack.push_back(resolved);
    }
    return result;
}

void AudioMixer::ReleaseRuntime()
{
    // Mixers routed into each other in a loop release each other once.
    if (m_Runtime == nullptr && m_Constant == nullptr)
        return;
    ReleaseRuntimeOnly();
    // Dropped before the manager is called, so that a release coming back round a routing loop
    // stops at the test above. The mixer cannot rebuild until it gets a new constant.
    m_Constant.reset();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ReleaseMixersRoutedInto(*this);
}

// Keeps the constant, so EnsureRuntime can build the runtime again.
void AudioMixer::ReleaseRuntimeOnly()
{
    AudioMixerRuntime::Destroy(m_Runtime);
    m_Runtime = nullptr;
}

template<class TransferFunction> void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    if (transfer.IsReading())
    {
        // Reading replaces the constant, so the runtime built from the old one goes first;
        // AwakeFromLoad checks the new data afterwards.
        ReleaseRuntimeOnly();
        m_Constant = std::make_unique<AudioMixerConstant>();
    }
    else if (m_Constant == nullptr && transfer.IsWriting())
    {
        ErrorString(Format("Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName()));
        m_Constant = std::make_unique<AudioMixerConstant>();
    }
    if (m_Constant != nullptr)
        transfer.Transfer(*m_Constant, "m_MixerConstant");
    else
    {
        // A pass that neither reads nor writes still needs the field present, so it gets a
        // temporary and the mixer stays without a constant.
        AudioMixerConstant empty;
        transfer.Transfer(empty, "m_MixerConstant");
    }
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(AudioMixer)
IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)

/*
 * Builds a mixer's kit graph from its constant, takes it down again, and answers where a source
 * routed to a group should go. Create sizes the runtime's arrays, then makes the groups,
 * side-chain buffers, effects and group faders in that order, as later steps read flags and
 * pointers set by earlier ones. Units stay bypassed until the graph and the starting values are
 * ready, and a first Update then sends the values out. The helpers work on the same arrays,
 * indexed by group or by effect as in the constant.
 */
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

using namespace AudioKit;

namespace
{
const char* const kRuntimeSource = "Runtime/Audio/mixer/audiomixerruntime";

// Plug-in effects are matched by name against the registered definitions, the first match winning.
// Null means that no such effect is registered; CreateEffect then logs it and leaves the effect
// without a unit.
AudioPluginEffect* FindPluginEffectDefinition(const AudioMixerConstant& constant, int32_t type)
{
    const std::string name = constant.GetPluginEffectName(type);
    for (AudioPluginEffect* effect : GetRegisteredAudioEffectDefinitions())
        if (name == effect->GetName())
            return effect;
    return nullptr;
}

// Decides which effects get a side-chain buffer. Receive and Duck Volume do, and a plug-in does if
// its definition has the side-chain target flag; one that is not registered takes none.
bool ReceivesSideChain(const AudioMixerConstant& constant, const EffectConstant& effect)
{
    if (effect.type == kMixerEffectReceive || effect.type == kMixerEffectDuckVolume)
        return true;
    if (effect.type < kMixerEffectFirstPlugin)
        return false;
    const AudioPluginEffect* plugin = FindPluginEffectDefinition(constant, effect.type);
    return plugin != nullptr && (plugin->GetDefinition().flags & kKavriAudioEffectFlagSideChainTarget) != 0;
}

// A unit of the mixer's own effect, bypassed until the graph is complete.
DSP* Instantiate(System* system, const char* name, void* data, float* sideChain)
{
    DSP* unit = GetMixerEffect(name)->CreateDSP(system, data, sideChain);
    if (unit != nullptr)
        CHECK_MIXER_KIT(unit->setBypass(true));
    return unit;
}

// Makes the unit for one effect and adds it to its group's chain. On failure it returns with
// record.unit still null, which the rest of the runtime takes as an effect to skip.
void CreateEffect(AudioMixerRuntime& r, size_t index)
{
    const AudioMixerConstant& c = *r.constant;
    const EffectConstant& effect = c.effects[index];
    MixerEffectRecord& record = r.effects[index];
    ChannelGroup* group = r.groups[effect.groupConstantIndex];
    DSP* unit = nullptr;
    int kitType = 0;
    switch (effect.type)
    {
        case kMixerEffectSend:
        {
            const uint32_t target = effect.sendTargetEffectIndex;
            if (target == kMixerNoIndex || r.effects[target].sideChain == nullptr)
                return; // a send without a receiver is left out silently
            // The send shares its receiver's buffer. Create hands the buffers out before any
            // effect is made, so a send may come before its receiver in effect order.
            record.sideChain = r.effects[target].sideChain;
            unit = Instantiate(r.system, "Send", &record, record.sideChain);
            break;
        }
        case kMixerEffectReceive: unit = Instantiate(r.system, "Receive", &record, record.sideChain); break;
        case kMixerEffectDuckVolume: unit = Instantiate(r.system, "Duck Volume", &record, record.sideChain); break;
        case kMixerEffectEmbeddedFader:
        {
            const size_t g = effect.groupConstantIndex;
            unit = Instantiate(r.system, "EmbeddedFader", &r.embeddedFaders[g], nullptr);
            int rate = 48000;
            r.system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
            SetupFaderState(r.embeddedFaders[g], float(rate));
            // The embedded fader takes over the volume from the group's fader, so that the gain is
            // not applied twice. This has to happen before Create decides which groups need a
            // "VUFader".
            r.embeddedFaders[g].flags |= kFaderApplyGain;
            r.groupFaders[g].flags &= ~kFaderApplyGain;
            break;
        }
        default:
            if (effect.type >= kMixerEffectFirstPlugin)
            {
                AudioPluginEffect* plugin = FindPluginEffectDefinition(c, effect.type);
                const char* message =
                    "Audio effect %s could not be found. Check that the project contains the correct "
                    "native audio plugin libraries and that the importer settings are set up correctly.";
                if (plugin == nullptr)
                {
                    ErrorString(Format(message, c.GetPluginEffectName(effect.type).c_str()));
                    return;
                }
                unit = plugin->CreateDSP(r.system, nullptr, record.sideChain);
                if (unit == nullptr)
                    ErrorString(Format(message, plugin->GetName()));
                kitType = 0;
            }
            else
            {
                // Types of 0 and below that have no case of their own are made as kit type 1;
                // positive ones are passed on unchanged.
                kitType = effect.type > 0 ? effect.type : 1;
                if (r.system->createDSPByType(kitType, &unit) != kOk)
                {
                    unit = nullptr;
                    ErrorString("Could not initialise internal audio effect");
                }
            }
    }
    if (unit == nullptr)
    {
        ErrorString(Format("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not "
                           "seem to support it.\n",
                           kitType));
        return;
    }
    record.unit = unit;
    CHECK_MIXER_KIT(group->addDSP(unit, nullptr));
}

void CreateGroups(AudioMixerRuntime& r)
{
    const AudioMixerConstant& c = *r.constant;
    // Creating the groups before nesting them lets a parent stand at any index, even after its
    // child.
    for (size_t g = 0; g < c.groups.size(); ++g)
    {
        r.groupFaders[g].flags |= kFaderApplyGain;
        CHECK_MIXER_KIT(r.system->createChannelGroup(c.GetGroupName(g).c_str(), &r.groups[g]));
    }
    // Group 0 is the root. Below the muted group it stays silent until ConnectOutput gives it a
    // real parent.
    if (r.groups[0] != nullptr)
        CHECK_MIXER_KIT(r.muteGroup->addGroup(r.groups[0]));
    for (size_t g = 1; g < c.groups.size(); ++g)
    {
        ChannelGroup* parent = r.groups[size_t(c.groups[g].parentConstantIndex)];
        if (parent != nullptr && r.groups[g] != nullptr)
            CHECK_MIXER_KIT(parent->addGroup(r.groups[g]));
    }
}

// The dry path: the effect's input reaches the next unit straight, beside the unit (its mix set
// by the wet level at the next update).
void CreateDryPaths(AudioMixerRuntime& r)
{
    const AudioMixerConstant& c = *r.constant;
    for (size_t e = 0; e < c.effects.size(); ++e)
    {
        MixerEffectRecord& record = r.effects[e];
        record.hasDryPath = false;
        // An effect without a wet level keeps this 1, so ApplyBypass does not take it for one
        // turned fully down.
        record.wetLevel = record.unit != nullptr ? 1.0f : 0.0f;
        const int32_t type = c.effects[e].type;
        if (record.unit == nullptr || c.effects[e].wetMixLevelIndex == kMixerNoIndex || type == kMixerEffectSend ||
            type == kMixerEffectReceive || type == kMixerEffectDuckVolume)
            continue;
        record.hasDryPath = true;
        CHECK_MIXER_KIT(static_cast<DSP*>(record.unit)->setMix(1.0f, 1.0f));
    }
}

void SetUpValues(AudioMixerRuntime& r, int startSnapshot)
{
    const AudioMixerConstant& c = *r.constant;
    r.valueCount = c.GetValueCount();
    // With a transition time of 0 the first Evaluate runs at fraction 1 and goes straight to the
    // start snapshot, so snapshot 0 serves only as a formal starting point.
    r.sourceValues = c.snapshots[0].values;
    r.currentValues.assign(r.valueCount, 0.0f);
    // No real value equals kMixerUnset, so the first update marks them as changed and the new
    // graph receives them.
    r.lastAppliedValues.assign(r.valueCount, kMixerUnset);
    r.changed.assign(r.valueCount, 0);
    r.weightedTarget.assign(r.valueCount, 0.0f);
    r.exposedOverrides.assign(c.exposedParameterIndices.size(), kMixerUnset);
    r.transitionFraction = 1.0f;
    r.transitionTime = 0.0f;
    r.weightedMix = false;
    r.currentSnapshot = startSnapshot;
}
} // namespace

// The line is the caller's, passed in by the macro, but the source name is fixed: a failing call
// in AudioMixerEvaluation.cpp is printed under this name too.
void CheckMixerKitResult(int result, int line)
{
    if (result != kOk)
        printf_console("Audio kit error in %s line %d: code=%s (%d)\n", kRuntimeSource, line, ResultText(result),
                       result);
}

// The runtime keeps a pointer to the constant, not a copy, so the constant must outlive it.
AudioMixerRuntime* AudioMixerRuntime::Create(const AudioMixerConstant& c, System* system, int startSnapshot,
                                             bool enableSuspend)
{
    const int snapshotCount = int(c.snapshots.size());
    // Forces the start snapshot into range: with 3 snapshots, -1 becomes 0 and 7 becomes 2.
    startSnapshot = startSnapshot < 0 ? 0 : std::min(startSnapshot, snapshotCount - 1);
    AudioMixerRuntime* r = new AudioMixerRuntime();
    r->constant = &c;
    r->system = system;
    const size_t groups = c.groups.size(), effects = c.effects.size();
    // The arrays get their final size before any unit exists. Units are given addresses of records
    // and fader states inside them, so resizing later would leave those pointers dangling.
    r->groups.assign(groups, nullptr);
    r->groupFaderUnits.assign(groups, nullptr);
    r->embeddedFaders.assign(groups, FaderState{});
    r->groupFaders.assign(groups, FaderState{});
    r->effects.assign(effects, MixerEffectRecord{});
    r->groupMuted.assign(groups, 0);
    CHECK_MIXER_KIT(system->createChannelGroup("MuteGroup", &r->muteGroup));
    if (r->muteGroup != nullptr)
        CHECK_MIXER_KIT(r->muteGroup->setMute(true));
    int rate = 48000, channels = 8;
    unsigned blockLength = 0;
    system->getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr);
    system->getDSPBufferSize(&blockLength, nullptr);
    CreateGroups(*r);
    // One kit block per side-chain buffer, handed out to the receiving effects in effect order.
    const size_t bufferFloats = size_t(blockLength) * size_t(channels);
    // One allocation holds the buffers end to end. With blocks of 1024 samples and 2 channels a
    // buffer is 2048 floats, so the second one starts at float 2048.
    r->sideChainBlock.assign(bufferFloats * c.numSideChainBuffers, 0.0f);
    size_t nextBuffer = 0;
    // Once the buffers run out, further receivers keep a null sideChain, and CreateEffect leaves
    // out the sends aimed at them.
    for (size_t e = 0; e < effects; ++e)
        if (ReceivesSideChain(c, c.effects[e]) && nextBuffer < c.numSideChainBuffers)
            r->effects[e].sideChain = r->sideChainBlock.data() + bufferFloats * nextBuffer++;
    for (size_t e = 0; e < effects; ++e)
        CreateEffect(*r, e);
    // Runs after the effects because an embedded fader clears kFaderApplyGain here; such a group
    // gets a "VUFader" only if its meters are wanted.
    for (size_t g = 0; g < groups; ++g)
        if ((r->groupFaders[g].flags & (kFaderApplyGain | kFaderKeepMeters)) != 0 && r->groups[g] != nullptr)
        {
            r->groupFaderUnits[g] = Instantiate(system, "VUFader", &r->groupFaders[g], nullptr);
            if (r->groupFaderUnits[g] != nullptr)
                CHECK_MIXER_KIT(r->groups[g]->addDSP(r->groupFaderUnits[g], nullptr));
        }
    CreateDryPaths(*r);
    SetUpValues(*r, startSnapshot);
    // Lifts the bypass set by Instantiate now that the graph is complete. The Update below then
    // bypasses again those units whose levels or flags ask for it.
    for (MixerEffectRecord& record : r->effects)
        if (record.unit != nullptr)
            CHECK_MIXER_KIT(static_cast<DSP*>(record.unit)->setBypass(false));
    for (DSP* fader : r->groupFaderUnits)
        if (fader != nullptr)
            CHECK_MIXER_KIT(fader->setBypass(false));
    if (enableSuspend)
    {
        // The root's fader keeps the output level the suspend test reads, smoothed as an
        // embedded fader's is.
        r->groupFaders[0].flags |= kFaderKeepSuspendLevel;
        r->groupFaders[0].levelCoeff = AudioManager::FastComplementPow(0.99f, 0.3f * float(rate));
    }
    // No time passes, but the start values reach the graph. With suspend enabled, the high
    // threshold also lets a silent root whose countdown is 0 be suspended at once.
    r->Update(0.0f, 10000.0f);
    return r;
}

// Accepts null. Units are released before the group that holds them, and the muted group goes
// last.
void AudioMixerRuntime::Destroy(AudioMixerRuntime* r)
{
    if (r == nullptr)
        return;
    for (MixerEffectRecord& record : r->effects)
        ReleaseAudioPluginDSP(static_cast<DSP*>(record.unit));
    for (size_t g = 0; g < r->groups.size(); ++g)
    {
        ReleaseAudioPluginDSP(r->groupFaderUnits[g]);
        if (r->groups[g] != nullptr)
            CHECK_MIXER_KIT(r->groups[g]->release());
    }
    if (r->muteGroup != nullptr)
        CHECK_MIXER_KIT(r->muteGroup->release());
    // The kit is updated after the releases but before the delete, while the fader states, records
    // and side-chain buffers that the units were given still exist.
    CHECK_MIXER_KIT(r->system->update());
    delete r;
}

void AudioMixerRuntime::ConnectOutput(ChannelGroup* output)
{
    // Without an output the root stays below the muted group, and so stays silent.
    if (output != nullptr && groups[0] != nullptr)
        CHECK_MIXER_KIT(output->addGroup(groups[0]));
}

ChannelGroup* AudioMixerRuntime::GetGroupForOutput(const GUID& guid) const
{
    const int index = constant->FindGroupIndex(guid);
    if (index < 0)
        return nullptr;
    // Only the group's own flag counts here; a muted parent group does not redirect the source.
    return groupMuted[size_t(index)] != 0 ? muteGroup : groups[size_t(index)];
}

// Records the flag and tells the group's plug-in effects. It moves no channels: the new parent
// takes effect when a source asks GetGroupForOutput again.
void AudioMixerRuntime::SetGroupMute(size_t group, bool muted)
{
    groupMuted[group] = muted ? 1 : 0;
    for (size_t e = 0; e < constant->effects.size(); ++e)
    {
        const EffectConstant& effect = constant->effects[e];
        if (effect.groupConstantIndex != group || effect.type < 0 || effects[e].unit == nullptr)
            continue;
        // Units without a plug-in state, for which this gives null, are passed over.
        if (KavriAudioEffectState* state = GetAudioPluginEffectState(static_cast<DSP*>(effects[e].unit)))
            state->flags =
                muted ? state->flags | kKavriAudioEffectStateMuted : state->flags & ~kKavriAudioEffectStateMuted;
    }
}

// Searches the group's own channels first, then its child groups recursively, and stops at the
// first playing channel. A channel or child whose kit call fails counts as not playing.
bool AudioMixerRuntime::IsAnythingPlaying(ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    int channels = 0;
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; ++i)
    {
        Channel* channel = nullptr;
        bool playing = false;
        if (group->getChannel(i, &channel) == kOk && channel->isPlaying(&playing) == kOk && playing)
            return true;
    }
    int children = 0;
    group->getNumGroups(&children);
    for (int i = 0; i < children; ++i)
    {
        ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == kOk && IsAnythingPlaying(child))
            return true;
    }
    return false;
}

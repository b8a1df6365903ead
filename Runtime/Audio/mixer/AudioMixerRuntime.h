#pragma once
// AudioMixerRuntime: one mixer's live graph in the audio kit, built from its constant. One kit
// channel group per mixer group, nested as the groups are; one unit per effect in its group's
// chain (the mixer's own effects and plug-in effects through the native audio plug-in host, the
// kit's built-in ones by type); side-chain buffers from sends to receivers; a "VUFader" per group
// that applies its volume (unless an "EmbeddedFader" in its chain does); and a muted "MuteGroup"
// that takes sources routed to muted groups. The root group sits below the "MuteGroup" until its
// output is connected.
//
// It also holds the parameter values: every frame (Update) they move towards the current
// snapshot, or a weighted mix of snapshots, along each value's transition curve; exposed
// overrides win; what changed goes to the graph. While nothing plays into a mixer with suspend
// enabled and its output level stays under the threshold for a second, its root group is made
// inactive and the kit skips its whole graph until something plays again.
//
// Main thread only; the units read fader states, effect records and side-chain buffers on the
// kit's mixer thread, so those stay at fixed addresses for the runtime's life.
#include <cstdint>
#include <vector>
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerEffects.h"

namespace AudioKit
{
class System;
class ChannelGroup;
class DSP;
} // namespace AudioKit

struct AudioMixerRuntime
{
    const AudioMixerConstant* constant = nullptr;
    AudioKit::System* system = nullptr;
    std::vector<AudioKit::ChannelGroup*> groups;
    std::vector<AudioKit::DSP*> groupFaderUnits;
    std::vector<FaderState> embeddedFaders;
    std::vector<FaderState> groupFaders;
    std::vector<MixerEffectRecord> effects;
    uint32_t valueCount = 0;
    std::vector<float> sourceValues;
    std::vector<float> currentValues;
    std::vector<float> lastAppliedValues;
    std::vector<uint8_t> changed;
    std::vector<float> exposedOverrides;
    float transitionFraction = 1.0f;
    float transitionTime = 0.0f;
    std::vector<float> weightedTarget;
    bool weightedMix = false;
    int32_t currentSnapshot = 0;
    std::vector<uint8_t> groupMuted;
    AudioKit::ChannelGroup* muteGroup = nullptr;
    std::vector<float> sideChainBlock;

    // Builds the graph; never fails as a whole (effects that cannot be made are logged and left
    // without a unit). The constant must have passed CheckAudioMixerConstant.
    static AudioMixerRuntime* Create(const AudioMixerConstant& constant, AudioKit::System* system, int startSnapshot,
                                     bool enableSuspend);
    static void Destroy(AudioMixerRuntime* runtime);

    // Makes the root group's channel group a child of `output`.
    void ConnectOutput(AudioKit::ChannelGroup* output);
    // Where a source routed to the group is parented: null for an unknown GUID, the "MuteGroup"
    // for a muted group, else the group's channel group.
    AudioKit::ChannelGroup* GetGroupForOutput(const GUID& group) const;
    void SetGroupMute(size_t group, bool muted);
    void UpdateEffectBypass();
    static bool IsAnythingPlaying(AudioKit::ChannelGroup* group);

    // Parameter evaluation.
    void Update(float deltaTime, float suspendThreshold);
    void TransitionToSnapshot(int snapshot, float time);
    void SetWeightedMix(const int* snapshots, const float* weights, size_t count, float time);
    void SetExposedValue(size_t exposed, float value) { exposedOverrides[exposed] = value; }
    void ClearExposedValue(size_t exposed);
    void ClearAllExposedValues();
    // The value of the last update at the exposed parameter's index (its override included).
    float GetExposedValue(size_t exposed) const;
    void SetSuspended(bool suspend);

private:
    void Evaluate(float deltaTime);
    void ApplyChangedValues();
    void ApplyEffectWetLevel(size_t effect);
    void ApplyBypass(size_t effect);
    void UpdateSuspend(float threshold);
    int OneSecondOfSamples() const;
};

// An unset mixer value (never a valid one).
constexpr float kMixerUnset = -__builtin_huge_valf();

// Prints a failing kit call ("Audio kit error in %s line %d: code=%s (%d)\n") and carries on.
void CheckMixerKitResult(int result, int line);
#define CHECK_MIXER_KIT(call) CheckMixerKitResult((call), __LINE__)

#pragma once
// AudioMixer (class 240): the asset that holds one mixer: its compiled constant, its groups and
// snapshots, the group of another mixer its output feeds (none: the audio manager's "FX_UseVol"
// group) and the suspend settings. It builds its runtime on first use (a frame's update, a
// source routed to one of its groups, a script call), is updated by the audio manager once per
// frame and serves the scripting API. Chained mixers never route back into themselves: such an
// output is refused, and walks along outputs stop after as many steps as there are mixers, so
// loaded data holding a cycle cannot hang them.
//
// A constant that CheckAudioMixerConstant refuses is dropped with an error naming the mixer and
// the fault; the mixer then stays silent ("Mixer is not initialized").
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Foundation/Containers/LinkedList.h"

namespace AudioKit
{
class ChannelGroup;
}
struct AudioMixerRuntime;

class AudioMixer : public NamedObject
{
    REGISTER_CLASS(AudioMixer, NamedObject)
    DECLARE_OBJECT_SERIALIZE(AudioMixer)

public:
    AudioMixer(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Builds the runtime when there is none; false without a constant or runtime.
    bool EnsureRuntime();
    void ApplyMuteSolo();
    // The frame's update with its delta time in seconds.
    void Update(float deltaTime);
    AudioKit::ChannelGroup* GetGroupForOutput(const GUID& group);
    // Wakes this mixer and every mixer its output leads to.
    void WakeOutputChain();
    void ApplyOutput();
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);
    AudioMixerGroup* GetOutputAudioMixerGroup() const;
    bool CreatesCircularRouting(AudioMixerGroup* group) const;
    int GetSnapshotIndex(const AudioMixerSnapshot& snapshot);
    int GetStartSnapshotIndex();
    void TransitionToSnapshot(const AudioMixerSnapshot& snapshot, float time);
    void TransitionToSnapshotImmediately(const AudioMixerSnapshot& snapshot);
    // Every listed snapshot must belong to this mixer (the bindings check); false when one is
    // not in the constant (logged; nothing changes).
    bool TransitionToSnapshots(const std::vector<AudioMixerSnapshot*>& snapshots, const std::vector<float>& weights,
                               float time);
    void ResetToStartSnapshot();
    bool SetFloat(const char* name, float value);
    bool ClearFloat(const char* name);
    bool GetFloat(const char* name, float* value);
    void ClearFloats();
    AudioMixerSnapshot* FindSnapshot(const char* name) const;
    std::vector<AudioMixerGroup*> FindMatchingGroups(const char* subPath);
    // Destroys the runtime and the constant, and so every mixer routed into this one.
    void ReleaseRuntime();
    // Destroys only the runtime (the kit is closing); the next use builds it again.
    void ReleaseRuntimeOnly();

    const AudioMixerConstant* GetConstant() const { return m_Constant.get(); }
    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    // Gives the mixer a constant (the builder's and the tests' way); it is checked as on loading.
    void SetConstant(std::unique_ptr<AudioMixerConstant> constant);

    PPtr<AudioMixerGroup> m_MasterGroup;
    std::vector<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold; // dB
    bool m_EnableSuspend;
    ListNode<AudioMixer> m_ManagerNode;

private:
    void CheckLoadedConstant();
    std::unique_ptr<AudioMixerConstant> m_Constant;
    AudioMixerRuntime* m_Runtime;
};

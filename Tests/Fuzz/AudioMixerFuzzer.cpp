// One input is a stored audio mixer: the first byte chooses the byte order and whether it is read
// through the mixer's own type tree; the rest is the mixer's data. The mixer awakes, which checks
// its constant; a constant it accepts builds a runtime on a non-real-time audio kit, whose values
// are then moved through every snapshot, a weighted mix and every exposed parameter, with the
// groups muted and soloed, before a few blocks are mixed and the runtime is destroyed.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum MixerFuzzMode : uint8_t
{
    kMixerFuzzSwapped = 1,
    kMixerFuzzTypeTree = 2,
};

AudioKit::System* g_Kit = nullptr;

void DriveRuntime(const AudioMixerConstant& constant)
{
    // Bounded: a hostile count must not make each step huge.
    if (constant.GetValueCount() > (1u << 16) || constant.groups.size() > 256 || constant.effects.size() > 256)
        return;
    AudioMixerRuntime* runtime = AudioMixerRuntime::Create(constant, g_Kit, 1, true);
    for (size_t s = 0; s < constant.snapshots.size() && s < 8; ++s)
    {
        runtime->TransitionToSnapshot(int(s), 0.05f);
        runtime->Update(0.02f, 1e-8f);
    }
    const int snapshots[2] = {0, int(constant.snapshots.size()) - 1};
    const float weights[2] = {0.25f, -1.0f};
    runtime->SetWeightedMix(snapshots, weights, 2, 0.0f);
    for (size_t e = 0; e < constant.exposedParameterIndices.size() && e < 64; ++e)
        runtime->SetExposedValue(e, -3.0f * float(e));
    for (size_t g = 0; g < constant.groups.size(); ++g)
        runtime->SetGroupMute(g, g % 2 == 1);
    runtime->UpdateEffectBypass();
    runtime->ConnectOutput(nullptr);
    AudioKit::ChannelGroup* master = nullptr;
    g_Kit->getMasterChannelGroup(&master);
    runtime->ConnectOutput(master);
    for (int block = 0; block < 3; ++block)
    {
        runtime->Update(0.1f, 0.0f);
        g_Kit->update();
    }
    runtime->SetSuspended(true);
    runtime->SetSuspended(false);
    AudioMixerRuntime::Destroy(runtime);
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    AudioKit::System_Create(&g_Kit);
    g_Kit->setOutput(AudioKit::kOutputNoSoundNrt);
    g_Kit->setDSPBufferSize(64, 2);
    g_Kit->init(32, AudioKit::kInitNormal, nullptr);
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    AudioMixer* mixer = static_cast<AudioMixer*>(Object::Produce(ClassID(AudioMixer)));
    if (mode & kMixerFuzzTypeTree)
        KavriFuzz::ReadObjectThroughTree(*mixer, bytes, (mode & kMixerFuzzSwapped) != 0);
    else
        KavriFuzz::ReadObjectStreamed(*mixer, bytes, (mode & kMixerFuzzSwapped) != 0);
    mixer->AwakeFromLoad(kDidLoadFromDisk);
    if (const AudioMixerConstant* constant = mixer->GetConstant())
    {
        constant->FindSnapshotIndex("Snapshot");
        constant->FindExposedParameterIndex("Volume");
        for (size_t e = 0; e < constant->effects.size() && e < 64; ++e)
            constant->GetPluginEffectName(constant->effects[e].type);
        DriveRuntime(*constant);
    }
    DestroySingleObject(mixer);
    return 0;
}

KAVRI_FUZZ_TARGET(AudioMixerFuzzer, InitializeTarget, TestOneInput);

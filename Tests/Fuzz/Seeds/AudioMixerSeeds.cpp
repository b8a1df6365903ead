// A mixer with three groups, every kind of effect (an embedded fader, a send into a receive, a
// ducking compressor fed by a send, a kit low-pass filter and a plug-in effect that no plug-in
// offers), two snapshots with transition curves and an exposed volume, written in both byte
// orders, prefixed with the fuzz target's mode byte.
#include "Tests/Fuzz/Seeds/AudioMixerSeeds.h"
#include <cstdint>
#include <vector>
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"

namespace
{
template<bool kSwap> std::vector<uint8_t> StoredMixer(AudioMixer& mixer, uint8_t mode)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    mixer.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    std::vector<uint8_t> input(1, mode);
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

std::unique_ptr<AudioMixerConstant> SeedConstant()
{
    auto c = std::make_unique<AudioMixerConstant>();
    // Values: volume and pitch of each group (0-5), wet levels (6-7), effect parameters (8-10).
    c->groups = {GroupConstant{-1, 0, 1, false, false, false}, GroupConstant{0, 2, 3, false, true, false},
                 GroupConstant{0, 4, 5, true, false, true}};
    c->groupGUIDs = {GUID(1, 1, 1, 1), GUID(2, 2, 2, 2), GUID(3, 3, 3, 3)};
    const char groupNames[] = "Master\0Music\0Voices";
    c->groupNameBuffer.assign(groupNames, groupNames + sizeof(groupNames));
    const char plugins[] = "Missing Plug-in";
    c->pluginEffectNameBuffer.assign(plugins, plugins + sizeof(plugins));
    const uint32_t none = kMixerNoIndex;
    c->effects = {
        EffectConstant{kMixerEffectEmbeddedFader, 1, none, none, none, false, {}},
        EffectConstant{kMixerEffectSend, 1, 2, 6, 0, false, {}},
        EffectConstant{kMixerEffectReceive, 0, none, none, none, false, {}},
        EffectConstant{kMixerEffectDuckVolume, 2, none, none, none, false, {8, 9}},
        EffectConstant{3, 2, none, 7, 3, false, {10}},
        EffectConstant{1000, 0, none, none, 2, false, {}},
        EffectConstant{kMixerEffectSend, 2, 3, 6, 4, false, {}},
    };
    c->effectGUIDs.assign(c->effects.size(), GUID(4, 4, 4, 4));
    c->numSideChainBuffers = 2;
    SnapshotConstant first, second;
    first.nameHash = ComputeCRC32("Snapshot");
    first.values = {0, 1, -3, 1, -6, 1, -10, 0, -20, 4, 5000};
    second.nameHash = ComputeCRC32("Other");
    second.values = {-10, 1.5f, -80, 0.5f, 0, 1, 0, -80, -40, 2, 500};
    second.transitionTypes = {1, 4, 5, 9};
    second.transitionIndices = {0, 2, 6, 10};
    c->snapshots = {first, second};
    c->snapshotGUIDs = {GUID(5, 5, 5, 5), GUID(6, 6, 6, 6)};
    c->exposedParameterNames = {ComputeCRC32("Volume")};
    c->exposedParameterIndices = {2};
    return c;
}
} // namespace

void WriteAudioMixerSeeds(AudioMixerSeedEmitter emit)
{
    AudioMixer& mixer = *static_cast<AudioMixer*>(Object::Produce(ClassID(AudioMixer)));
    mixer.SetName("Seed");
    mixer.SetConstant(SeedConstant());
    const std::vector<uint8_t> plain = StoredMixer<false>(mixer, 0);
    const std::vector<uint8_t> swapped = StoredMixer<true>(mixer, 1);
    emit("AudioMixerFuzzer", "mixer", plain.data(), plain.size());
    emit("AudioMixerFuzzer", "mixer-swapped", swapped.data(), swapped.size());
    DestroySingleObject(&mixer);
}

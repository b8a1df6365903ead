// Native audio plug-ins: the effects of a plug-in loaded from the data folder's "Plugins"
// folder reach the audio plug-in host's registry (each name once, careless entries made safe),
// and a mixer whose constant names one runs it in its effect slot, its parameter set from the
// snapshot's value; the plug-in's create and release calls pair up.
#include <cmath>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Platform/Windows/Services/NativePlugins.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Proves the plug-in path with a real shared library: the suite copies it into a temporary data
// folder, the loader takes it by name, and its effects are then looked up in the registry or heard
// in rendered samples. The registry test counts from the size it finds before loading, so it
// expects this process not to have loaded the plug-in yet. The mixer test writes its output to a
// WAV file and compares it with a gain worked out by hand. Instance counts come from the library's
// own exported counters.
const GUID kMasterID(1, 0, 0, 1);

// One group whose chain holds plug-in effect 1000 ("Test Gain") with its parameter at value 2.
std::unique_ptr<AudioMixerConstant> GainMixerConstant(float gain)
{
    auto c = std::make_unique<AudioMixerConstant>();
    c->groups = {GroupConstant{-1, 0, 1, false, false, false}};
    c->groupGUIDs = {kMasterID};
    const char names[] = "Master";
    // sizeof includes the terminating zero, so "Master" is stored as 7 bytes and the name ends
    // inside the buffer. The effect name below is stored the same way.
    c->groupNameBuffer.assign(names, names + sizeof(names));
    const char plugins[] = "Test Gain";
    c->pluginEffectNameBuffer.assign(plugins, plugins + sizeof(plugins));
    // The trailing {2} is an index into the snapshot's values, not a setting: it selects the third
    // entry, which is the gain.
    c->effects = {EffectConstant{1000, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {2}}};
    c->effectGUIDs = {GUID(2, 0, 0, 2)};
    SnapshotConstant snapshot;
    snapshot.nameHash = ComputeCRC32("Snapshot");
    snapshot.values = {0.0f, 1.0f, gain};
    c->snapshots = {snapshot};
    c->snapshotGUIDs = {GUID(3, 0, 0, 3)};
    return c;
}

int PluginCounter(void* module, const char* name)
{
    // A library without the export gives -1. The mixer test then fails at its createdBefore + 1
    // check, because the second reading is -1 again and not 0.
    auto counter = reinterpret_cast<int (*)()>(dlsym(module, name));
    return counter != nullptr ? counter() : -1;
}

class NativeAudioPlugins : public ::testing::Test
{
protected:
    // The loader remembers a name and keeps its library for the run: one data folder serves the
    // suite, so every test reaches the same loaded plug-in.
    static void SetUpTestSuite()
    {
        s_Data = new TemporaryFolder();
        mkdir((*s_Data / "Plugins").c_str(), 0700);
        TemporaryFolder::WriteFile(*s_Data / "Plugins/AudioGain.so",
                                   TemporaryFolder::ReadFile(KAVRI_TEST_AUDIO_PLUGIN));
    }
    static void TearDownTestSuite()
    {
        delete s_Data;
        s_Data = nullptr;
    }
    // Runs after SetUpTestSuite, so s_Data already exists. The destructor clears the folder again,
    // which keeps later tests of the process from loading out of it.
    NativeAudioPlugins() { SetNativePluginDataFolder(KavriStr(s_Data->Path().c_str())); }
    ~NativeAudioPlugins() override { SetNativePluginDataFolder(KavriStr()); }
    static TemporaryFolder* s_Data;
    TemporaryFolder m_Output;
};
TemporaryFolder* NativeAudioPlugins::s_Data = nullptr;
} // namespace

TEST_F(NativeAudioPlugins, ALoadedPluginsEffectsAreRegisteredOnceEachAndCarelessEntriesMadeSafe)
{
    const size_t before = GetRegisteredAudioEffectDefinitions().size();
    // A name that contains a path comes back unchanged, which is how the loader reports that it
    // loaded nothing, and the registry must not grow.
    EXPECT_EQ(FindAndLoadNativePlugin("../Plugins/AudioGain"), KavriStr("../Plugins/AudioGain"));
    EXPECT_EQ(GetRegisteredAudioEffectDefinitions().size(), before);
    ASSERT_STREQ(FindAndLoadNativePlugin("AudioGain"), (*s_Data / "Plugins/AudioGain.so").c_str());
    const std::vector<AudioPluginEffect*>& registry = GetRegisteredAudioEffectDefinitions();
    ASSERT_EQ(registry.size(), before + 2);
    // New effects are appended in the plug-in's own order, so the old size is the index of the
    // first one.
    const AudioPluginEffect* gain = registry[before];
    EXPECT_STREQ(gain->GetName(), "Test Gain");
    ASSERT_EQ(gain->GetDefinition().parameterCount, 1u);
    EXPECT_STREQ(gain->GetDefinition().parameters[0].description, "Linear gain");
    const AudioPluginEffect* careless = registry[before + 1];
    // 31 characters and a terminating zero fill 32 bytes.
    EXPECT_EQ(std::string(careless->GetName()), std::string(31, 'C'));
    EXPECT_EQ(careless->GetDefinition().parameterCount, 0u);
    EXPECT_EQ(careless->GetDefinition().parameters, nullptr);
    // A refresh keeps what is still offered.
    EXPECT_EQ(GetRegisteredAudioEffectDefinitions().size(), before + 2);
    // The same pointer must come back, not an equal copy: a refresh that rebuilt the entry would
    // break whoever still holds it.
    EXPECT_EQ(GetRegisteredAudioEffectDefinitions()[before], gain);
}

TEST_F(NativeAudioPlugins, AMixerRunsAPluginEffectInItsSlotWithTheSnapshotsParameter)
{
    const char* path = FindAndLoadNativePlugin("AudioGain");
    ASSERT_NE(path, nullptr);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the counters read here
    // belong to the instance the mixer uses. It still takes a reference, which the dlclose below
    // gives back.
    void* module = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    const std::string mix = m_Output / "mix.wav";
    AudioTests::AudioSettingsRow settings;
    settings.speakerMode = 1;
    settings.sampleRate = 44100;
    settings.dspBufferSize = 256;
    size_t start = 0;
    const int createdBefore = PluginCounter(module, "TestAudioPluginCreated");
    {
        // Lives in an inner block so that the manager is gone before the WAV file is read.
        AudioTests::StartedAudioManager manager(settings, {"-audio-output-wav", mix});
        AudioMixer* mixer = static_cast<AudioMixer*>(Object::Produce(ClassID(AudioMixer)));
        mixer->SetName("Plugged");
        mixer->m_EnableSuspend = false;
        mixer->SetConstant(GainMixerConstant(0.25f));
        mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_TRUE(mixer->EnsureRuntime());
        mixer->ApplyOutput();
        EXPECT_EQ(PluginCounter(module, "TestAudioPluginCreated"), createdBefore + 1);
        AudioKit::System* system = manager->GetKitSystem();
        AudioKit::Sound* sound = nullptr;
        ASSERT_EQ(AudioKitTest::LoadSound(system, AudioKitTest::MakeWavFloat(std::vector<float>(8192, 0.5f), 1, 44100),
                                          &sound),
                  AudioKit::kOk);
        AudioKit::Channel* channel = nullptr;
        // Started paused, so the channel is routed to the mixer's group before any of its samples
        // are rendered past the gain.
        ASSERT_EQ(system->playSound(AudioKit::kChannelFree, sound, true, &channel), AudioKit::kOk);
        channel->setChannelGroup(mixer->GetGroupForOutput(kMasterID));
        channel->setPaused(false);
        start = size_t(manager->GetDSPClock());
        for (int frame = 0; frame < 4; ++frame)
        {
            mixer->Update(0.0f);
            system->update();
        }
        // The mixer goes while the audio manager still runs; its plug-in instance must be released
        // by then.
        DestroySingleObject(mixer);
        EXPECT_EQ(PluginCounter(module, "TestAudioPluginReleased"), PluginCounter(module, "TestAudioPluginCreated"));
    }
    dlclose(module);
    const std::vector<float> output = AudioTests::ReadWrittenWav(mix);
    ASSERT_GE(output.size(), start + 4 * 256);
    // Steps of 97 do not divide the 256-frame block, so the 11 samples taken from 1024 frames fall
    // at different places in the blocks. Each must be 0.5 * 0.25 = 0.125.
    for (size_t i = start; i < start + 4 * 256; i += 97)
        ASSERT_NEAR(output[i], 0.5f * 0.25f, 1e-6f) << "frame " << i;
}

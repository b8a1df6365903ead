// The audio manager's kit start-up, fall-backs, configuration and restart.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/LogCapture.h"

using AudioTests::AudioSettingsRow;
using AudioTests::StartedAudioManager;

namespace
{
// The zeroed buffer makes a null group read as an empty name, so a missing group shows up as a
// failed name comparison in the test rather than as a crash.
std::string GroupName(AudioKit::ChannelGroup* group)
{
    char name[64] = {};
    if (group != nullptr)
        group->getName(name, sizeof(name));
    return name;
}

// Needs a non-null group, unlike GroupName. The result stays null when the kit reports no parent.
AudioKit::ChannelGroup* ParentOf(AudioKit::ChannelGroup* group)
{
    AudioKit::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    return parent;
}
} // namespace

TEST(AudioManagerStartup, WithoutADeviceStartsOnTheNoSoundOutputWithTheFixedGroupTree)
{
    // A separate kit system only counts the machine's sound devices and is released before the
    // manager starts its own. The count decides below whether the no-sound output can be expected,
    // so the test also holds on a machine that has a device.
    AudioKit::System* probe = nullptr;
    AudioKit::System_Create(&probe);
    int devices = 0;
    probe->getNumDrivers(&devices);
    probe->release();

    // Both captures are declared ahead of the manager so that they already listen while it starts.
    KavriTestSupport::LogCapture log;
    ConsoleCapture console;
    StartedAudioManager manager;
    AudioKit::System* system = manager->GetKitSystem();
    ASSERT_NE(system, nullptr);
    AudioKit::OutputType output = AudioKit::kOutputUnknown;
    system->getOutput(&output);
    if (devices == 0)
    {
        EXPECT_EQ(output, AudioKit::kOutputNoSound);
        EXPECT_TRUE(console.Contains("Audio: no sound device: silent\n")) << console.Text();
    }
    // One line names the output, whichever it is.
    EXPECT_EQ(console.Count("Audio: "), 1) << console.Text();
    // The fall-back to silence is told on the console only; the log stays empty with or without a
    // device.
    EXPECT_EQ(log.Text(), "");
    ASSERT_NE(manager->GetSoundManager(), nullptr);

    EXPECT_EQ(GroupName(manager->GetChannelGroup_FX_IgnoreVolume()), "FX_IgnoreVol");
    EXPECT_EQ(GroupName(manager->GetChannelGroup_FX_UseVolume()), "FX_UseVol");
    EXPECT_EQ(GroupName(manager->GetChannelGroup_NoFX_IgnoreVolume()), "NoFX_IgnoreVol");
    EXPECT_EQ(GroupName(manager->GetChannelGroup_NoFX_UseVolume()), "NoFX_UseVol");
    AudioKit::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // The tree is two chains under the kit's master group: each IgnoreVolume group hangs on the
    // master, and the UseVolume group of the same kind hangs on it.
    EXPECT_EQ(ParentOf(manager->GetChannelGroup_FX_IgnoreVolume()), master);
    EXPECT_EQ(ParentOf(manager->GetChannelGroup_FX_UseVolume()), manager->GetChannelGroup_FX_IgnoreVolume());
    EXPECT_EQ(ParentOf(manager->GetChannelGroup_NoFX_IgnoreVolume()), master);
    EXPECT_EQ(ParentOf(manager->GetChannelGroup_NoFX_UseVolume()), manager->GetChannelGroup_NoFX_IgnoreVolume());
    AudioKit::DSP* head = nullptr;
    master->getDSPHead(&head);
    char name[32] = {};
    head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "MasterDSP");
}

// Each row starts a fresh manager and compares two views of the mode: what the kit really runs and
// what the manager reports. For a project mode of 6 the kit runs 2 while GetConfiguration still
// says 6, so the fall-back never overwrites the project's choice.
TEST(AudioManagerStartup, SpeakerModesFallBackToTheDeviceOrToStereo)
{
    struct Case
    {
        int project;
        int kitMode;
        bool warned;
    };
    // The device's control panel says stereo (2).
    const Case cases[] = {
        {6, 2, false}, // above the device: the device's mode
        {1, 1, false}, // below it: as asked
        {7, 2, true},  // always tried as it is; refused, so stereo with the warning
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.project);
        // Made anew for each row, and before the manager, so a warning from one row cannot satisfy
        // or spoil the check of the next.
        KavriTestSupport::LogCapture log;
        AudioSettingsRow settings;
        settings.speakerMode = c.project;
        StartedAudioManager manager(settings);
        ASSERT_NE(manager->GetKitSystem(), nullptr);
        int mode = 0;
        manager->GetKitSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.kitMode);
        EXPECT_EQ(log.Contains(
                      "The audio kit could not set speaker mode to the one specified in the project settings. Falling "
                      "back to stereo."),
                  c.warned);
        // The active configuration is the project's again after the start.
        EXPECT_EQ(manager->GetConfiguration().speakerMode, c.project);
    }
}

// A 0 in the settings leaves the value to the kit, and GetConfiguration then reports what the kit
// chose: 0 and 0 read back as 48000 and 1024. Nonzero values such as 44100 and 512 come back as
// asked.
TEST(AudioManagerStartup, RateAndBufferFollowTheSettingsOrTheKitsOwn)
{
    struct Case
    {
        int rate, buffer;
        int kitRate;
        unsigned kitBuffer;
    };
    const Case cases[] = {{0, 0, 48000, 1024}, {44100, 512, 44100, 512}, {8000, 256, 8000, 256}};
    for (const Case& c : cases)
    {
        AudioSettingsRow settings;
        settings.sampleRate = c.rate;
        settings.dspBufferSize = c.buffer;
        StartedAudioManager manager(settings);
        const AudioConfiguration config = manager->GetConfiguration();
        EXPECT_EQ(config.sampleRate, c.kitRate);
        EXPECT_EQ(config.dspBufferSize, int(c.kitBuffer));
        unsigned length = 0;
        int count = 0;
        manager->GetKitSystem()->getDSPBufferSize(&length, &count);
        EXPECT_EQ(count, 4); // the count stays the kit's
    }
}

TEST(AudioManagerStartup, AProfilerThatCannotOpenItsSocketIsSwitchedOffSilently)
{
    KavriTestSupport::LogCapture log;
    StartedAudioManager manager(AudioSettingsRow(), {"-fmodprofiler", "-fmoddebuglevel", "3"});
    // The start must go on without the profiler: the sound manager exists although the option was
    // given.
    ASSERT_NE(manager->GetSoundManager(), nullptr);
    EXPECT_FALSE(manager->IsProfilerEnabled());
    EXPECT_EQ(log.Text(), "");
}

// The values are read back through GetConfiguration, which shows the clamped ones: 20000 becomes
// 8192 and 0 voices become 1, while 22050 is within range and stays. The sound manager and the
// groups are fetched again afterwards, because the restart makes them anew.
TEST(AudioManagerStartup, SetConfigurationRestartsTheKitWithTheClampedValues)
{
    StartedAudioManager manager;
    AudioConfiguration config = manager->GetConfiguration();
    config.sampleRate = 22050;
    config.dspBufferSize = 20000; // clamped to 8192
    config.numVirtualVoices = 0;  // clamped to 1
    EXPECT_TRUE(manager->SetConfiguration(config));
    const AudioConfiguration after = manager->GetConfiguration();
    EXPECT_EQ(after.sampleRate, 22050);
    EXPECT_EQ(after.dspBufferSize, 8192);
    EXPECT_EQ(after.numVirtualVoices, 1);
    ASSERT_NE(manager->GetSoundManager(), nullptr);
    ASSERT_NE(manager->GetChannelGroup_FX_UseVolume(), nullptr);
}

namespace
{
// Counts the scripts' configuration events; with a manager to reenter, a handler that resets
// the audio again, every time.
class ConfigurationScriptingHost final : public ScriptingHost
{
public:
    void AudioConfigurationChanged(bool deviceWasChanged) override
    {
        // Counted before the nested reset, so calls includes the events raised inside it. The flag
        // is likewise overwritten by the innermost event. Nothing here ends the recursion; that is
        // left to the manager's refusal.
        ++calls;
        lastDeviceWasChanged = deviceWasChanged;
        if (reentering != nullptr)
            reentering->SetConfiguration(reentering->GetConfiguration());
    }

    int calls = 0;
    bool lastDeviceWasChanged = false;
    // Not owned. Null means the handler only counts.
    AudioManager* reentering = nullptr;
};
} // namespace

TEST(AudioManagerStartup, ConfigurationChangesReachScriptsAndTheThirdNestingIsRefused)
{
    StartedAudioManager manager;
    ConfigurationScriptingHost scripts;
    // Declared after the host it refers to, so it is destroyed first.
    const ScopedScriptingHost installed(scripts);
    manager->OnDeviceListChanged(false);
    manager->Update();
    EXPECT_EQ(scripts.calls, 1);
    EXPECT_TRUE(scripts.lastDeviceWasChanged);

    KavriTestSupport::LogCapture log;
    scripts.calls = 0;
    scripts.reentering = &*manager;
    // The outer call raises event 1, whose handler sets the configuration again and raises event
    // 2. The handler of event 2 tries a third time; that call is refused with one log line and
    // raises no event, hence 2 calls and 1 message.
    manager->SetConfiguration(manager->GetConfiguration());
    scripts.reentering = nullptr;
    EXPECT_EQ(scripts.calls, 2);
    EXPECT_FALSE(scripts.lastDeviceWasChanged);
    EXPECT_EQ(log.Count("It appears that OnAudioConfigurationChanged is being called recursively"), 1);
}

TEST(AudioManagerStartup, AFailedDeviceSelectionRestartsTheKitAtTheNextUpdate)
{
    StartedAudioManager manager;
    // A mark on the kit's group tree that only a restart, which makes the tree again, wipes (the
    // new objects may well take the old ones' addresses).
    ASSERT_NE(manager->GetChannelGroup_FX_IgnoreVolume(), nullptr);
    manager->GetChannelGroup_FX_IgnoreVolume()->setPitch(0.5f);
    float pitch = 0;
    manager->GetChannelGroup_FX_IgnoreVolume()->getPitch(&pitch);
    // Proves the mark took hold; without it the 1.0 at the end would say nothing about a restart.
    ASSERT_EQ(pitch, 0.5f);
    manager->OnDeviceListChanged(true);
    manager->Update();
    EXPECT_NE(manager->GetSoundManager(), nullptr);
    ASSERT_NE(manager->GetChannelGroup_FX_IgnoreVolume(), nullptr);
    // The group is fetched again because the earlier pointer belongs to the old tree. The variable
    // still holds 0.5, so a read that wrote nothing would fail the check too.
    manager->GetChannelGroup_FX_IgnoreVolume()->getPitch(&pitch);
    EXPECT_EQ(pitch, 1.0f);
}

TEST(AudioManagerSettings, CheckConsistencyClampsEverySetting)
{
    AudioTests::EnsureAudioClassesRegistered();
    struct Case
    {
        float volume;
        int speakerMode, sampleRate, dspBuffer, virtualVoices, realVoices;
        float expectVolume;
        int expectSpeaker, expectRate, expectBuffer, expectVirtual, expectReal;
    };
    // The rows push values past both ends of their ranges: volume 0 to 1, speaker mode 1 to 7,
    // rate 0 to 96000, buffer 0 to 8192, virtual voices 1 to 4095, real voices 1 to 255. The last
    // row keeps everything but the volume, to show that values in range pass unchanged.
    const Case cases[] = {
        {1.5f, 0, -5, -1, 0, 300, 1.0f, 1, 0, 0, 1, 255},
        {0.5f, 9, 200000, 9000, 5000, 0, 0.5f, 7, 96000, 8192, 4095, 1},
        {-1.0f, 5, 44100, 256, 64, 16, 0.0f, 5, 44100, 256, 64, 16},
    };
    for (const Case& c : cases)
    {
        AudioManager* manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
        // Rolloff 20 and Doppler -1 are out of range in every row and must come back as 10 and 0.
        // The manager is only produced, not started, so the clamping cannot depend on the kit.
        manager->SetSettings(c.volume, 20.0f, -1.0f, c.speakerMode, c.sampleRate, c.dspBuffer, c.virtualVoices,
                             c.realVoices, false);
        EXPECT_EQ(manager->GetVolume(), c.expectVolume);
        EXPECT_EQ(manager->GetRolloffScale(), 10.0f);
        EXPECT_EQ(manager->GetDopplerFactor(), 0.0f);
        EXPECT_EQ(manager->GetDefaultSpeakerMode(), c.expectSpeaker);
        EXPECT_EQ(manager->GetSampleRate(), c.expectRate);
        EXPECT_EQ(manager->GetDSPBufferSize(), c.expectBuffer);
        EXPECT_EQ(manager->GetVirtualVoiceCount(), c.expectVirtual);
        EXPECT_EQ(manager->GetRealVoiceCount(), c.expectReal);
        DestroySingleObject(manager);
    }
}

// The curve is 1 - (1 - a)^(1/b): for a = 0.5 and b = 2 it gives 1 - 0.707 = 0.293. At b = 1 it
// returns a itself, and b = 0, where 1/b has no value, must give exactly 1. The other points allow
// a small error because the function approximates the power.
TEST(AudioManagerSettings, FastComplementPowFollowsItsCurve)
{
    EXPECT_EQ(AudioManager::FastComplementPow(0.5f, 0.0f), 1.0f);
    EXPECT_NEAR(AudioManager::FastComplementPow(0.5f, 1.0f), 0.5f, 1e-3);
    for (float a : {0.1f, 0.3f, 0.7f, 0.9f})
        for (float b : {0.5f, 2.0f, 4.0f})
            EXPECT_NEAR(AudioManager::FastComplementPow(a, b), 1.0f - std::pow(1.0f - a, 1.0f / b), 5e-3)
                << a << " " << b;
}

TEST(AudioManagerSettings, ListenerVolumeNeedsTheKitAndTheAwakeRestoresTheSetting)
{
    AudioTests::EnsureAudioClassesRegistered();
    AudioManager* idle = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
    idle->SetListenerVolume(0.25f);
    EXPECT_EQ(idle->GetListenerVolume(), 1.0f); // no kit: no effect
    DestroySingleObject(idle);

    StartedAudioManager manager;
    manager->SetListenerVolume(0.25f);
    // Starts at 0 so that only a real read of the group can give 0.25. The listener volume is
    // applied on the NoFX_UseVolume group.
    float volume = 0.0f;
    manager->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager->GetListenerVolume(), 1.0f);
}

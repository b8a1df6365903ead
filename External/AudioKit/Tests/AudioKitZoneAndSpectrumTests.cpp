// 3D reverbs weighed by the listener's place, and the spectrum of what channels and the master
// group mixed, through the WAV writer.
#include <cmath>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::LoadSound;
using AudioKitTest::MakeWavFloat;
using AudioKitTest::NrtSystem;

namespace
{
const int kZoneRate = 48000;
const unsigned kZoneBlock = 1024;

std::string ZoneWavPath(const char* name)
{
    return std::string(::testing::TempDir()) + "kavri-audiokit-zone-" + name + "-" + std::to_string(getpid()) + ".wav";
}

// A hall: long late reverberation, no early reflections.
ReverbProperties Hall(float decay)
{
    ReverbProperties p = {0,      5,   1.0f,   -1000, -300, 0,       decay,  0.83f,  1.0f,   -10000,
                          0.012f, 200, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3F};
    return p;
}

double TailRms(const std::vector<float>& out, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < out.size(); ++i)
        sum += double(out[i]) * double(out[i]);
    return out.size() > from ? std::sqrt(sum / double(out.size() - from)) : 0.0;
}

struct ZoneCase
{
    const char* name;
    float listenerX; // the zone is at the origin, radii 10 and 20
    bool active;
    int channelRoom;            // the channel's reverb send level (mB)
    double expected;            // the tail relative to the listener at the centre
    float secondaryGain = 1.0f; // of a group the channel plays in (1: none)
};

// An impulse (2D, mono output) with one zone; gives the mono output of a second.
std::vector<float> RenderImpulseInZone(const ZoneCase& c, float decay)
{
    const std::string path = ZoneWavPath(c.name);
    NrtSystem kit;
    EXPECT_EQ(kit.Start(kOutputWavWriterNrt, kZoneRate, kSpeakerModeMono, kZoneBlock, path.c_str()), kOk);
    std::vector<float> impulse(kZoneRate, 0.0f);
    impulse[0] = 1.0f;
    Sound* sound = nullptr;
    Channel* channel = nullptr;
    EXPECT_EQ(LoadSound(kit.system, MakeWavFloat(impulse, 1, kZoneRate), &sound), kOk);
    EXPECT_EQ(kit.system->playSound(kChannelFree, sound, true, &channel), kOk);
    ReverbChannelProperties send = {};
    send.room = c.channelRoom;
    channel->setReverbProperties(&send);
    if (c.secondaryGain != 1.0f)
    {
        ChannelGroup* group = nullptr;
        EXPECT_EQ(kit.system->createChannelGroup("Fader", &group), kOk);
        EXPECT_EQ(group->setSecondaryGain(c.secondaryGain), kOk);
        EXPECT_EQ(channel->setChannelGroup(group), kOk);
    }
    Reverb* zone = nullptr;
    EXPECT_EQ(kit.system->createReverb(&zone), kOk);
    const Vector centre = {0, 0, 0};
    EXPECT_EQ(zone->set3DAttributes(&centre, 10.0f, 20.0f), kOk);
    const ReverbProperties hall = Hall(decay);
    EXPECT_EQ(zone->setProperties(&hall), kOk);
    EXPECT_EQ(zone->setActive(c.active), kOk);
    const Vector listener = {c.listenerX, 0, 0}, still = {0, 0, 0}, forward = {0, 0, 1}, up = {0, 1, 0};
    kit.system->set3DListenerAttributes(0, &listener, &still, &forward, &up);
    channel->setPaused(false);
    for (int i = 0; i < int(decay * 2 * kZoneRate / kZoneBlock) + 8; ++i)
        kit.system->update();
    kit.system->close();
    std::vector<float> out;
    int channels = 0, rate = 0;
    EXPECT_TRUE(AudioKitTest::ReadWavFloatFile(path, out, channels, rate));
    std::remove(path.c_str());
    return out;
}
} // namespace

TEST(AudioKitReverbZones, TheListenersPlaceInTheZoneSetsTheReverbsShare)
{
    const float decay = 1.49f;
    const std::vector<float> centre = RenderImpulseInZone({"centre", 0.0f, true, 0, 1.0}, decay);
    const double full = TailRms(centre, 2000);
    ASSERT_GT(full, 1e-4);
    // The dry impulse is untouched; the tail decays in the zone's decay time.
    EXPECT_NEAR(centre[0], 1.0f, 1e-4f);
    EXPECT_NEAR(AudioKitTest::ReverbDecayTime(centre, kZoneRate), decay, decay * 0.15);
    const ZoneCase cases[] = {
        {"inner-edge", 10.0f, true, 0, 1.0},      // within the minimum distance: all of it
        {"halfway", 15.0f, true, 0, 0.5},         // halfway to the maximum: half
        {"outside", 25.0f, true, 0, 0.0},         // beyond the maximum: none
        {"inactive", 0.0f, false, 0, 0.0},        // an inactive zone: none
        {"no-send", 0.0f, true, -10000, 0.0},     // a channel that sends nothing
        {"send-6db", 0.0f, true, -602, 0.5},      // a channel sending at -6 dB
        {"group-half", 0.0f, true, 0, 0.5, 0.5f}, // a group (a mixer fader) halving the send
    };
    for (const ZoneCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = RenderImpulseInZone(c, decay);
        EXPECT_NEAR(TailRms(out, 2000) / full, c.expected, 0.01);
        EXPECT_NEAR(out[0], 1.0f, 1e-4f);
    }
}

TEST(AudioKitReverbZones, AttributesAreCheckedAndZonesEndWithTheirSystem)
{
    NrtSystem kit;
    Reverb* zone = nullptr;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, kZoneRate, kSpeakerModeStereo, kZoneBlock), kOk);
    ASSERT_EQ(kit.system->createReverb(&zone), kOk);
    const Vector at = {1, 2, 3};
    EXPECT_EQ(zone->set3DAttributes(&at, 5.0f, 4.0f), kErrInvalidParam);
    EXPECT_EQ(zone->set3DAttributes(&at, -1.0f, 4.0f), kErrInvalidParam);
    EXPECT_EQ(zone->set3DAttributes(&at, 2.0f, 4.0f), kOk);
    Vector position = {};
    float minimum = 0, maximum = 0;
    ASSERT_EQ(zone->get3DAttributes(&position, &minimum, &maximum), kOk);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(maximum, 4.0f);
    ReverbProperties properties = {};
    ASSERT_EQ(zone->getProperties(&properties), kOk);
    EXPECT_EQ(properties.environment, -1); // a new zone is off
    EXPECT_EQ(properties.room, -10000);
    kit.system->update();
    ASSERT_EQ(zone->release(), kOk);
    Reverb* kept = nullptr;
    ASSERT_EQ(kit.system->createReverb(&kept), kOk);
    kit.system->close(); // frees `kept` (the sanitizer checks)
    EXPECT_EQ(kit.system->createReverb(&kept), kErrUninitialized);
}

TEST(AudioKitSpectrum, ASinesBinReadsItsAmplitude)
{
    // 1500 Hz is bin 64 of 1024 bins at 48 kHz (23.4375 Hz a bin).
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, kZoneRate, kSpeakerModeStereo, kZoneBlock), kOk);
    Sound* sound = nullptr;
    Channel* channel = nullptr;
    ASSERT_EQ(LoadSound(kit.system,
                        MakeWavFloat(AudioKitTest::SineWave(1500.0, kZoneRate, kZoneRate, 0.5f), 1, kZoneRate), &sound,
                        kModeLoopNormal),
              kOk);
    ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, &channel), kOk);
    channel->setPan(-1.0f); // left only
    ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    master->setVolume(0.5f);
    for (int i = 0; i < 3; ++i)
        kit.system->update();
    struct Case
    {
        const char* name;
        bool group;
        int window;
        int channel;
        float peak;
    };
    const Case cases[] = {
        {"channel, rectangular", false, kFFTWindowRect, 0, 0.5f},
        {"channel, Hanning", false, kFFTWindowHanning, 0, 0.5f},
        {"channel, Blackman-Harris", false, kFFTWindowBlackmanHarris, 0, 0.5f},
        {"channel, silent right side", false, kFFTWindowRect, 1, 0.0f},
        {"master at half volume", true, kFFTWindowHamming, 0, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> bins(1024, -1.0f);
        ASSERT_EQ(c.group ? master->getSpectrum(bins.data(), 1024, c.channel, c.window)
                          : channel->getSpectrum(bins.data(), 1024, c.channel, c.window),
                  kOk);
        EXPECT_NEAR(bins[64], c.peak, 0.01f);
        EXPECT_LT(bins[200], 0.01f);
        EXPECT_LT(bins[10], 0.01f);
    }
    // The master group's wave data is the output: the left side at half volume.
    std::vector<float> wave(256);
    ASSERT_EQ(master->getWaveData(wave.data(), 256, 0), kOk);
    float largest = 0.0f;
    for (float v : wave)
        largest = std::max(largest, std::fabs(v));
    EXPECT_NEAR(largest, 0.25f, 0.01f);
    std::vector<float> bins(8192);
    EXPECT_EQ(channel->getSpectrum(bins.data(), 100, 0, kFFTWindowRect), kErrInvalidParam);
    EXPECT_EQ(channel->getSpectrum(bins.data(), 32, 0, kFFTWindowRect), kErrInvalidParam);
    EXPECT_EQ(channel->getSpectrum(bins.data(), 16384, 0, kFFTWindowRect), kErrInvalidParam);
    EXPECT_EQ(channel->getSpectrum(bins.data(), 1024, 0, 6), kErrInvalidParam);
    EXPECT_EQ(channel->getSpectrum(bins.data(), 1024, 2, kFFTWindowRect), kErrInvalidParam);
    EXPECT_EQ(master->getSpectrum(bins.data(), 8192, 0, kFFTWindowRect), kOk);
}

// Audio sources and low-pass filters stored by older versions, read through the version-tolerant
// reader: version 1's volume range and roll-off factor become a custom roll-off curve; version 2's
// curves, keyed by distance, are rescaled to distance / max distance.
#include <gtest/gtest.h>
#include "Runtime/Audio/AudioBuiltinFilters.h"
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

using namespace AudioTests;

namespace
{
// The Behaviour part as every stored component begins (without "m_GameObject": the reader keeps
// the component on the game object the test made).
template<class TransferFunction> void TransferBehaviourPart(TransferFunction& transfer)
{
    uint8_t enabled = 1;
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Align();
}

struct StoredSourceVersion1
{
    float volume = 0.8f, pitch = 1.5f, minVolume = 0.1f, maxVolume = 1.0f, rolloffFactor = 1.0f;
    bool playOnAwake = false, loop = true;
    static const char* GetTypeString() { return "AudioSource"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBehaviourPart(transfer);
        transfer.SetVersion(1);
        PPtr<Object> clip;
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};

struct StoredSourceVersion2
{
    float maxDistance = 100.0f;
    int32_t rolloffMode = 2;
    AnimationCurve rolloff;
    static const char* GetTypeString() { return "AudioSource"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBehaviourPart(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloffMode, "rolloffMode");
        transfer.Transfer(rolloff, "rolloffCustomCurve");
    }
};

struct StoredLowPassVersion2
{
    float cutoff = 3000.0f, resonance = 1.0f;
    AnimationCurve level;
    static const char* GetTypeString() { return "AudioLowPassFilter"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBehaviourPart(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(cutoff, "m_CutoffFrequency");
        transfer.Transfer(resonance, "m_LowpassResonanceQ");
        transfer.Transfer(level, "lowpassLevelCustomCurve");
    }
};

} // namespace

TEST(AudioSourceStoredVersions, Version1sVolumeRangeAndFactorBecomeACustomRolloff)
{
    AudioComponentScene scene;
    AudioSource& source = Get<AudioSource>(scene.Make("Old", Vector3f(0, 0, 0), {"AudioSource"}));
    StoredSourceVersion1 stored;
    TransferTest::ReadStoredThroughTypeTree(stored, source);
    EXPECT_EQ(source.GetRolloffMode(), kRolloffCustom);
    EXPECT_FLOAT_EQ(source.GetPitch(), 1.5f);
    EXPECT_TRUE(source.GetLoop());
    EXPECT_EQ(source.GetMaxDistance(), 500.0f); // not stored in version 1: the default
    // gain(d) = clamp(0.8 / ((d - 1) + 1), 0.1, 1): 1 near the source (g(0) is 1, its
    // denominator 0), then 0.8 / d down to the minimum volume at the max distance.
    const struct
    {
        float distance, gain, tolerance;
    } cases[] = {{0.0f, 0.8f, 1e-5f},  {0.8f, 1.0f, 1e-5f},   {6.4f, 0.125f, 1e-5f},
                 {25.6f, 0.1f, 1e-5f}, {500.0f, 0.1f, 1e-5f}, {4.0f, 0.2f, 0.01f}}; // 4: between keys
    for (const auto& c : cases)
        EXPECT_NEAR(source.GetRolloffGain(c.distance), c.gain, c.tolerance) << "distance " << c.distance;
}

TEST(AudioSourceStoredVersions, Version2sDistanceCurvesAreRescaledToTheMaxDistance)
{
    AudioComponentScene scene;
    AudioSource& source = Get<AudioSource>(scene.Make("Old", Vector3f(0, 0, 0), {"AudioSource"}));
    StoredSourceVersion2 stored;
    stored.rolloff.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f, 0.0f, -0.01f));
    stored.rolloff.AddKey(AnimationCurve::Keyframe(50.0f, 0.5f, -0.01f, -0.01f));
    stored.rolloff.AddKey(AnimationCurve::Keyframe(100.0f, 0.0f, -0.01f, 0.0f));
    TransferTest::ReadStoredThroughTypeTree(stored, source);
    EXPECT_EQ(source.GetMaxDistance(), 100.0f);
    // The key at distance 50 reads at 0.5 of the max distance, with its slope per unit of it.
    EXPECT_FLOAT_EQ(source.GetRolloffGain(50.0f), 0.5f);
    EXPECT_NEAR(source.GetRolloffGain(25.0f), 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(source.GetRolloffGain(100.0f), 0.0f);
}

TEST(AudioSourceStoredVersions, AVersion2LowPassCurveFollowsTheSourcesMaxDistanceOnce)
{
    AudioComponentScene scene;
    Kavri::GameObject& withSource = scene.Make("WithSource", Vector3f(0, 0, 0), {"AudioSource", "AudioLowPassFilter"});
    Kavri::GameObject& alone = scene.Make("Alone", Vector3f(0, 0, 0), {"AudioListener", "AudioLowPassFilter"});
    Get<AudioSource>(withSource).SetMaxDistance(100);
    StoredLowPassVersion2 stored;
    stored.level.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f, 0.0f, -0.01f));
    stored.level.AddKey(AnimationCurve::Keyframe(50.0f, 0.5f, -0.01f, 0.0f));
    for (Kavri::GameObject* holder : {&withSource, &alone})
    {
        AudioLowPassFilter& filter = Get<AudioLowPassFilter>(*holder);
        TransferTest::ReadStoredThroughTypeTree(stored, filter);
        filter.AwakeFromLoad(kDefaultAwakeFromLoad);
        filter.AwakeFromLoad(kDefaultAwakeFromLoad); // a second awakening scales nothing again
    }
    const AnimationCurve& scaled = Get<AudioLowPassFilter>(withSource).lowpassLevelCustomCurve;
    ASSERT_EQ(scaled.m_Curve.size(), 2u);
    EXPECT_FLOAT_EQ(scaled.m_Curve[1].time, 0.5f);
    EXPECT_FLOAT_EQ(scaled.m_Curve[1].inSlope, -1.0f);
    EXPECT_FLOAT_EQ(Get<AudioLowPassFilter>(withSource).m_CutoffFrequency, 3000.0f);
    // Without a source on its game object (a listener's filter) the curve keeps its stored keys.
    EXPECT_FLOAT_EQ(Get<AudioLowPassFilter>(alone).lowpassLevelCustomCurve.m_Curve[1].time, 50.0f);
}

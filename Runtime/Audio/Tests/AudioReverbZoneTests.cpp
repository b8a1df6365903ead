// Reverb zones through the recorded mix: the share of the zone's reverb by the listener's place
// in it, a moved zone, disabled zones and sources that bypass zones; what a zone sends the kit
// (its presets, its own values, clamps) and how it lives through disabling and kit restarts.
#include <cmath>
#include <gtest/gtest.h>
#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

using namespace AudioTests;

namespace
{
double TailRms(const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * double(samples[i]);
    return samples.size() > from ? std::sqrt(sum / double(samples.size() - from)) : 0.0;
}

struct ZoneCase
{
    const char* name;
    float zoneX;    // the listener is at the origin; the zone's radii are 10 and 20
    float movedToX; // where the zone is moved after it is made (NAN: not moved)
    bool zoneEnabled;
    bool bypassZones; // the source's bypassReverbZones
    double expected;  // the reverb's tail relative to the listener at the zone's centre
};

// A 2D impulse with one zone of preset 1 (decay 1.49 s); the recorded mix from the impulse on.
std::vector<float> RenderImpulse(const ZoneCase& c)
{
    AudioComponentScene scene;
    scene.MakeListener();
    Kavri::GameObject& holder = scene.Make("Zone", Vector3f(c.zoneX, 0, 0), {"AudioReverbZone"});
    AudioReverbZone& zone = Get<AudioReverbZone>(holder);
    zone.SetMinDistance(10);
    zone.SetMaxDistance(20);
    if (!std::isnan(c.movedToX))
        holder.QueryComponent<Transform>()->SetPosition(Vector3f(c.movedToX, 0, 0));
    zone.SetEnabled(c.zoneEnabled);
    std::vector<float> impulse(kComponentRate, 0.0f);
    impulse[0] = 1.0f;
    AudioSource& source = Get<AudioSource>(scene.Make("Impulse", Vector3f(0, 0, 0), {"AudioSource"}));
    source.SetClip(&scene.MakeClip(impulse));
    source.SetSpatialBlend(0);
    source.SetBypassReverbZones(c.bypassZones);
    scene.Render(1); // the zone follows its transform at the update
    const size_t start = size_t(scene.manager().GetDSPClock());
    source.Play();
    scene.Render(3 * kComponentRate / kComponentBlock);
    std::vector<float> mix = scene.Finish();
    return std::vector<float>(mix.begin() + std::ptrdiff_t(std::min(start, mix.size())), mix.end());
}

ReverbProperties KitProperties(AudioReverbZone& zone)
{
    ReverbProperties properties = {};
    EXPECT_EQ(zone.GetKitReverb()->getProperties(&properties), AudioKit::kOk);
    return properties;
}
} // namespace

TEST(AudioReverbZoneComponents, TheListenersPlaceInTheZoneSetsTheShareOfItsReverb)
{
    const std::vector<float> centre = RenderImpulse({"centre", 0, NAN, true, false, 1.0});
    const double full = TailRms(centre, 4000);
    ASSERT_GT(full, 1e-4);
    EXPECT_NEAR(AudioKitTest::ReverbDecayTime(centre, kComponentRate), 1.49, 1.49 * 0.15);
    const ZoneCase cases[] = {
        {"halfway between the radii", 15, NAN, true, false, 0.5},
        {"beyond the maximum", 30, NAN, true, false, 0.0},
        {"moved from afar to the listener", 100, 0, true, false, 1.0},
        {"disabled", 0, NAN, false, false, 0.0},
        {"a source that bypasses zones", 0, NAN, true, true, 0.0},
    };
    for (const ZoneCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = RenderImpulse(c);
        EXPECT_NEAR(TailRms(out, 4000) / full, c.expected, 0.02);
        EXPECT_NEAR(out[0], 1.0f, 1e-3f); // the dry impulse is the source's own
    }
}

TEST(AudioReverbZoneComponents, WhatAZoneSendsItsKitReverb)
{
    AudioComponentScene scene;
    AudioReverbZone& zone = Get<AudioReverbZone>(scene.Make("Zone", Vector3f(1, 2, 3), {"AudioReverbZone"}));
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    // A new zone: preset 1, radii 10 and 15, at its transform.
    EXPECT_EQ(KitProperties(zone).environment, 0);
    EXPECT_FLOAT_EQ(KitProperties(zone).decayTime, 1.49f);
    AudioKit::Vector position = {};
    float minimum = 0, maximum = 0;
    zone.GetKitReverb()->get3DAttributes(&position, &minimum, &maximum);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(minimum, 10.0f);
    EXPECT_EQ(maximum, 15.0f);
    // The same preset again changes nothing; a new one changes the fields, and the kit hears of
    // it at the next distance change.
    zone.m_Room = -123;
    zone.SetZoneReverbPreset(1);
    EXPECT_EQ(zone.m_Room, -123);
    zone.SetZoneReverbPreset(6);
    EXPECT_FLOAT_EQ(zone.m_DecayTime, 2.31f);
    EXPECT_FLOAT_EQ(KitProperties(zone).decayTime, 1.49f);
    zone.SetMinDistance(5);
    EXPECT_FLOAT_EQ(KitProperties(zone).decayTime, 2.31f);
    // Preset 27: the zone's own values with the fixed fields of a user record.
    zone.SetZoneReverbPreset(27);
    zone.m_DecayTime = 7.0f;
    zone.m_Room = -300;
    zone.ApplyZoneReverb();
    const ReverbProperties own = KitProperties(zone);
    EXPECT_EQ(own.flags, 0x33Fu);
    EXPECT_EQ(own.environment, -1);
    EXPECT_EQ(own.modulationTime, 0.25f);
    EXPECT_EQ(own.modulationDepth, 0.0f);
    EXPECT_EQ(own.decayTime, 7.0f);
    EXPECT_EQ(own.room, -300);
    // A maximum below the minimum becomes the minimum.
    zone.SetMinDistance(20);
    zone.SetMaxDistance(5);
    EXPECT_EQ(zone.m_MaxDistance, 20.0f);
    zone.GetKitReverb()->get3DAttributes(&position, &minimum, &maximum);
    EXPECT_EQ(maximum, 20.0f);
}

TEST(AudioReverbZoneComponents, ClampsAndPresetLoads)
{
    AudioComponentScene scene;
    AudioReverbZone& zone = Get<AudioReverbZone>(scene.Make("Zone", Vector3f(0, 0, 0), {"AudioReverbZone"}));
    zone.m_MinDistance = -4;
    zone.m_LFReference = 5000;
    zone.m_HFReference = 500;
    zone.m_Reflections = 5000;
    zone.m_ReflectionsDelay = 1;
    zone.m_RoomRolloffFactor = 20;
    zone.CheckConsistency();
    EXPECT_EQ(zone.m_MinDistance, 0.0f);
    EXPECT_EQ(zone.m_LFReference, 1000.0f); // the filter allows up to 10000; the zone 1000
    EXPECT_EQ(zone.m_HFReference, 1000.0f); // the filter allows from 20; the zone from 1000
    EXPECT_EQ(zone.m_Reflections, 1000);
    EXPECT_FLOAT_EQ(zone.m_ReflectionsDelay, 0.3f);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 10.0f);
    // Loading a preset's values resets the room roll-off factor.
    zone.SetZoneReverbPreset(0);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.0f);
    EXPECT_EQ(zone.m_Room, -10000);
    // A negative preset is outside the table: the zone keeps its own values.
    zone.m_Room = -42;
    EXPECT_EQ(zone.GetReverbProperties(-1).room, -42);
}

TEST(AudioReverbZoneComponents, DisablingKeepsTheKitReverbAndARestartMakesANewOne)
{
    AudioComponentScene scene;
    AudioReverbZone& zone = Get<AudioReverbZone>(scene.Make("Zone", Vector3f(0, 0, 0), {"AudioReverbZone"}));
    AudioKit::Reverb* first = zone.GetKitReverb();
    ASSERT_NE(first, nullptr);
    bool active = false;
    first->getActive(&active);
    EXPECT_TRUE(active);
    zone.SetEnabled(false);
    EXPECT_EQ(zone.GetKitReverb(), first);
    first->getActive(&active);
    EXPECT_FALSE(active);
    EXPECT_FALSE(zone.m_ManagerNode.IsInList());
    zone.SetEnabled(true);
    first->getActive(&active);
    EXPECT_TRUE(active);
    zone.SetZoneReverbPreset(12);
    scene.manager().ResetSystem();
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    EXPECT_FLOAT_EQ(KitProperties(zone).decayTime, 0.3f); // the new reverb has the zone's values
}

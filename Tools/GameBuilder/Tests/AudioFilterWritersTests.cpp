// The built-in audio filters and the reverb zone written by the game builder: each value given
// comes back in the engine's own field of the same name (a value written into its neighbour's
// place would come back there), and each class stores the engine's own layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "Runtime/Audio/AudioBuiltinFilters.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Every value differs from its default and from its neighbours; the reverb filter and zone use
// preset 27, which keeps the values given.
const char* const kFiltersGame = R"({"companyName": "Studio", "productName": "Echoes", "scenes": [{"name": "Main",
    "objects": [{"name": "Speaker", "components": [{"type": "AudioSource"},
        {"type": "AudioLowPassFilter", "enabled": false, "cutoffFrequency": 1234.5, "resonanceQ": 2.5},
        {"type": "AudioHighPassFilter", "cutoffFrequency": 321, "resonanceQ": 3},
        {"type": "AudioEchoFilter", "delay": 700, "decayRatio": 0.25, "wetMix": 0.75, "dryMix": 0.5},
        {"type": "AudioDistortionFilter", "distortionLevel": 0.125},
        {"type": "AudioChorusFilter", "dryMix": 0.1, "wetMix1": 0.2, "wetMix2": 0.3, "wetMix3": 0.4, "delay": 50,
         "rate": 1.5, "depth": 0.6},
        {"type": "AudioReverbFilter", "dryLevel": -10, "room": -20, "roomHF": -30, "roomRolloff": -40,
         "decayTime": 2, "decayHFRatio": 1.5, "reflectionsLevel": -500, "reverbLevel": 100, "reverbDelay": 0.05,
         "diffusion": 50, "density": 60, "hfReference": 4000, "roomLF": -5, "lfReference": 300,
         "reflectionsDelay": 0.1, "reverbPreset": 27},
        {"type": "AudioReverbZone", "enabled": false, "minDistance": 3, "maxDistance": 30, "reverbPreset": 27,
         "room": -900, "roomHF": -90, "decayTime": 2.5, "decayHFRatio": 0.9, "reflections": -2000,
         "reflectionsDelay": 0.01, "reverb": 150, "reverbDelay": 0.02, "HFReference": 6000,
         "roomRolloffFactor": 1, "diffusion": 80, "density": 70, "LFReference": 200, "roomLF": -10}]}]}]})";

// Writes kFiltersGame ahead of each test, so a test body starts from finished files and has only
// to load and compare. Googletest makes a new fixture object per test, so SetUp runs, and the game
// is written, once for each of them.
class AudioFilterWritersTest : public WrittenResourcesTest
{
protected:
    // The base fixture is set up first because WriteGame and LoadFirst come from it; writing
    // before that would use a fixture that is not ready.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kFiltersGame);
    }

    // The first stored component of the class, loaded.
    template<class Component> Component* Load(int classID) { return dynamic_pptr_cast<Component>(LoadFirst(classID)); }
};
} // namespace

// Components are found by class alone, which is enough because the game holds one of each filter.
// Each pointer is asserted before its fields are read: a missing component, or one of another
// class, gives null, and the test ends there instead of reading through it.
TEST_F(AudioFilterWritersTest, EachFilterComesBackWithItsValuesInTheirFields)
{
    auto* lowPass = Load<AudioLowPassFilter>(ClassID(AudioLowPassFilter));
    ASSERT_NE(nullptr, lowPass);
    // The low-pass filter is described with "enabled" false and the high-pass filter leaves the
    // key out, so the two together cover a given value and the default, which is enabled.
    EXPECT_FALSE(lowPass->GetEnabled());
    EXPECT_EQ(1234.5f, lowPass->m_CutoffFrequency);
    // The description says "resonanceQ" for both pass filters, while the engine's fields carry the
    // filter's kind in their names.
    EXPECT_EQ(2.5f, lowPass->m_LowpassResonanceQ);

    auto* highPass = Load<AudioHighPassFilter>(ClassID(AudioHighPassFilter));
    ASSERT_NE(nullptr, highPass);
    EXPECT_TRUE(highPass->GetEnabled());
    EXPECT_EQ(321.0f, highPass->m_CutoffFrequency);
    EXPECT_EQ(3.0f, highPass->m_HighpassResonanceQ);

    auto* echo = Load<AudioEchoFilter>(ClassID(AudioEchoFilter));
    ASSERT_NE(nullptr, echo);
    // The echo's delay is compared as an unsigned whole number; the chorus filter's delay further
    // down is a float.
    EXPECT_EQ(700u, echo->m_Delay);
    EXPECT_EQ(0.25f, echo->m_DecayRatio);
    EXPECT_EQ(0.75f, echo->m_WetMix);
    EXPECT_EQ(0.5f, echo->m_DryMix);

    auto* distortion = Load<AudioDistortionFilter>(ClassID(AudioDistortionFilter));
    ASSERT_NE(nullptr, distortion);
    EXPECT_EQ(0.125f, distortion->m_DistortionLevel);

    auto* chorus = Load<AudioChorusFilter>(ClassID(AudioChorusFilter));
    ASSERT_NE(nullptr, chorus);
    // Values such as 0.1 have no exact binary form. The exact comparison holds because the loaded
    // value and the literal are both the float nearest to the decimal; a value rounded differently
    // on its way through the file would fail here.
    EXPECT_EQ(0.1f, chorus->m_DryMix);
    EXPECT_EQ(0.2f, chorus->m_WetMix1);
    EXPECT_EQ(0.3f, chorus->m_WetMix2);
    EXPECT_EQ(0.4f, chorus->m_WetMix3);
    EXPECT_EQ(50.0f, chorus->m_Delay);
    EXPECT_EQ(1.5f, chorus->m_Rate);
    EXPECT_EQ(0.6f, chorus->m_Depth);
}

// Compares the values through pairs of parallel arrays, what was loaded against what was given, so
// a failure reports an index and not a field name. To find the field, count from 0 in the array of
// loaded values.
TEST_F(AudioFilterWritersTest, TheReverbFilterAndZoneComeBackWithTheirOwnValues)
{
    auto* reverb = Load<AudioReverbFilter>(ClassID(AudioReverbFilter));
    ASSERT_NE(nullptr, reverb);
    EXPECT_EQ(27, reverb->m_ReverbPreset);
    // Listed in the order of the description's keys, from dryLevel to reflectionsDelay. Index 12,
    // for example, is m_RoomLF and must meet the -5 in filterGiven.
    const float filterValues[] = {reverb->m_DryLevel,         reverb->m_Room,        reverb->m_RoomHF,
                                  reverb->m_RoomRolloff,      reverb->m_DecayTime,   reverb->m_DecayHFRatio,
                                  reverb->m_ReflectionsLevel, reverb->m_ReverbLevel, reverb->m_ReverbDelay,
                                  reverb->m_Diffusion,        reverb->m_Density,     reverb->m_HFReference,
                                  reverb->m_RoomLF,           reverb->m_LFReference, reverb->m_ReflectionsDelay};
    // Must keep the order of filterValues entry for entry: a new field goes into both arrays at
    // the same place.
    const float filterGiven[] = {-10, -20, -30, -40, 2, 1.5f, -500, 100, 0.05f, 50, 60, 4000, -5, 300, 0.1f};
    // The bound comes from filterGiven alone, so filterValues needs at least as many entries, or
    // the loop would read past its end.
    for (size_t i = 0; i < std::size(filterGiven); ++i)
        EXPECT_EQ(filterGiven[i], filterValues[i]) << "reverb filter value #" << i;

    auto* zone = Load<AudioReverbZone>(ClassID(AudioReverbZone));
    ASSERT_NE(nullptr, zone);
    EXPECT_FALSE(zone->GetEnabled());
    EXPECT_EQ(27, zone->m_ReverbPreset);
    EXPECT_EQ(3.0f, zone->m_MinDistance);
    EXPECT_EQ(30.0f, zone->m_MaxDistance);
    // The zone keeps these five levels as whole numbers, so they are compared as int32_t apart
    // from its float values. The reverb filter's levels, by contrast, are checked among its
    // floats.
    const int32_t zoneLevels[] = {zone->m_Room, zone->m_RoomHF, zone->m_Reflections, zone->m_Reverb, zone->m_RoomLF};
    // Same order as zoneLevels: room, roomHF, reflections, reverb, roomLF. The loop runs over this
    // array's length.
    const int32_t zoneLevelsGiven[] = {-900, -90, -2000, 150, -10};
    for (size_t i = 0; i < std::size(zoneLevelsGiven); ++i)
        EXPECT_EQ(zoneLevelsGiven[i], zoneLevels[i]) << "reverb zone level #" << i;
    // The roll-off factor is not among them: the zone sets it to 0 whenever it wakes.
    const float zoneValues[] = {zone->m_DecayTime,   zone->m_DecayHFRatio, zone->m_ReflectionsDelay,
                                zone->m_ReverbDelay, zone->m_HFReference,  zone->m_Diffusion,
                                zone->m_Density,     zone->m_LFReference};
    // Pairs with zoneValues by index: 6000 at index 4 is the HFReference and 200 at index 7 the
    // LFReference.
    const float zoneValuesGiven[] = {2.5f, 0.9f, 0.01f, 0.02f, 6000, 80, 70, 200};
    for (size_t i = 0; i < std::size(zoneValuesGiven); ++i)
        EXPECT_EQ(zoneValuesGiven[i], zoneValues[i]) << "reverb zone value #" << i;
}

// Checks the stored form of the classes and not their values, so a layout that differs is caught
// even where the fields happen to load correctly.
TEST_F(AudioFilterWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    // Makes sure that all seven classes were written before their layouts are compared. A missing
    // one ends the test here with its class ID in the message.
    for (int classID : {ClassID(AudioLowPassFilter), ClassID(AudioHighPassFilter), ClassID(AudioEchoFilter),
                        ClassID(AudioDistortionFilter), ClassID(AudioChorusFilter), ClassID(AudioReverbFilter),
                        ClassID(AudioReverbZone)})
        ASSERT_NE(nullptr, LoadFirst(classID)) << classID;
    // Names the same seven classes as the loop above. A class added to one list belongs in the
    // other too, or it would miss either the check that it exists or the comparison of its layout.
    ExpectEngineLayouts("mainData", {ClassID(AudioLowPassFilter), ClassID(AudioHighPassFilter),
                                     ClassID(AudioEchoFilter), ClassID(AudioDistortionFilter),
                                     ClassID(AudioChorusFilter), ClassID(AudioReverbFilter), ClassID(AudioReverbZone)});
}

// Audio mixers written by the game builder: the mixer, its groups and snapshots read back by the
// player's own classes from "resources.assets" (the compiled constant the runtime checks, the
// group tree, the snapshots by name, a source routed to a group), and the faults of a
// description, each naming the file, the mixer and the field.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Wraps mixer JSON in a small game whose one AudioSource names an output group, then uses it in
// two ways. One test writes this mixer and follows the loaded objects from the constant to the
// groups, snapshots and source; the other gives the reader faulty mixers and looks for the
// message. The order of entries here fixes the numbers the first test expects: groups Master,
// Music and Voices are 0, 1 and 2, and the effects are counted across groups, low pass 0, send 1,
// receive 2.
const char* const kMixer = R"({"path": "Audio/Main", "suspendThreshold": -60, "enableSuspend": false,
  "groups": [{"name": "Master", "volume": -2},
             {"name": "Music", "parent": "Master", "volume": -6, "pitch": 1.5,
              "effects": [{"kind": "lowPass", "wetLevel": -3, "parameters": [5000, 2]},
                          {"kind": "send", "sendTo": "Voices.0", "wetLevel": -10}]},
             {"name": "Voices", "parent": "Master", "solo": true, "effects": [{"kind": "receive"}]}],
  "snapshots": [{"name": "Normal"},
                {"name": "Quiet", "values": {"Music.volume": -30}, "transitions": {"Music.volume": "smoothStep"}}],
  "startSnapshot": "Quiet",
  "exposed": [{"name": "MusicVolume", "parameter": "Music.volume"}]})";

// Takes a complete JSON array of mixers and the group the source plays into, written as the
// mixer's path, a slash and the group's name: 'Audio/Main' and 'Music' give 'Audio/Main/Music'.
// Both are pasted in without escaping, so they must already be valid inside JSON.
std::string MixerGame(const std::string& mixers, const std::string& output = "Audio/Main/Music")
{
    return R"({"companyName": "Studio", "productName": "Mix", "audioMixers": )" + mixers +
           R"(, "scenes": [{"name": "Main", "objects": [{"name": "Speaker", "components": [
              {"type": "AudioSource", "playOnAwake": false, "outputAudioMixerGroup": ")" +
           output + R"("}]}]}]})";
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class AudioMixerAssetsTest : public WrittenResourcesTest
{
};
} // namespace

TEST_F(AudioMixerAssetsTest, TheMixerComesBackWithItsConstantGroupsSnapshotsAndARoutedSource)
{
    // kMixer is a single object, so the array brackets are added here.
    WriteGame(MixerGame(std::string("[") + kMixer + "]").c_str());
    auto* mixer = dynamic_pptr_cast<AudioMixer>(LoadFirst(ClassID(AudioMixer), "resources.assets"));
    ASSERT_NE(mixer, nullptr);
    // The awake step is called explicitly, ahead of reading the constant and looking up snapshots
    // by name.
    mixer->AwakeFromLoad(kDidLoadFromDisk);
    // The asset's name is the last part of its path 'Audio/Main'.
    EXPECT_STREQ(mixer->GetName(), "Main");
    EXPECT_EQ(mixer->m_SuspendThreshold, -60.0f);
    EXPECT_FALSE(mixer->m_EnableSuspend);
    const AudioMixerConstant* c = mixer->GetConstant();
    ASSERT_NE(c, nullptr);
    // The check answers with a text, and an empty one means that it has no complaint.
    EXPECT_EQ(CheckAudioMixerConstant(*c), "");
    ASSERT_EQ(c->groups.size(), 3u);
    EXPECT_EQ(c->GetGroupName(2), "Voices");
    // Parents are stored as indices into the groups: 0 is Master.
    EXPECT_EQ(c->groups[2].parentConstantIndex, 0);
    EXPECT_TRUE(c->groups[2].solo);
    ASSERT_EQ(c->effects.size(), 3u);
    EXPECT_EQ(c->effects[0].type, 3);
    EXPECT_EQ(c->effects[1].type, kMixerEffectSend);
    // 'Voices.0' counts within its group, while the constant counts over the whole mixer: the
    // first effect of Voices comes after Music's two, at index 2.
    EXPECT_EQ(c->effects[1].sendTargetEffectIndex, 2u);
    // The effect before the send in Music's own chain is the low pass, index 0.
    EXPECT_EQ(c->effects[1].prevEffectIndex, 0u);
    EXPECT_EQ(c->numSideChainBuffers, 1u);
    // Values: Master volume, pitch; Music volume, pitch, low-pass wet and two parameters, send
    // level; Voices volume, pitch.
    ASSERT_EQ(c->snapshots.size(), 2u);
    // 'Normal' gives no values of its own, so it holds those of the groups, with 1 for a pitch and
    // 0 for a volume left out. The receive effect adds no entry, which makes ten.
    EXPECT_EQ(c->snapshots[0].values, (std::vector<float>{-2, 1, -6, 1.5f, -3, 5000, 2, -10, 0, 1}));
    // 'Quiet' replaces Music.volume, which follows Master's two values and so has index 2; -6
    // becomes -30.
    EXPECT_EQ(c->snapshots[1].values[2], -30.0f);
    EXPECT_EQ(c->snapshots[1].transitionTypes, std::vector<uint32_t>{1});
    EXPECT_EQ(c->FindSnapshotIndex("Quiet"), 1);
    EXPECT_EQ(c->FindExposedParameterIndex("MusicVolume"), 0);
    // The exposed name points at that same index 2 in the value list.
    EXPECT_EQ(c->exposedParameterIndices, std::vector<uint32_t>{2});
    AudioMixerSnapshot* start = mixer->m_StartSnapshot;
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->GetName(), "Quiet");
    EXPECT_EQ(mixer->FindSnapshot("Normal"), static_cast<AudioMixerSnapshot*>(mixer->m_Snapshots[0]));
    AudioMixerGroup* master = mixer->m_MasterGroup;
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->m_Children.size(), 2u);
    AudioMixerGroup* music = master->m_Children[0];
    ASSERT_NE(music, nullptr);
    EXPECT_STREQ(music->GetName(), "Music");
    // The group's ID ties the separate group asset to its entry in the constant, where Music has
    // index 1.
    EXPECT_EQ(music->m_GroupID, c->groupGUIDs[1]);
    EXPECT_EQ(static_cast<AudioMixer*>(music->m_AudioMixer), mixer);
    auto* source = dynamic_pptr_cast<AudioSource>(LoadFirst(ClassID(AudioSource)));
    ASSERT_NE(source, nullptr);
    // Comparing instance IDs proves that the source refers to the very group found through the
    // mixer's tree, and not to another one of the same name.
    EXPECT_EQ(source->GetOutputAudioMixerGroup().GetInstanceID(), music->GetInstanceID());
}

// Nothing is written here: the faults must be found while the description is read.
TEST_F(AudioMixerAssetsTest, FaultsNameTheMixerAndTheField)
{
    struct Case
    {
        std::string mixers;
        // The group path named by the Speaker's source; the last row alone sets it, as its fault
        // lies there.
        std::string output;
        const char* message;
    };
    // The smallest group list without a fault, for rows whose fault is elsewhere.
    const std::string master = R"({"name": "Master"})";
    // Builds an array of one mixer. The groups come without brackets, and the rest must start with
    // a comma because it follows them: master with ', "startSnapshot": "Other"' gives a mixer with
    // one group and that extra key.
    const auto one = [](const std::string& groups, const std::string& rest = "") {
        return R"([{"path": "Audio/Main", "groups": [)" + groups + "]" + rest + "}]";
    };
    // 'Master.5' fails because Master has no effect of that number, 'Master.0' because it exists
    // but is a low pass. The last row's mixer is sound; the source asks for 'Music' where only
    // 'Master' exists.
    const Case cases[] = {
        {one(""), "", "audio mixer #1 ('Audio/Main'): field 'groups' must be an array of at least one group"},
        {one(master + R"(, {"name": "Music", "parent": "Nowhere"})"), "",
         "group 'Music': field 'parent' must name a group given before it: 'Nowhere'"},
        {one(master + R"(, {"name": "Master", "parent": "Master"})"), "", "repeats the group name 'Master'"},
        {one(R"({"name": "Master", "effects": [{"kind": "lowPas"}]})"), "",
         "group 'Master', effect #1: field 'kind' names no effect kind: 'lowPas' (did you mean 'lowPass'?)"},
        {one(R"({"name": "Master", "effects": [{"kind": "send", "sendTo": "Master.5"}]})"), "",
         "send to 'Master.5': field 'sendTo' must name an effect"},
        {one(R"({"name": "Master", "effects": [{"kind": "lowPass"}, {"kind": "send", "sendTo": "Master.0"}]})"), "",
         "field 'sendTo' must name a receive or duckVolume effect"},
        {one(R"({"name": "Master", "effects": [{"kind": "receive", "wetLevel": 1}]})"), "",
         "field 'wetLevel' is not taken by a receive effect"},
        {one(master, R"(, "snapshots": [{"name": "A", "values": {"Master.volum": 1}}])"), "",
         "snapshot 'A': field 'values' names no parameter of the mixer: 'Master.volum' (did you mean "
         "'Master.volume'?)"},
        {one(master, R"(, "snapshots": [{"name": "A", "transitions": {"Master.volume": "wobbly"}}])"), "",
         "'wobbly' is no transition"},
        {one(master, R"(, "startSnapshot": "Other")"), "", "field 'startSnapshot' names no snapshot of the mixer"},
        {one(master, R"(, "exposed": [{"name": "V", "parameter": "Master.gain"}])"), "",
         "exposed parameter #1: field 'parameter' names no parameter of the mixer: 'Master.gain'"},
        {one(master), "Audio/Main/Music", "field 'outputAudioMixerGroup' names no group of the game's audio mixers"},
    };
    for (const Case& row : cases)
    {
        // Adds the row's expected message to any failure below, since the rows have no label.
        SCOPED_TRACE(row.message);
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(MixerGame(row.mixers, row.output), "game.json", game, error));
        // The source name is checked apart, as the rows' messages leave it out.
        EXPECT_NE(error.find("game.json"), std::string::npos) << error;
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
    }
}

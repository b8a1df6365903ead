/*
 * Compiles the JSON description of audio mixers into AudioMixerConstant records, and later stores
 * each mixer, its groups and its snapshots as separate objects of a serialized file. Reading runs
 * groups first, then snapshots, then exposed parameters, because group and effect fields create
 * the numbered value list that the other two look names up in. A MixerCompiler carries that list
 * through the steps of one mixer. Nearly every link in the compiled data is an index into an
 * array, so the order in which things are appended is part of the result. Writing relies on that
 * order again to compute object ids.
 */
#include "Tools/GameBuilder/AudioMixerAssets.h"
#include <iterator>
#include <map>
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassList.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
// One kind of effect a description may ask for: the word it is named by, the type number stored
// for it, and the upper limit on its "parameters" array.
struct EffectKind
{
    const char* name;
    int32_t type;
    size_t parameters; // how many parameters it takes
};

// The type goes into EffectConstant::type as it stands, except for "plugin", whose number only
// starts a range: ReadGroupEffects adds the plug-in's position in the mixer's list of plug-in
// names.
const EffectKind kEffectKinds[] = {
    {"fader", kMixerEffectEmbeddedFader, 0},
    {"send", kMixerEffectSend, 0},
    {"receive", kMixerEffectReceive, 0},
    {"duckVolume", kMixerEffectDuckVolume, 7},
    {"plain", kMixerEffectPlain, 0},
    {"lowPass", 3, 2},
    {"highPass", 5, 2},
    {"echo", 6, 5},
    {"distortion", 8, 1},
    {"chorus", 12, 7},
    {"sfxReverb", 17, 14},
    {"plugin", kMixerEffectFirstPlugin, 64},
};

// Searches the table in order and returns a reference into it, which stays valid for the whole
// run. The names collected on the way serve only the suggestion in the error. Nothing is returned
// after FailField, so the function depends on that call not coming back.
const EffectKind& FindEffectKind(const std::string& name, const Place& place)
{
    std::vector<std::string> names;
    for (const EffectKind& kind : kEffectKinds)
    {
        if (name == kind.name)
            return kind;
        names.push_back(kind.name);
    }
    place.FailField("kind", "names no effect kind: '" + name + "'" + DidYouMean(name, names));
}

// Builds an id from positions alone, so the same description gives the same ids on each build, and
// reordering mixers, groups or snapshots changes them. The kind keeps the three lists apart: 1 for
// groups, 2 for effects, 3 for snapshots. The second group of the first mixer gets the words 1, 1,
// 2 and the fixed last word.
GUID MakeGUID(size_t mixer, uint32_t kind, size_t index)
{
    return GUID(uint32_t(mixer + 1), kind, uint32_t(index + 1), 0x6D697872u);
}

// The mixer being compiled: its values by parameter name.
struct MixerCompiler
{
    // Refers to the constant owned by the mixer's description, so what the readers append here
    // lands there directly; the description must outlive the compiler.
    AudioMixerConstant& c;
    std::vector<std::string> valueNames;
    std::vector<float> defaults;
    // Appends to both vectors together, so valueNames[i] names defaults[i]. The returned index is
    // stored in groups and effects and stays right because values are only ever appended. In the
    // header's example Master.volume is 0, Master.pitch 1, Music.volume 2, Music.pitch 3 and
    // Music.0.wet 4.
    uint32_t AddValue(const std::string& name, float value)
    {
        valueNames.push_back(name);
        defaults.push_back(value);
        return uint32_t(valueNames.size() - 1);
    }
    // Turns a parameter's name into its value index. It finds only what AddValue has already
    // added, so it must not be used before ReadGroups is done. The field is only for the error
    // message.
    uint32_t FindValue(const std::string& name, const Place& place, const char* field) const
    {
        for (size_t i = 0; i < valueNames.size(); ++i)
            if (valueNames[i] == name)
                return uint32_t(i);
        place.FailField(field, "names no parameter of the mixer: '" + name + "'" + DidYouMean(name, valueNames));
    }
};

// Packs names one after another, each ended by a zero byte, so a name is found by counting
// terminators: "Master" and "Music" take 7 + 6 = 13 bytes. Names must therefore be appended in the
// same order as the records they belong to.
void AppendName(std::vector<char>& buffer, const std::string& name)
{
    buffer.insert(buffer.end(), name.begin(), name.end());
    buffer.push_back('\0');
}

// Appends one group's effects to the mixer-wide effect list and their settings to the value list.
// Send targets are only noted as text in sendTargets, since a send may name a group that is read
// later; ReadGroups resolves them. The plugins list is shared by all groups of the mixer.
void ReadGroupEffects(const json& group, const Place& place, size_t groupIndex, const std::string& groupName,
                      std::vector<std::string>& sendTargets, MixerCompiler& m, std::vector<std::string>& plugins)
{
    const json* effects = Find(group, "effects");
    if (effects == nullptr)
        return;
    if (!effects->is_array())
        place.FailField("effects", "must be an array of effects");
    // Links the group's effects into a chain: each holds the mixer-wide index of the one before
    // it, and the first holds kMixerNoIndex. Restarting for each group keeps the chains separate.
    uint32_t previous = kMixerNoIndex;
    for (size_t e = 0; e < effects->size(); ++e)
    {
        const json& entry = (*effects)[e];
        const Place at = place.Inside("effect #" + std::to_string(e + 1));
        RequireObject(entry, at, "an effect");
        CheckKeys(entry, at, KeyTables::kAudioMixerEffect);
        const EffectKind& kind = FindEffectKind(ReadString(entry, "kind", at, true), at);
        EffectConstant effect;
        effect.type = kind.type;
        effect.groupConstantIndex = uint32_t(groupIndex);
        effect.prevEffectIndex = previous;
        effect.bypass = ReadBool(entry, "bypass", at, false);
        // Effects are numbered from 0 within their group here, although error messages count from
        // 1. As group names are unique and hold no dot, names like "Music.1.wet" cannot clash.
        const std::string prefix = groupName + "." + std::to_string(e);
        // These four kinds get no wet level value, so their wetMixLevelIndex keeps its default,
        // and giving the field for them is an error rather than being ignored.
        if (kind.type != kMixerEffectReceive && kind.type != kMixerEffectDuckVolume &&
            kind.type != kMixerEffectEmbeddedFader && kind.type != kMixerEffectPlain)
            effect.wetMixLevelIndex = m.AddValue(prefix + ".wet", ReadFloat(entry, "wetLevel", at, 0.0f, -80.0, 20.0));
        else if (Find(entry, "wetLevel") != nullptr)
            at.FailField("wetLevel", std::string("is not taken by a ") + kind.name + " effect");
        if (kind.type == kMixerEffectFirstPlugin)
        {
            const std::string plugin = ReadString(entry, "plugin", at, true);
            if (plugin.empty() || plugin.size() > 31)
                at.FailField("plugin", "must name the plug-in's effect (1 to 31 characters)");
            // Equal plug-in names share one type number. Plug-ins "A", "B", "A" get the first
            // plug-in type plus 0, 1 and 0. The position is taken before push_back, which may
            // invalidate the iterator; for a new name it equals the old size, which is where the
            // name is then put.
            auto known = std::find(plugins.begin(), plugins.end(), plugin);
            effect.type = kMixerEffectFirstPlugin + int32_t(known - plugins.begin());
            if (known == plugins.end())
                plugins.push_back(plugin);
        }
        else if (Find(entry, "plugin") != nullptr)
            at.FailField("plugin", "is taken by plug-in effects only");
        // Each effect adds an entry, empty if it is no send, so that sendTargets[i] belongs to
        // effects[i] across all groups.
        sendTargets.push_back(kind.type == kMixerEffectSend ? ReadString(entry, "sendTo", at, true) : std::string());
        if (kind.type != kMixerEffectSend && Find(entry, "sendTo") != nullptr)
            at.FailField("sendTo", "is taken by sends only");
        // The kind's count is a maximum: a shorter array is accepted, and only the numbers given
        // become values. For the header's lowPass, 5000 becomes "Music.0.0" and 1 becomes
        // "Music.0.1".
        if (const json* parameters = Find(entry, "parameters"))
        {
            if (!parameters->is_array() || parameters->size() > kind.parameters)
                at.FailField("parameters", "must be an array of at most " + std::to_string(kind.parameters) +
                                               " numbers for a " + kind.name + " effect");
            for (size_t p = 0; p < parameters->size(); ++p)
                effect.parameterIndices.push_back(
                    m.AddValue(prefix + "." + std::to_string(p), CheckedFloat((*parameters)[p], "parameters", at)));
        }
        // The index is taken before the push, when the list's size is the place this effect is
        // about to get.
        previous = uint32_t(m.c.effects.size());
        m.c.effects.push_back(effect);
    }
}

// Reads all groups with their effects, then the plug-in names, and resolves sends last, when every
// effect has its final index. Groups, their names and their ids are appended together, so one
// index fits all three.
void ReadGroups(const json& mixer, const Place& place, size_t mixerIndex, AudioMixerAssetDescription& d,
                MixerCompiler& m)
{
    const json* groups = Find(mixer, "groups");
    if (groups == nullptr || !groups->is_array() || groups->empty())
        place.FailField("groups", "must be an array of at least one group (the master group first)");
    std::vector<std::string> sendTargets, plugins;
    for (size_t g = 0; g < groups->size(); ++g)
    {
        const json& entry = (*groups)[g];
        const Place at = place.Inside("group #" + std::to_string(g + 1));
        RequireObject(entry, at, "a group");
        CheckKeys(entry, at, KeyTables::kAudioMixerGroup);
        const std::string name = ReadString(entry, "name", at, true);
        // The dot separates group from effect or parameter in "Music.volume" and "Voices.0", and
        // the slash separates the mixer's path from the group in an AudioSource's output, so
        // neither may occur in a name.
        if (name.empty() || name.find_first_of("./") != std::string::npos)
            at.FailField("name", "must be a name without '.' or '/'");
        if (std::find(d.groupNames.begin(), d.groupNames.end(), name) != d.groupNames.end())
            at.FailField("name", "repeats the group name '" + name + "'");
        const Place named = place.Inside("group '" + name + "'");
        GroupConstant group;
        const std::string parent = ReadString(entry, "parent", named, false);
        if (g == 0 && !parent.empty())
            named.FailField("parent", "is not taken by the master group (the first)");
        if (g > 0)
        {
            // Only earlier groups are in groupNames at this point, since a group adds its own name
            // further down. A parent's index is thus always lower than its child's, which rules
            // out cycles and makes the first group the root. An absent parent fails here too,
            // because no group has an empty name.
            auto found = std::find(d.groupNames.begin(), d.groupNames.end(), parent);
            if (found == d.groupNames.end())
                named.FailField("parent", "must name a group given before it: '" + parent + "'" +
                                              DidYouMean(parent, d.groupNames));
            group.parentConstantIndex = int32_t(found - d.groupNames.begin());
        }
        // Volume and pitch are added before the group's effects, and this order fixes the value
        // indices. The values given here become the defaults that each snapshot starts from.
        group.volumeIndex = m.AddValue(name + ".volume", ReadFloat(entry, "volume", named, 0.0f, -80.0, 20.0));
        group.pitchIndex = m.AddValue(name + ".pitch", ReadFloat(entry, "pitch", named, 1.0f, 0.01, 10.0));
        group.mute = ReadBool(entry, "mute", named, false);
        group.solo = ReadBool(entry, "solo", named, false);
        group.bypassEffects = ReadBool(entry, "bypassEffects", named, false);
        d.groupNames.push_back(name);
        m.c.groups.push_back(group);
        m.c.groupGUIDs.push_back(MakeGUID(mixerIndex, 1, g));
        AppendName(m.c.groupNameBuffer, name);
        ReadGroupEffects(entry, named, g, name, sendTargets, m, plugins);
    }
    // Written only after all groups are read, in the order of first use, so the nth name belongs
    // to the plug-in type with offset n.
    for (const std::string& plugin : plugins)
        AppendName(m.c.pluginEffectNameBuffer, plugin);
    // Sends to receivers, which get one side-chain buffer each.
    for (size_t e = 0; e < m.c.effects.size(); ++e)
    {
        EffectConstant& effect = m.c.effects[e];
        m.c.effectGUIDs.push_back(MakeGUID(mixerIndex, 2, e));
        // Counts each receive and duckVolume effect, whether or not a send names it.
        if (effect.type == kMixerEffectReceive || effect.type == kMixerEffectDuckVolume)
            ++m.c.numSideChainBuffers;
        if (effect.type != kMixerEffectSend)
            continue;
        const std::string& target = sendTargets[e];
        const Place at =
            place.Inside("group '" + d.groupNames[effect.groupConstantIndex] + "', send to '" + target + "'");
        // Splits at the last dot. Without a dot the loop below does not run, the target keeps
        // kMixerNoIndex and the send is refused.
        const size_t dot = target.rfind('.');
        const auto group = std::find(d.groupNames.begin(), d.groupNames.end(), target.substr(0, dot));
        size_t index = 0;
        // Counts only the effects of the named group until the count, as text, equals the part
        // after the dot. For "Voices.0" in the header's example, effects 0 and 1 belong to Music
        // and are skipped, and effect 2 is the group's number 0, so the send stores 2. The
        // comparison of text means "Voices.00" matches nothing.
        for (size_t other = 0; dot != std::string::npos && group != d.groupNames.end() && other < m.c.effects.size();
             ++other)
        {
            if (m.c.effects[other].groupConstantIndex != size_t(group - d.groupNames.begin()))
                continue;
            if (std::to_string(index++) == target.substr(dot + 1))
            {
                effect.sendTargetEffectIndex = uint32_t(other);
                break;
            }
        }
        if (effect.sendTargetEffectIndex == kMixerNoIndex)
            at.FailField("sendTo", "must name an effect as '<group>.<effect index>'");
        // The effect found must also be able to take a send; the index was checked just above, so
        // this read stays within the list.
        const int32_t type = m.c.effects[effect.sendTargetEffectIndex].type;
        if (type != kMixerEffectReceive && type != kMixerEffectDuckVolume)
            at.FailField("sendTo", "must name a receive or duckVolume effect");
    }
}

// The position in the list is the number stored in the snapshot, so "squared" gives 2. Reordering
// the names would change the meaning of the written data, and a new name also needs the loop's
// limit raised.
uint32_t TransitionType(const std::string& name, const Place& place)
{
    const char* const kinds[] = {"linear", "smoothStep", "squared", "squareRoot", "jumpAtStart", "jumpAtEnd"};
    for (uint32_t i = 0; i < 6; ++i)
        if (name == kinds[i])
            return i;
    place.Fail("'" + name + "' is no transition (linear, smoothStep, squared, squareRoot, jumpAtStart, jumpAtEnd)");
}

// Gives the mixer its snapshots, each with a full set of values. Without a "snapshots" field there
// is a single one, named "Snapshot", that holds the defaults. Names are gathered in a first pass
// and checked, so the second can build the records by index, with entry s of the JSON matching
// snapshotNames[s].
void ReadSnapshots(const json& mixer, const Place& place, size_t mixerIndex, AudioMixerAssetDescription& d,
                   MixerCompiler& m)
{
    const json* snapshots = Find(mixer, "snapshots");
    if (snapshots == nullptr)
        d.snapshotNames.push_back("Snapshot");
    else if (!snapshots->is_array() || snapshots->empty())
        place.FailField("snapshots", "must be an array of at least one snapshot");
    for (size_t s = 0; snapshots != nullptr && s < snapshots->size(); ++s)
    {
        const json& entry = (*snapshots)[s];
        const Place at = place.Inside("snapshot #" + std::to_string(s + 1));
        RequireObject(entry, at, "a snapshot");
        CheckKeys(entry, at, KeyTables::kAudioMixerSnapshot);
        const std::string name = ReadString(entry, "name", at, true);
        if (name.empty() || std::find(d.snapshotNames.begin(), d.snapshotNames.end(), name) != d.snapshotNames.end())
            at.FailField("name", "must be a name no other snapshot of the mixer has");
        d.snapshotNames.push_back(name);
    }
    for (size_t s = 0; s < d.snapshotNames.size(); ++s)
    {
        SnapshotConstant snapshot;
        snapshot.nameHash = ComputeCRC32(d.snapshotNames[s].c_str());
        // Copies every default, so the array has one value per parameter and is indexed by the
        // same value indices. This needs all groups to have been read. The header's "Quiet" then
        // replaces only index 2, Music.volume, by -30.
        snapshot.values = m.defaults;
        if (snapshots != nullptr)
        {
            const json& entry = (*snapshots)[s];
            const Place at = place.Inside("snapshot '" + d.snapshotNames[s] + "'");
            if (const json* values = Find(entry, "values"))
            {
                RequireObject(*values, at, "field 'values'");
                for (auto it = values->begin(); it != values->end(); ++it)
                    snapshot.values[m.FindValue(it.key(), at, "values")] = CheckedFloat(it.value(), it.key(), at);
            }
            if (const json* transitions = Find(entry, "transitions"))
            {
                RequireObject(*transitions, at, "field 'transitions'");
                // transitionIndices and transitionTypes grow together, one pair per parameter
                // listed. Parameters that are not listed get no pair.
                for (auto it = transitions->begin(); it != transitions->end(); ++it)
                {
                    snapshot.transitionIndices.push_back(m.FindValue(it.key(), at, "transitions"));
                    if (!it.value().is_string())
                        at.FailField("transitions", "must give each parameter a transition's name");
                    snapshot.transitionTypes.push_back(TransitionType(it.value().get<std::string>(), at));
                }
            }
        }
        m.c.snapshots.push_back(snapshot);
        m.c.snapshotGUIDs.push_back(MakeGUID(mixerIndex, 3, s));
        AppendName(m.c.snapshotNameBuffer, d.snapshotNames[s]);
    }
    // An absent or empty name leaves startSnapshot at 0, the first snapshot. Names are unique
    // within the mixer, so the search can match only one.
    const std::string start = ReadString(mixer, "startSnapshot", place, false);
    if (!start.empty())
    {
        auto found = std::find(d.snapshotNames.begin(), d.snapshotNames.end(), start);
        if (found == d.snapshotNames.end())
            place.FailField("startSnapshot", "names no snapshot of the mixer: '" + start + "'");
        d.startSnapshot = size_t(found - d.snapshotNames.begin());
    }
}

// Fills two arrays in step: the CRC32 of the name and the index of the value it stands for. The
// name's text is not stored, unlike the names of groups and snapshots. The same parameter may be
// exposed under several names.
void ReadExposed(const json& mixer, const Place& place, MixerCompiler& m)
{
    const json* exposed = Find(mixer, "exposed");
    if (exposed == nullptr)
        return;
    if (!exposed->is_array())
        place.FailField("exposed", "must be an array of exposed parameters");
    std::vector<std::string> names;
    for (size_t i = 0; i < exposed->size(); ++i)
    {
        const json& entry = (*exposed)[i];
        const Place at = place.Inside("exposed parameter #" + std::to_string(i + 1));
        RequireObject(entry, at, "an exposed parameter");
        CheckKeys(entry, at, KeyTables::kAudioMixerExposed);
        const std::string name = ReadString(entry, "name", at, true);
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end())
            at.FailField("name", "must be a name no other exposed parameter has");
        names.push_back(name);
        m.c.exposedParameterNames.push_back(ComputeCRC32(name.c_str()));
        m.c.exposedParameterIndices.push_back(m.FindValue(ReadString(entry, "parameter", at, true), at, "parameter"));
    }
}

// Writes the four words as separately named fields. The mixer's constant and the group and
// snapshot objects all use it, so an id has the same form in both places.
void WriteGUID(ObjectDataBuilder& out, const char* name, const GUID& guid)
{
    out.Begin("GUID", name);
    const char* const words[] = {"data[0]", "data[1]", "data[2]", "data[3]"};
    for (int i = 0; i < 4; ++i)
        out.UInt(words[i], guid.data[i]);
    out.End();
}

// An index past the end writes 0 instead of reading outside the vector, so the callback can also
// run for an empty array. The other array writers in this section use the same guard.
void WriteUInts(ObjectDataBuilder& out, const char* name, const std::vector<uint32_t>& values)
{
    out.Array("vector", name, values.size(), [&](size_t i) { out.UInt("data", i < values.size() ? values[i] : 0); });
}

// Unlike the four-byte words of WriteUInts, the bytes can end at any offset, so the array is
// followed by an Align before the next field.
void WriteChars(ObjectDataBuilder& out, const char* name, const std::vector<char>& bytes)
{
    out.Array("vector", name, bytes.size(), [&](size_t i) {
        const char value = i < bytes.size() ? bytes[i] : '\0';
        out.Leaf("char", "data", &value, 1);
    });
    out.Align();
}

void WriteGUIDs(ObjectDataBuilder& out, const char* name, const std::vector<GUID>& guids)
{
    out.Array("vector", name, guids.size(),
              [&](size_t i) { WriteGUID(out, "data", i < guids.size() ? guids[i] : GUID()); });
}

// Writes the compiled mixer as one nested structure. The names, types and order of the fields are
// the stored layout, so they have to stay as the reader of the file expects. Elements are copied,
// or default-made when the index is past the end, so that every field can be written for an empty
// array as well.
void WriteConstant(ObjectDataBuilder& out, const AudioMixerConstant& c)
{
    out.Begin("AudioMixerConstant", "m_MixerConstant");
    out.Array("vector", "groups", c.groups.size(), [&](size_t i) {
        const GroupConstant g = i < c.groups.size() ? c.groups[i] : GroupConstant();
        out.Begin("GroupConstant", "data");
        out.Int("parentConstantIndex", g.parentConstantIndex);
        out.UInt("volumeIndex", g.volumeIndex);
        out.UInt("pitchIndex", g.pitchIndex);
        out.Bool("mute", g.mute);
        out.Bool("solo", g.solo);
        out.Bool("bypassEffects", g.bypassEffects);
        // Three one-byte flags come before this, so padding is needed ahead of the next element's
        // integers.
        out.Align();
        out.End();
    });
    WriteGUIDs(out, "groupGUIDs", c.groupGUIDs);
    out.Array("vector", "effects", c.effects.size(), [&](size_t i) {
        const EffectConstant e = i < c.effects.size() ? c.effects[i] : EffectConstant();
        out.Begin("EffectConstant", "data");
        out.Int("type", e.type);
        out.UInt("groupConstantIndex", e.groupConstantIndex);
        out.UInt("sendTargetEffectIndex", e.sendTargetEffectIndex);
        out.UInt("wetMixLevelIndex", e.wetMixLevelIndex);
        out.UInt("prevEffectIndex", e.prevEffectIndex);
        out.Bool("bypass", e.bypass);
        // The single flag leaves the position off a word boundary, and the parameterIndices array
        // that follows must begin on one.
        out.Align();
        WriteUInts(out, "parameterIndices", e.parameterIndices);
        out.End();
    });
    WriteGUIDs(out, "effectGUIDs", c.effectGUIDs);
    out.UInt("numSideChainBuffers", c.numSideChainBuffers);
    out.Array("vector", "snapshots", c.snapshots.size(), [&](size_t i) {
        const SnapshotConstant s = i < c.snapshots.size() ? c.snapshots[i] : SnapshotConstant();
        out.Begin("SnapshotConstant", "data");
        out.UInt("nameHash", s.nameHash);
        // Has as many entries as the mixer has parameters, because ReadSnapshots starts from a
        // copy of all defaults; the value indices in groups and effects point into it.
        out.Array("vector", "values", s.values.size(),
                  [&](size_t v) { out.Float("data", v < s.values.size() ? s.values[v] : 0.0f); });
        WriteUInts(out, "transitionTypes", s.transitionTypes);
        WriteUInts(out, "transitionIndices", s.transitionIndices);
        out.End();
    });
    WriteGUIDs(out, "snapshotGUIDs", c.snapshotGUIDs);
    WriteChars(out, "groupNameBuffer", c.groupNameBuffer);
    WriteChars(out, "snapshotNameBuffer", c.snapshotNameBuffer);
    WriteChars(out, "pluginEffectNameBuffer", c.pluginEffectNameBuffer);
    WriteUInts(out, "exposedParameterNames", c.exposedParameterNames);
    WriteUInts(out, "exposedParameterIndices", c.exposedParameterIndices);
    out.End();
    out.Align();
}
} // namespace

// Compiles one mixer per entry and adds it to the game. The number of mixers already there serves
// as the new one's index for its ids and, plus one, as its number in messages. A mixer is added
// only after all its parts are read.
void ReadAudioMixerAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("audioMixers", "must be an array of audio mixers");
    for (const json& entry : given)
    {
        const std::string number = "audio mixer #" + std::to_string(game.audioMixers.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'audioMixers'");
        CheckKeys(entry, numbered, KeyTables::kAudioMixer);
        AudioMixerAssetDescription mixer;
        mixer.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, mixer.path, "audio mixer", numbered);
        // From here on messages give the path as well as the number; it could not be used before
        // it was read and checked.
        const Place place(number + " ('" + mixer.path + "')");
        mixer.suspendThreshold = ReadFloat(entry, "suspendThreshold", place, -80.0f, -80.0, 0.0);
        mixer.enableSuspend = ReadBool(entry, "enableSuspend", place, true);
        mixer.constant = std::make_shared<AudioMixerConstant>();
        // Binds the compiler to the constant just made, with empty value lists, so value indices
        // start at 0 for each mixer.
        MixerCompiler compiler{*mixer.constant, {}, {}};
        ReadGroups(entry, place, game.audioMixers.size(), mixer, compiler);
        ReadSnapshots(entry, place, game.audioMixers.size(), mixer, compiler);
        // What is compiled here passes the player's check of mixer data by construction (the
        // builder's tests check it), so the builder needs none of the audio library.
        ReadExposed(entry, place, compiler);
        // The copy shares the constant through its shared_ptr, so the compiled data lives on after
        // the local mixer and the compiler are gone.
        game.audioMixers.push_back(mixer);
    }
}

// Stores each mixer as consecutive objects: the mixer, its groups, then its snapshots, as
// AudioMixerAssetDescription::ObjectCount counts them. All ids are computed first, so the mixer
// can point to objects that are added after it.
void WriteAudioMixerAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.audioMixers.size(); ++i)
    {
        const AudioMixerAssetDescription& mixer = game.audioMixers[i];
        const AudioMixerConstant& c = *mixer.constant;
        // With a mixer id of 100, three groups and two snapshots, the groups get 101 to 103 and
        // the snapshots 104 and 105: six ids in all. The next object's id must leave room for
        // them.
        const int64_t mixerID = AudioMixerAssetPathID(game, i);
        const int64_t firstGroup = mixerID + 1;
        const int64_t firstSnapshot = firstGroup + int64_t(mixer.groupNames.size());
        ObjectDataBuilder out("AudioMixer");
        out.String("m_Name", ResourceAssetName(mixer.path), kMetaInnerField);
        out.PPtr("AudioMixerGroup", "m_OutputGroup", 0, 0);
        // The first group is the master, which ReadGroups ensures by refusing it a parent and
        // requiring one of all others.
        out.PPtr("AudioMixerGroup", "m_MasterGroup", 0, firstGroup);
        out.Array("vector", "m_Snapshots", mixer.snapshotNames.size(),
                  [&](size_t s) { out.PPtr("AudioMixerSnapshot", "data", 0, firstSnapshot + int64_t(s)); });
        out.PPtr("AudioMixerSnapshot", "m_StartSnapshot", 0, firstSnapshot + int64_t(mixer.startSnapshot));
        out.Float("m_SuspendThreshold", mixer.suspendThreshold);
        out.Bool("m_EnableSuspend", mixer.enableSuspend);
        out.Align();
        WriteConstant(out, c);
        AddBuiltObject(file, mixerID, kClassIDAudioMixer, out, kClassIDAudioMixer);
        for (size_t g = 0; g < mixer.groupNames.size(); ++g)
        {
            std::vector<int64_t> children;
            // The constant stores only each group's parent, so the children are found by searching
            // for groups that name this one. The search starts at 1 because group 0 has no parent.
            // In the example above, Master gets the children 102 and 103.
            for (size_t child = 1; child < c.groups.size(); ++child)
                if (c.groups[child].parentConstantIndex == int32_t(g))
                    children.push_back(firstGroup + int64_t(child));
            ObjectDataBuilder group("AudioMixerGroup");
            group.String("m_Name", mixer.groupNames[g], kMetaInnerField);
            group.PPtr("AudioMixer", "m_AudioMixer", 0, mixerID);
            // The same id stands at this index in the constant's groupGUIDs, which ties the group
            // object to its compiled record. Snapshots are tied in the same way by m_SnapshotID.
            WriteGUID(group, "m_GroupID", c.groupGUIDs[g]);
            group.Array("vector", "m_Children", children.size(), [&](size_t k) {
                group.PPtr("AudioMixerGroup", "data", 0, k < children.size() ? children[k] : 0);
            });
            AddBuiltObject(file, firstGroup + int64_t(g), kClassIDAudioMixerGroup, group, kClassIDAudioMixerGroup);
        }
        for (size_t s = 0; s < mixer.snapshotNames.size(); ++s)
        {
            ObjectDataBuilder snapshot("AudioMixerSnapshot");
            snapshot.String("m_Name", mixer.snapshotNames[s], kMetaInnerField);
            snapshot.PPtr("AudioMixer", "m_AudioMixer", 0, mixerID);
            WriteGUID(snapshot, "m_SnapshotID", c.snapshotGUIDs[s]);
            AddBuiltObject(file, firstSnapshot + int64_t(s), kClassIDAudioMixerSnapshot, snapshot,
                           kClassIDAudioMixerSnapshot);
        }
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// The keys given to CheckKeys for a mixer entry. A field added to the reading code above needs a
// row here too.
constexpr KeyInfo kAudioMixerList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"suspendThreshold", "number", "level below which the mixer suspends"},
    {"enableSuspend", "boolean", "may suspend"},
    {"groups", "array", "its groups"},
    {"snapshots", "array", "its snapshots"},
    {"startSnapshot", "string", "snapshot at start"},
    {"exposed", "array", "parameters scripts may set"},
};
// The limits in the volume's text repeat the ones passed to ReadFloat in ReadGroups, so the two
// have to be changed together.
constexpr KeyInfo kAudioMixerGroupList[] = {
    {"name", "string", "the group's name"},
    {"parent", "string", "parent group"},
    {"volume", "number", "-80-20: volume in decibels"},
    {"pitch", "number", "pitch"},
    {"mute", "boolean", "muted"},
    {"solo", "boolean", "soloed"},
    {"bypassEffects", "boolean", "skip its effects"},
    {"effects", "array", "its effects"},
};
constexpr KeyInfo kAudioMixerEffectList[] = {
    {"kind", "string", "the effect kind"},
    {"plugin", "string", "a plug-in effect's name"},
    {"sendTo", "string", "group a send effect feeds"},
    {"wetLevel", "number", "send level"},
    {"bypass", "boolean", "bypassed"},
    {"parameters", "object", "effect parameters by name"},
};
// The keys inside "values" and "transitions" are parameter names that differ from mixer to mixer,
// so they have no rows here; FindValue checks them instead.
constexpr KeyInfo kAudioMixerSnapshotList[] = {
    {"name", "string", "the snapshot's name"},
    {"values", "object", "parameter values"},
    {"transitions", "object", "how parameters move to it"},
};
constexpr KeyInfo kAudioMixerExposedList[] = {
    {"name", "string", "name scripts use"},
    {"parameter", "string", "the parameter it stands for"},
};
} // namespace
// The row count comes from the array itself through std::size, so a row can be added to a list
// without changing a number here.
const KeyTable KeyTables::kAudioMixer = {"audio mixer", "an entry of \"audioMixers\"", kAudioMixerList,
                                         std::size(kAudioMixerList)};
const KeyTable KeyTables::kAudioMixerGroup = {"mixer group", "an entry of \"groups\"", kAudioMixerGroupList,
                                              std::size(kAudioMixerGroupList)};
const KeyTable KeyTables::kAudioMixerEffect = {"mixer effect", "an entry of a group's \"effects\"",
                                               kAudioMixerEffectList, std::size(kAudioMixerEffectList)};
const KeyTable KeyTables::kAudioMixerSnapshot = {"mixer snapshot", "an entry of \"snapshots\"", kAudioMixerSnapshotList,
                                                 std::size(kAudioMixerSnapshotList)};
const KeyTable KeyTables::kAudioMixerExposed = {"exposed mixer parameter", "an entry of \"exposed\"",
                                                kAudioMixerExposedList, std::size(kAudioMixerExposedList)};

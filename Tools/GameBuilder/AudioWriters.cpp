#include "Tools/GameBuilder/AudioWriters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/EnabledOnlyFields.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

const char* const kAudioClipDataFileName = "audioclips.resource";

namespace
{
constexpr uint32_t kAudioOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

void WriteBehaviourBase(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kAudioOwnerLinkFlags);
    out.UInt8("m_Enabled", enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
}

// A curve through the given (time, value) keys with zero slopes, clamped at both ends.
void WriteCurve(const char* name, std::initializer_list<std::pair<float, float>> keys, ObjectDataBuilder& out)
{
    const std::vector<std::pair<float, float>> points(keys);
    out.Begin("AnimationCurve", name);
    out.Version(2);
    out.Array(
        "vector", "m_Curve", points.size(),
        [&](size_t i) {
            const std::pair<float, float> key = i < points.size() ? points[i] : std::pair<float, float>();
            out.Begin("Keyframe", "data");
            out.Float("time", key.first);
            out.Float("value", key.second);
            out.Float("inSlope", 0);
            out.Float("outSlope", 0);
            out.End();
        },
        kMetaInnerField);
    out.Int("m_PreInfinity", 2, kMetaInnerField);
    out.Int("m_PostInfinity", 2, kMetaInnerField);
    out.End();
}

std::vector<std::string> AudioClipPaths(const GameDescription& game)
{
    std::vector<std::string> paths;
    for (const AudioClipAssetDescription& clip : game.audioClips)
        paths.push_back(clip.path);
    return paths;
}

// The stored kinds of encoding (compression format) by the kit's sound type.
int32_t CompressionFormatOf(AudioKit::SoundType type)
{
    switch (type)
    {
        case AudioKit::kSoundTypeOggVorbis: return 1;
        case AudioKit::kSoundTypeMpeg: return 3;
        default: return 0;
    }
}

// One field of a filter: its key in the description, its stored name, whether it is stored as an
// unsigned or signed integer, its default and its range.
struct FilterField
{
    const char* key;
    const char* stored;
    char kind; // 'f' float, 'u' unsigned int, 'i' int
    float fallback, minimum, maximum;
};

struct FilterKind
{
    const char* type;
    int classID;
    int16_t version;
    const KeyTable* keys;            // "type", "enabled" and the fields' keys
    std::vector<FilterField> fields; // in stored order
};

const std::vector<FilterKind>& FilterKinds()
{
    static const std::vector<FilterKind> kinds = {
        {"AudioLowPassFilter",
         kClassIDAudioLowPassFilter,
         3,
         &KeyTables::kAudioLowPassFilter,
         {{"cutoffFrequency", "m_CutoffFrequency", 'f', 5000, 10, 22000},
          {"resonanceQ", "m_LowpassResonanceQ", 'f', 1, 1, 10}}},
        {"AudioHighPassFilter",
         kClassIDAudioHighPassFilter,
         1,
         &KeyTables::kAudioHighPassFilter,
         {{"cutoffFrequency", "m_CutoffFrequency", 'f', 5000, 10, 22000},
          {"resonanceQ", "m_HighpassResonanceQ", 'f', 1, 1, 10}}},
        {"AudioEchoFilter",
         kClassIDAudioEchoFilter,
         1,
         &KeyTables::kAudioEchoFilter,
         {{"delay", "m_Delay", 'u', 500, 10, 5000},
          {"decayRatio", "m_DecayRatio", 'f', 0.5f, 0, 1},
          {"wetMix", "m_WetMix", 'f', 1, 0, 1},
          {"dryMix", "m_DryMix", 'f', 1, 0, 1}}},
        {"AudioDistortionFilter",
         kClassIDAudioDistortionFilter,
         1,
         &KeyTables::kAudioDistortionFilter,
         {{"distortionLevel", "m_DistortionLevel", 'f', 0.5f, 0, 1}}},
        {"AudioChorusFilter",
         kClassIDAudioChorusFilter,
         1,
         &KeyTables::kAudioChorusFilter,
         {{"dryMix", "m_DryMix", 'f', 0.5f, 0, 1},
          {"wetMix1", "m_WetMix1", 'f', 0.5f, 0, 1},
          {"wetMix2", "m_WetMix2", 'f', 0.5f, 0, 1},
          {"wetMix3", "m_WetMix3", 'f', 0.5f, 0, 1},
          {"delay", "m_Delay", 'f', 40, 0.1f, 100},
          {"rate", "m_Rate", 'f', 0.8f, 0, 20},
          {"depth", "m_Depth", 'f', 0.03f, 0, 1}}},
        {"AudioReverbFilter",
         kClassIDAudioReverbFilter,
         1,
         &KeyTables::kAudioReverbFilter,
         {{"dryLevel", "m_DryLevel", 'f', 0, -10000, 0},
          {"room", "m_Room", 'f', 0, -10000, 0},
          {"roomHF", "m_RoomHF", 'f', 0, -10000, 0},
          {"roomRolloff", "m_RoomRolloff", 'f', 0, -10000, 0},
          {"decayTime", "m_DecayTime", 'f', 1, 0.1f, 20},
          {"decayHFRatio", "m_DecayHFRatio", 'f', 0.5f, 0.1f, 2},
          {"reflectionsLevel", "m_ReflectionsLevel", 'f', -10000, -10000, 1000},
          {"reverbLevel", "m_ReverbLevel", 'f', 0, -10000, 2000},
          {"reverbDelay", "m_ReverbDelay", 'f', 0.04f, 0, 0.1f},
          {"diffusion", "m_Diffusion", 'f', 100, 0, 100},
          {"density", "m_Density", 'f', 100, 0, 100},
          {"hfReference", "m_HFReference", 'f', 5000, 20, 20000},
          {"roomLF", "m_RoomLF", 'f', 0, -10000, 0},
          {"lfReference", "m_LFReference", 'f', 250, 20, 10000},
          {"reflectionsDelay", "m_ReflectionsDelay", 'f', 0, 0, 0.3f},
          {"reverbPreset", "m_ReverbPreset", 'i', 27, 0, 27}}},
        // Not a filter, but stored the same way: the Behaviour part, then its numbers. The
        // values beside the preset count with preset 27 ("user"); presets 0 to 26 replace them
        // when the zone wakes. The defaults are preset 1's.
        {"AudioReverbZone",
         kClassIDAudioReverbZone,
         1,
         &KeyTables::kAudioReverbZone,
         {{"minDistance", "m_MinDistance", 'f', 10, 0, 1e6f},
          {"maxDistance", "m_MaxDistance", 'f', 15, 0, 1e6f},
          {"reverbPreset", "m_ReverbPreset", 'i', 1, 0, 27},
          {"room", "m_Room", 'i', -1000, -10000, 0},
          {"roomHF", "m_RoomHF", 'i', -100, -10000, 0},
          {"decayTime", "m_DecayTime", 'f', 1.49f, 0.1f, 20},
          {"decayHFRatio", "m_DecayHFRatio", 'f', 0.83f, 0.1f, 2},
          {"reflections", "m_Reflections", 'i', -2602, -10000, 1000},
          {"reflectionsDelay", "m_ReflectionsDelay", 'f', 0.007f, 0, 0.3f},
          {"reverb", "m_Reverb", 'i', 200, -10000, 2000},
          {"reverbDelay", "m_ReverbDelay", 'f', 0.011f, 0, 0.1f},
          {"HFReference", "m_HFReference", 'f', 5000, 1000, 20000},
          {"roomRolloffFactor", "m_RoomRolloffFactor", 'f', 0, 0, 10},
          {"diffusion", "m_Diffusion", 'f', 100, 0, 100},
          {"density", "m_Density", 'f', 100, 0, 100},
          {"LFReference", "m_LFReference", 'f', 250, 20, 1000},
          {"roomLF", "m_RoomLF", 'i', 0, -10000, 0}}},
    };
    return kinds;
}
} // namespace

void ReadAudioClipAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("audioClips", "must be an array of audio clips");
    for (const json& entry : given)
    {
        const std::string number = "audio clip #" + std::to_string(game.audioClips.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'audioClips'");
        CheckKeys(entry, numbered, KeyTables::kAudioClip);
        AudioClipAssetDescription clip;
        clip.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, clip.path, "audio clip", numbered);
        const Place place(number + " ('" + clip.path + "')");
        clip.file = ReadString(entry, "file", place, true);
        if (clip.file.empty())
            place.FailField("file", "must name the sound file");
        clip.loadType = ReadNamedChoice(entry, "loadType", place, 0,
                                        {{"decompressOnLoad", 0}, {"compressedInMemory", 1}, {"streaming", 2}});
        clip.preload = ReadBool(entry, "preload", place, true);
        clip.loadInBackground = ReadBool(entry, "loadInBackground", place, false);
        clip.legacy3D = ReadBool(entry, "3D", place, true);
        game.audioClips.push_back(clip);
    }
}

bool ReadAudioClipFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    if (game.audioClips.empty())
        return true;
    AudioKit::System* kit = nullptr;
    AudioKit::System_Create(&kit);
    kit->setOutput(AudioKit::kOutputNoSoundNrt);
    kit->init(4, AudioKit::kInitNormal, nullptr);
    const std::filesystem::path folder = std::filesystem::path(descriptionPath).parent_path();
    uint64_t offset = 0;
    bool good = true;
    for (AudioClipAssetDescription& clip : game.audioClips)
    {
        const std::string place = descriptionPath + ": audio clip '" + clip.path + "': file '" + clip.file + "' ";
        std::ifstream stream(folder / clip.file, std::ios::binary);
        clip.bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        if (!stream.is_open() || stream.bad() || clip.bytes.empty())
        {
            error = place + "cannot be read";
            good = false;
            break;
        }
        AudioKit::CreateSoundExInfo info = {};
        info.cbsize = sizeof(info);
        info.length = unsigned(clip.bytes.size());
        AudioKit::Sound* sound = nullptr;
        const AudioKit::Result result = kit->createSound(reinterpret_cast<const char*>(clip.bytes.data()),
                                                         AudioKit::kModeOpenMemory, &info, &sound);
        if (result != AudioKit::kOk)
        {
            error = place + "is not a sound the player can play (" + AudioKit::ResultText(result) + ")";
            good = false;
            break;
        }
        AudioKit::SoundType type = AudioKit::kSoundTypeUnknown;
        AudioKit::SoundFormat format = AudioKit::kFormatNone;
        int bits = 0;
        float rate = 0;
        unsigned milliseconds = 0;
        sound->getFormat(&type, &format, &clip.channels, &bits);
        sound->getDefaults(&rate, nullptr, nullptr, nullptr);
        sound->getLength(&milliseconds, AudioKit::kTimeUnitMs);
        unsigned frames = 0;
        sound->getLength(&frames, AudioKit::kTimeUnitPcm);
        clip.frequency = int32_t(rate);
        clip.length = rate > 0 ? float(double(frames) / double(rate)) : 0.0f;
        clip.bitsPerSample = bits;
        clip.tracker = type == AudioKit::kSoundTypeTracker;
        clip.compressionFormat = CompressionFormatOf(type);
        clip.offset = offset;
        offset += clip.bytes.size();
        sound->release();
    }
    kit->release();
    return good;
}

void WriteAudioClipAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.audioClips.size(); ++i)
    {
        const AudioClipAssetDescription& clip = game.audioClips[i];
        ObjectDataBuilder out("AudioClip");
        out.String("m_Name", ResourceAssetName(clip.path), kMetaInnerField);
        out.Int("m_LoadType", clip.loadType);
        out.Int("m_Channels", clip.channels);
        out.Int("m_Frequency", clip.frequency);
        out.Int("m_BitsPerSample", clip.bitsPerSample);
        out.Float("m_Length", clip.length);
        out.Bool("m_IsTrackerFormat", clip.tracker);
        out.Align();
        out.Int("m_SubsoundIndex", 0);
        out.Bool("m_PreloadAudioData", clip.preload);
        out.Bool("m_LoadInBackground", clip.loadInBackground);
        out.Bool("m_Legacy3D", clip.legacy3D);
        out.Align();
        out.Begin("StreamedResource", "m_Resource");
        out.String("m_Source", kAudioClipDataFileName, kMetaInnerField);
        out.Align();
        const uint64_t size = clip.bytes.size();
        out.Leaf("UInt64", "m_Offset", &clip.offset, sizeof(uint64_t), kMetaInnerField);
        out.Leaf("UInt64", "m_Size", &size, sizeof(uint64_t), kMetaInnerField);
        out.End();
        out.Int("m_CompressionFormat", clip.compressionFormat);
        out.Align();
        AddBuiltObject(file, AudioClipAssetPathID(game, i), kClassIDAudioClip, out, kClassIDAudioClip);
    }
}

bool WriteAudioClipData(const GameDescription& game, const std::string& path, std::string& error)
{
    if (game.audioClips.empty())
        return true;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (const AudioClipAssetDescription& clip : game.audioClips)
        file.write(reinterpret_cast<const char*>(clip.bytes.data()), std::streamsize(clip.bytes.size()));
    if (!file)
    {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

namespace
{
using Source = AudioSourceDescription;
constexpr FieldChoice kRolloffModes[] = {{"logarithmic", 0}, {"linear", 1}, {"custom", 2}};
constexpr FieldTable kAudioSourceFields(
    "AudioSource component", "\"type\": \"AudioSource\"",
    {
        OwnField<Source>("type", "string", "\"AudioSource\""),
        MemberField("enabled", "boolean", "starts enabled", &Source::enabled),
        OwnField<Source>("clip", "string", "the clip's resource path"),
        MemberField("playOnAwake", "boolean", "play when the object wakes", &Source::playOnAwake),
        MemberField("volume", "number", "0-1: volume", &Source::volume, 0, 1),
        MemberField("pitch", "number", "pitch", &Source::pitch, -3, 3),
        MemberField("loop", "boolean", "loop", &Source::loop),
        MemberField("mute", "boolean", "muted", &Source::mute),
        MemberField("priority", "integer", "0-256: priority (0 highest)", &Source::priority, 0, 256),
        MemberField("dopplerLevel", "number", "Doppler scale", &Source::dopplerLevel, 0, 5),
        MemberField("minDistance", "number", "distance attenuation starts", &Source::minDistance, 0, 1e9),
        OwnField<Source>("maxDistance", "number", "distance attenuation ends"),
        MemberField("pan", "number", "-1-1: stereo pan", &Source::pan, -1, 1),
        MemberField("spatialBlend", "number", "0 2D, 1 3D", &Source::spatialBlend, 0, 1),
        MemberField("spread", "number", "spread angle in degrees", &Source::spread, 0, 360),
        MemberField("reverbZoneMix", "number", "share sent to reverb zones", &Source::reverbZoneMix, 0, 1.1),
        ChoiceField("rolloffMode", "one of \"logarithmic\", \"linear\", \"custom\"", "how volume falls with distance",
                    &Source::rolloffMode, kRolloffModes),
        MemberField("bypassEffects", "boolean", "skip the source's effects", &Source::bypassEffects),
        MemberField("bypassListenerEffects", "boolean", "skip the listener's effects", &Source::bypassListenerEffects),
        MemberField("bypassReverbZones", "boolean", "skip reverb zones", &Source::bypassReverbZones),
        OwnField<Source>("outputAudioMixerGroup", "string", "mixer group played into"),
    });
} // namespace

const KeyTable KeyTables::kAudioSource = kAudioSourceFields.Keys();

void ReadAudioSourceComponent(const json& component, const Place& place, const GameDescription& game,
                              AudioSourceDescription& source)
{
    ReadFields(component, place, kAudioSourceFields, source, [&](const std::string& key) {
        if (key == "clip")
        {
            source.clip = ReadString(component, "clip", place, false);
            if (source.clip.empty())
                return;
            const std::vector<std::string> paths = AudioClipPaths(game);
            if (std::find(paths.begin(), paths.end(), source.clip) == paths.end())
                place.FailField("clip", "names '" + source.clip +
                                            "', which is not the path of one of the game's audio clips" +
                                            DidYouMean(source.clip, paths));
        }
        else if (key == "maxDistance")
        {
            source.maxDistance = ReadFloat(component, "maxDistance", place, 500, 0, 1e9);
            if (source.maxDistance <= source.minDistance)
                place.FailField("maxDistance", "must be more than 'minDistance'");
        }
        else
        {
            source.outputAudioMixerGroup = ReadString(component, "outputAudioMixerGroup", place, false);
            if (!source.outputAudioMixerGroup.empty() && AudioMixerGroupPathID(game, source.outputAudioMixerGroup) == 0)
                place.FailField("outputAudioMixerGroup",
                                "names no group of the game's audio mixers ('<mixer path>/<group name>'): '" +
                                    source.outputAudioMixerGroup + "'");
        }
    });
}

void WriteAudioSourceComponent(const GameDescription& game, const AudioSourceDescription& source,
                               int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteBehaviourBase(source.enabled, gameObjectPathID, out);
    const int64_t outputGroup = AudioMixerGroupPathID(game, source.outputAudioMixerGroup);
    out.PPtr("AudioMixerGroup", "OutputAudioMixerGroup", outputGroup != 0 ? resourcesFileIndex : 0, outputGroup);
    int64_t clipPathID = 0;
    for (size_t i = 0; i < game.audioClips.size(); ++i)
        if (game.audioClips[i].path == source.clip)
            clipPathID = AudioClipAssetPathID(game, i);
    out.PPtr("AudioClip", "m_audioClip", clipPathID != 0 ? resourcesFileIndex : 0, clipPathID);
    out.Bool("m_PlayOnAwake", source.playOnAwake, kMetaStoredHint);
    out.Align();
    out.Float("m_Volume", source.volume);
    out.Float("m_Pitch", source.pitch);
    out.Bool("Loop", source.loop);
    out.Bool("Mute", source.mute);
    out.Align();
    out.Int("Priority", source.priority);
    out.Float("DopplerLevel", source.dopplerLevel);
    out.Float("MinDistance", source.minDistance);
    out.Float("MaxDistance", source.maxDistance);
    out.Float("Pan2D", source.pan);
    out.Int("rolloffMode", source.rolloffMode);
    out.Bool("BypassEffects", source.bypassEffects);
    out.Bool("BypassListenerEffects", source.bypassListenerEffects);
    out.Bool("BypassReverbZones", source.bypassReverbZones);
    out.Align();
    WriteCurve("rolloffCustomCurve", {{0.0f, 1.0f}, {1.0f, 0.0f}}, out); // custom roll-off starts falling
    WriteCurve("panLevelCustomCurve", {{0.0f, source.spatialBlend}}, out);
    WriteCurve("spreadCustomCurve", {{0.0f, source.spread / 360.0f}}, out);
    WriteCurve("reverbZoneMixCustomCurve", {{0.0f, source.reverbZoneMix}}, out);
}

namespace
{
constexpr EnabledOnlyFieldTable kAudioListenerFields =
    EnabledOnlyFields("AudioListener component", "\"type\": \"AudioListener\"", "\"AudioListener\"");
} // namespace

const KeyTable KeyTables::kAudioListener = kAudioListenerFields.Keys();

bool ReadAudioListenerComponent(const json& component, const Place& place)
{
    return ReadEnabledOnlyComponent(component, place, kAudioListenerFields);
}

void WriteAudioListenerComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteBehaviourBase(enabled, gameObjectPathID, out);
}

const std::vector<const char*>& AudioFilterTypes()
{
    static const std::vector<const char*> types = [] {
        std::vector<const char*> names;
        for (const FilterKind& kind : FilterKinds())
            names.push_back(kind.type);
        return names;
    }();
    return types;
}

std::vector<std::string> AudioFilterFieldKeys(int kind)
{
    std::vector<std::string> keys = {"type", "enabled"};
    for (const FilterField& field : FilterKinds()[size_t(kind)].fields)
        keys.push_back(field.key);
    return keys;
}

const KeyTable& AudioFilterKeyTable(int kind) { return *FilterKinds()[size_t(kind)].keys; }

int AudioFilterClassID(int kind) { return FilterKinds()[size_t(kind)].classID; }

int16_t AudioFilterVersion(int kind) { return FilterKinds()[size_t(kind)].version; }

void ReadAudioFilterComponent(const json& component, const Place& place, int kind, AudioFilterDescription& filter)
{
    const FilterKind& row = FilterKinds()[size_t(kind)];
    for (auto it = component.begin(); it != component.end(); ++it)
    {
        const bool known =
            std::any_of(row.keys->begin(), row.keys->end(), [&](const KeyInfo& key) { return it.key() == key.name; });
        if (!known)
            place.Fail("unknown field '" + it.key() + "'");
    }
    filter.kind = kind;
    filter.enabled = ReadBool(component, "enabled", place, true);
    filter.values.clear();
    for (const FilterField& field : row.fields)
        filter.values.push_back(
            field.kind == 'f' ? ReadFloat(component, field.key, place, field.fallback, field.minimum, field.maximum)
                              : float(ReadInteger(component, field.key, place, int64_t(field.fallback),
                                                  int64_t(field.minimum), int64_t(field.maximum))));
    // A zone's outer radius below its inner one would be raised silently when the zone wakes.
    if (row.classID == kClassIDAudioReverbZone && filter.values[1] < filter.values[0])
        place.Fail("field 'maxDistance' must be at least 'minDistance'");
}

void WriteAudioFilterComponent(const AudioFilterDescription& filter, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    const FilterKind& row = FilterKinds()[size_t(filter.kind)];
    WriteBehaviourBase(filter.enabled, gameObjectPathID, out);
    for (size_t i = 0; i < row.fields.size(); ++i)
    {
        const FilterField& field = row.fields[i];
        if (field.kind == 'u')
            out.UInt(field.stored, uint32_t(filter.values[i]));
        else if (field.kind == 'i')
            out.Int(field.stored, int32_t(filter.values[i]));
        else
            out.Float(field.stored, filter.values[i]);
    }
    if (row.classID == kClassIDAudioLowPassFilter)
        WriteCurve("lowpassLevelCustomCurve", {{0.0f, 1.0f - filter.values[0] / 22000.0f}}, out);
}

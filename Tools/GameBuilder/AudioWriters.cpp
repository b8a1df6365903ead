/*
 * Carries audio clips, sources, listeners, filters and reverb zones from the JSON description to
 * the stored objects. Clips go through four steps in order: their entries are read, their sound
 * files are loaded and measured, their objects are written, and their bytes are written to one
 * shared data file; the last two depend on the offsets and bytes left in the game description by
 * the second. Components take two steps: a field table drives the reading and range checks, then a
 * writer stores the record after a common Behaviour part. Sources refer to clips by resource path,
 * so the clip entries must be read before the sources.
 */
#include "Tools/GameBuilder/AudioWriters.h"
#include <iterator>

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

// Stored in each clip object as the place of its bytes, so the file filled by WriteAudioClipData
// has to reach the player under this name.
const char* const kAudioClipDataFileName = "audioclips.resource";

namespace
{
// Marks the link from a component to the game object that owns it; WriteBehaviourBase is its one
// user.
constexpr uint32_t kAudioOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// Writes the part shared by the component writers below, which call it before storing their own
// fields: the owner link, the enabled flag and padding. The link's file index is 0, meaning the
// file that holds the component itself, so the game object must be stored in that same file.
void WriteBehaviourBase(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kAudioOwnerLinkFlags);
    out.UInt8("m_Enabled", enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
}

// A curve through the given (time, value) keys with zero slopes, clamped at both ends.
void WriteCurve(const char* name, std::initializer_list<std::pair<float, float>> keys, ObjectDataBuilder& out)
{
    // The element callback asks for keys by index, which an initializer list has no operator for,
    // so the keys are copied into a vector first.
    const std::vector<std::pair<float, float>> points(keys);
    out.Begin("AnimationCurve", name);
    out.Version(2);
    out.Array(
        "vector", "m_Curve", points.size(),
        [&](size_t i) {
            // An index past the end gives a key of zeros instead of a read outside the vector, so
            // the callback can describe an element even for a curve without keys.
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

// Collects the clips' resource paths in the order of game.audioClips, as a plain list that can
// serve both the search for a clip and the suggestion made when the search fails.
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
    // Sound types without a case of their own are stored as 0. Tracker modules fall there too and
    // are told apart by the clip's separate tracker flag.
    switch (type)
    {
        case AudioKit::kSoundTypeOggVorbis: return 1;
        case AudioKit::kSoundTypeMpeg: return 3;
        default: return 0;
    }
}
} // namespace

// Appends one record per entry, with the description's values alone; the sound's bytes, format and
// offset stay at their defaults until ReadAudioClipFiles runs. The order of the entries matters
// from here on, because a clip's index gives its path ID and its position decides its offset in
// the data file.
void ReadAudioClipAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("audioClips", "must be an array of audio clips");
    for (const json& entry : given)
    {
        // The count of clips read so far plus one, so the first entry is "audio clip #1" if the
        // list began empty. It works as a running number because each pass appends exactly one
        // clip.
        const std::string number = "audio clip #" + std::to_string(game.audioClips.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'audioClips'");
        CheckKeys(entry, numbered, KeyTables::kAudioClip);
        AudioClipAssetDescription clip;
        clip.path = ReadString(entry, "path", numbered, true);
        // Runs before the clip is appended, so the game does not yet hold the path being checked
        // and the clip cannot clash with itself.
        CheckResourcePath(game, clip.path, "audio clip", numbered);
        // From here on the path is known, so messages name the entry by number and path, as in
        // "audio clip #2 ('music/theme')". Problems with the path itself are reported by number
        // alone.
        const Place place(number + " ('" + clip.path + "')");
        clip.file = ReadString(entry, "file", place, true);
        if (clip.file.empty())
            place.FailField("file", "must name the sound file");
        // The numbers are the ones stored later as m_LoadType; without the key the clip gets 0,
        // decompressOnLoad.
        clip.loadType = ReadNamedChoice(entry, "loadType", place, 0,
                                        {{"decompressOnLoad", 0}, {"compressedInMemory", 1}, {"streaming", 2}});
        clip.preload = ReadBool(entry, "preload", place, true);
        clip.loadInBackground = ReadBool(entry, "loadInBackground", place, false);
        clip.legacy3D = ReadBool(entry, "3D", place, true);
        // Appended last, once the fields have been read and checked, so a half-read record never
        // enters the list.
        game.audioClips.push_back(clip);
    }
}

// Loads each clip's file into memory and opens it with the audio kit to learn the format and
// length that the clip object stores. Needs the entries from ReadAudioClipAssets and must finish
// before the clip objects or the data file are written. Stops at the first file that fails, sets
// error and returns false; clips before it stay filled and those after it are untouched, so the
// game description should not be written then. A game without clips succeeds without starting the
// kit.
bool ReadAudioClipFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    if (game.audioClips.empty())
        return true;
    AudioKit::System* kit = nullptr;
    AudioKit::System_Create(&kit);
    // The output has to be chosen before init. The no-sound output lets the kit open and measure
    // sounds without playing them on a device.
    kit->setOutput(AudioKit::kOutputNoSoundNrt);
    kit->init(4, AudioKit::kInitNormal, nullptr);
    // Clip files are named relative to the description's own folder, not the current directory. By
    // the rules of std::filesystem an absolute file name replaces the folder when the two are
    // joined.
    const std::filesystem::path folder = std::filesystem::path(descriptionPath).parent_path();
    uint64_t offset = 0;
    bool good = true;
    for (AudioClipAssetDescription& clip : game.audioClips)
    {
        const std::string place = descriptionPath + ": audio clip '" + clip.path + "': file '" + clip.file + "' ";
        std::ifstream stream(folder / clip.file, std::ios::binary);
        // Reads the whole file unchanged; the stream is binary so that no line ending is
        // translated. If the file did not open, the iterators meet at once and the bytes stay
        // empty.
        clip.bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        // An empty file is refused together with one that cannot be opened, since it holds no
        // sound to describe.
        if (!stream.is_open() || stream.bad() || clip.bytes.empty())
        {
            error = place + "cannot be read";
            good = false;
            break;
        }
        // The sound comes from memory, so the kit cannot learn its size from a file: length
        // supplies it, and cbsize tells the kit how large this structure is.
        AudioKit::CreateSoundExInfo info = {};
        info.cbsize = sizeof(info);
        info.length = unsigned(clip.bytes.size());
        AudioKit::Sound* sound = nullptr;
        // With kModeOpenMemory the first argument points to the sound's bytes, not to a file name,
        // which is why the data is cast to const char*.
        const AudioKit::Result result = kit->createSound(reinterpret_cast<const char*>(clip.bytes.data()),
                                                         AudioKit::kModeOpenMemory, &info, &sound);
        if (result != AudioKit::kOk)
        {
            // The kit's own result text is added, so an unsupported or damaged file can be told
            // from one that could not be read at all.
            error = place + "is not a sound the player can play (" + AudioKit::ResultText(result) + ")";
            good = false;
            break;
        }
        AudioKit::SoundType type = AudioKit::kSoundTypeUnknown;
        AudioKit::SoundFormat format = AudioKit::kFormatNone;
        int bits = 0;
        float rate = 0;
        unsigned milliseconds = 0;
        // Writes the channel count straight into the clip, while the sound type is kept to derive
        // the tracker flag and the compression format below.
        sound->getFormat(&type, &format, &clip.channels, &bits);
        sound->getDefaults(&rate, nullptr, nullptr, nullptr);
        sound->getLength(&milliseconds, AudioKit::kTimeUnitMs);
        // The stored length comes from the count of sample frames, which is finer than whole
        // milliseconds.
        unsigned frames = 0;
        sound->getLength(&frames, AudioKit::kTimeUnitPcm);
        // The kit gives the rate as a float; the cast drops any fraction, so 22050.7 would be
        // stored as 22050.
        clip.frequency = int32_t(rate);
        // Frames divided by rate gives seconds: 66150 frames at 44100 Hz make 1.5. The division is
        // done in double because a float cannot hold each whole number above 16777216, a count a
        // long clip exceeds. A rate of 0 gives length 0 instead of a division by zero.
        clip.length = rate > 0 ? float(double(frames) / double(rate)) : 0.0f;
        clip.bitsPerSample = bits;
        clip.tracker = type == AudioKit::kSoundTypeTracker;
        clip.compressionFormat = CompressionFormatOf(type);
        // Offsets are the running sum of the sizes before the clip: files of 1000, 500 and 200
        // bytes start at 0, 1000 and 1500. WriteAudioClipData must therefore write the same bytes
        // in the same order, with nothing between them.
        clip.offset = offset;
        offset += clip.bytes.size();
        sound->release();
    }
    // Reached at the normal end and after each break, so the kit is released once whether or not
    // the files were good.
    kit->release();
    return good;
}

// Adds one AudioClip object per clip to the file. The object holds the settings and the measured
// format, while the sound itself stays in the data file, so ReadAudioClipFiles must have filled
// the records first. The index i gives the path ID, and WriteAudioSourceComponent derives its
// links the same way, so the list must not be reordered between the two.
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
        // The tracker flag stands alone before an integer, so it needs its own padding.
        out.Align();
        out.Int("m_SubsoundIndex", 0);
        out.Bool("m_PreloadAudioData", clip.preload);
        out.Bool("m_LoadInBackground", clip.loadInBackground);
        out.Bool("m_Legacy3D", clip.legacy3D);
        // The three flags above are packed together and padded once; padding between them would
        // move the fields that follow.
        out.Align();
        // Tells the player where the sound lies: the data file's name, then the clip's start and
        // size in bytes within it.
        out.Begin("StreamedResource", "m_Resource");
        out.String("m_Source", kAudioClipDataFileName, kMetaInnerField);
        out.Align();
        // Leaf takes the address of its value, so the size needs a variable, and one of exactly 64
        // bits to match the stored type.
        const uint64_t size = clip.bytes.size();
        out.Leaf("UInt64", "m_Offset", &clip.offset, sizeof(uint64_t), kMetaInnerField);
        out.Leaf("UInt64", "m_Size", &size, sizeof(uint64_t), kMetaInnerField);
        out.End();
        out.Int("m_CompressionFormat", clip.compressionFormat);
        out.Align();
        AddBuiltObject(file, AudioClipAssetPathID(game, i), kClassIDAudioClip, out, kClassIDAudioClip);
    }
}

// Joins the clips' bytes into the data file in list order, without header or padding, which is
// what the offsets from ReadAudioClipFiles assume. A file already at the path is replaced. Without
// clips the function succeeds and neither creates nor changes a file.
bool WriteAudioClipData(const GameDescription& game, const std::string& path, std::string& error)
{
    if (game.audioClips.empty())
        return true;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (const AudioClipAssetDescription& clip : game.audioClips)
        file.write(reinterpret_cast<const char*>(clip.bytes.data()), std::streamsize(clip.bytes.size()));
    // One check after the loop is enough for the opening and the writes, because a stream that has
    // failed stays failed and ignores later writes.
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
// The numbers are stored as rolloffMode; the record's default of 0 is logarithmic.
constexpr FieldChoice kRolloffModes[] = {{"logarithmic", 0}, {"linear", 1}, {"custom", 2}};
// Binds the component's keys to members of the record, with the accepted range where one is given.
// Rows made with OwnField have no member bound to them: clip and outputAudioMixerGroup must be
// looked up in the game, and maxDistance is compared with another field, so
// ReadAudioSourceComponent handles these. The minDistance row stands before maxDistance because
// that comparison needs minDistance to be read already.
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

// The listed keys are taken from the table that does the reading, so the two cannot drift apart.
const KeyTable KeyTables::kAudioSource = kAudioSourceFields.Keys();

// Lets the table fill the plain members and handles the remaining keys in the callback. The clip
// entries and the audio mixers must already be in the game, because both references are checked
// here and a name that is not found is an error in the description.
void ReadAudioSourceComponent(const json& component, const Place& place, const GameDescription& game,
                              AudioSourceDescription& source)
{
    ReadFields(component, place, kAudioSourceFields, source, [&](const std::string& key) {
        if (key == "clip")
        {
            source.clip = ReadString(component, "clip", place, false);
            // An empty path means a source without a clip, so it skips the search, which would
            // otherwise refuse it.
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
            // Equal distances are refused too, unlike in a reverb zone: with maxDistance at its
            // fallback of 500, a minDistance of 500 already fails.
            if (source.maxDistance <= source.minDistance)
                place.FailField("maxDistance", "must be more than 'minDistance'");
        }
        else
        {
            // Takes whichever own key was not matched above, so a new OwnField row that needs
            // handling must get its branch before this one.
            source.outputAudioMixerGroup = ReadString(component, "outputAudioMixerGroup", place, false);
            // A path ID of 0 stands for "no such group". The empty name is let through first,
            // since it means that no group is wanted.
            if (!source.outputAudioMixerGroup.empty() && AudioMixerGroupPathID(game, source.outputAudioMixerGroup) == 0)
                place.FailField("outputAudioMixerGroup",
                                "names no group of the game's audio mixers ('<mixer path>/<group name>'): '" +
                                    source.outputAudioMixerGroup + "'");
        }
    });
}

// Stores the source after the Behaviour part, turning its two names into links. The clip and the
// mixer group live in another file, which resourcesFileIndex selects, while the owning game object
// is in the component's own file.
void WriteAudioSourceComponent(const GameDescription& game, const AudioSourceDescription& source,
                               int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteBehaviourBase(source.enabled, gameObjectPathID, out);
    const int64_t outputGroup = AudioMixerGroupPathID(game, source.outputAudioMixerGroup);
    // With no group both the file index and the path ID are 0, the null link; a file index beside
    // a path ID of 0 would not be one.
    out.PPtr("AudioMixerGroup", "OutputAudioMixerGroup", outputGroup != 0 ? resourcesFileIndex : 0, outputGroup);
    // Stays 0, and so becomes a null link, when no clip has the source's path, as for a source
    // without a clip. The index found here gives the same path ID under which WriteAudioClipAssets
    // stored the clip.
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
    // The three bypass flags share this padding, so the curves after them start aligned.
    out.Align();
    WriteCurve("rolloffCustomCurve", {{0.0f, 1.0f}, {1.0f, 0.0f}}, out); // custom roll-off starts falling
    // The blend is stored as a curve over distance and not as a single number. One key, clamped at
    // both ends, holds the value at each distance: 0.5 stays 0.5 near and far.
    WriteCurve("panLevelCustomCurve", {{0.0f, source.spatialBlend}}, out);
    // The description gives degrees but the curve holds a share of the full circle, so 90 degrees
    // is stored as 0.25 and 360 as 1.
    WriteCurve("spreadCustomCurve", {{0.0f, source.spread / 360.0f}}, out);
    WriteCurve("reverbZoneMixCustomCurve", {{0.0f, source.reverbZoneMix}}, out);
}

namespace
{
// A listener has no settings beyond "enabled", so it uses the shared table for such components and
// needs no record of its own.
constexpr EnabledOnlyFieldTable kAudioListenerFields =
    EnabledOnlyFields("AudioListener component", "\"type\": \"AudioListener\"", "\"AudioListener\"");
} // namespace

const KeyTable KeyTables::kAudioListener = kAudioListenerFields.Keys();

// Returns the enabled state directly; the caller passes it on to WriteAudioListenerComponent.
bool ReadAudioListenerComponent(const json& component, const Place& place)
{
    return ReadEnabledOnlyComponent(component, place, kAudioListenerFields);
}

// The Behaviour part is the whole stored layout of a listener, so nothing follows it.
void WriteAudioListenerComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteBehaviourBase(enabled, gameObjectPathID, out);
}

namespace
{
using LowPassRecord = AudioLowPassFilterDescription;
using HighPassRecord = AudioHighPassFilterDescription;
using EchoRecord = AudioEchoFilterDescription;
using DistortionRecord = AudioDistortionFilterDescription;
using ChorusRecord = AudioChorusFilterDescription;
using ReverbRecord = AudioReverbFilterDescription;
using ReverbZoneRecord = AudioReverbZoneDescription;

// Every filter's "enabled" row.
template<class Filter>
constexpr Field<Filter> kFilterEnabled = MemberField("enabled", "boolean", "starts enabled", &Filter::enabled);

// The upper limit of 22000 is also the divisor in the low-pass writer's curve. Raising it here
// alone would let that curve's value fall below 0.
constexpr FieldTable kLowPassFields("AudioLowPassFilter component", "\"type\": \"AudioLowPassFilter\"",
                                    {
                                        OwnField<LowPassRecord>("type", "string", "\"AudioLowPassFilter\""),
                                        kFilterEnabled<LowPassRecord>,
                                        MemberField("cutoffFrequency", "number", "10-22000: cut-off in hertz",
                                                    &LowPassRecord::cutoffFrequency, 10, 22000),
                                        MemberField("resonanceQ", "number", "1-10: resonance",
                                                    &LowPassRecord::resonanceQ, 1, 10),
                                    });
// Has the low-pass filter's keys and ranges but needs its own table, because the member pointers
// belong to one record type.
constexpr FieldTable kHighPassFields("AudioHighPassFilter component", "\"type\": \"AudioHighPassFilter\"",
                                     {
                                         OwnField<HighPassRecord>("type", "string", "\"AudioHighPassFilter\""),
                                         kFilterEnabled<HighPassRecord>,
                                         MemberField("cutoffFrequency", "number", "10-22000: cut-off in hertz",
                                                     &HighPassRecord::cutoffFrequency, 10, 22000),
                                         MemberField("resonanceQ", "number", "1-10: resonance",
                                                     &HighPassRecord::resonanceQ, 1, 10),
                                     });
// The delay is a whole number held in an unsigned member, and its lower limit of 10 keeps negative
// input out of it.
constexpr FieldTable kEchoFields(
    "AudioEchoFilter component", "\"type\": \"AudioEchoFilter\"",
    {
        OwnField<EchoRecord>("type", "string", "\"AudioEchoFilter\""),
        kFilterEnabled<EchoRecord>,
        MemberField("delay", "integer", "10-5000: echo delay in milliseconds", &EchoRecord::delay, 10, 5000),
        MemberField("decayRatio", "number", "0-1: loudness kept per echo", &EchoRecord::decayRatio, 0, 1),
        MemberField("wetMix", "number", "0-1: share of the echo", &EchoRecord::wetMix, 0, 1),
        MemberField("dryMix", "number", "0-1: share of the original", &EchoRecord::dryMix, 0, 1),
    });
constexpr FieldTable kDistortionFields("AudioDistortionFilter component", "\"type\": \"AudioDistortionFilter\"",
                                       {
                                           OwnField<DistortionRecord>("type", "string", "\"AudioDistortionFilter\""),
                                           kFilterEnabled<DistortionRecord>,
                                           MemberField("distortionLevel", "number", "0-1: distortion",
                                                       &DistortionRecord::distortionLevel, 0, 1),
                                       });
// Unlike the echo's delay, this one accepts fractions of a millisecond, down to 0.1.
constexpr FieldTable kChorusFields(
    "AudioChorusFilter component", "\"type\": \"AudioChorusFilter\"",
    {
        OwnField<ChorusRecord>("type", "string", "\"AudioChorusFilter\""),
        kFilterEnabled<ChorusRecord>,
        MemberField("dryMix", "number", "0-1: share of the original", &ChorusRecord::dryMix, 0, 1),
        MemberField("wetMix1", "number", "0-1: share of the first tap", &ChorusRecord::wetMix1, 0, 1),
        MemberField("wetMix2", "number", "0-1: share of the second tap", &ChorusRecord::wetMix2, 0, 1),
        MemberField("wetMix3", "number", "0-1: share of the third tap", &ChorusRecord::wetMix3, 0, 1),
        MemberField("delay", "number", "0.1-100: delay in milliseconds", &ChorusRecord::delay, 0.1f, 100),
        MemberField("rate", "number", "0-20: modulation rate in hertz", &ChorusRecord::rate, 0, 20),
        MemberField("depth", "number", "0-1: modulation depth", &ChorusRecord::depth, 0, 1),
    });
// Levels in millibels are hundredths of a decibel, so -10000 is -100 dB and 0 leaves the level
// unchanged. Though close to the reverb zone's table, this one is not interchangeable with it: the
// room levels are numbers here and integers there, the key is hfReference here and HFReference
// there, and that reference may go down to 20 here but only to 1000 there.
constexpr FieldTable kReverbFields(
    "AudioReverbFilter component", "\"type\": \"AudioReverbFilter\"",
    {
        OwnField<ReverbRecord>("type", "string", "\"AudioReverbFilter\""),
        kFilterEnabled<ReverbRecord>,
        MemberField("dryLevel", "number", "-10000-0: level of the original in millibels", &ReverbRecord::dryLevel,
                    -10000, 0),
        MemberField("room", "number", "-10000-0: room effect level in millibels", &ReverbRecord::room, -10000, 0),
        MemberField("roomHF", "number", "-10000-0: room effect level at high frequencies", &ReverbRecord::roomHF,
                    -10000, 0),
        MemberField("roomRolloff", "number", "-10000-0: room roll-off", &ReverbRecord::roomRolloff, -10000, 0),
        MemberField("decayTime", "number", "0.1-20: reverberation time in seconds", &ReverbRecord::decayTime, 0.1f, 20),
        MemberField("decayHFRatio", "number", "0.1-2: high-frequency decay over low-frequency decay",
                    &ReverbRecord::decayHFRatio, 0.1f, 2),
        MemberField("reflectionsLevel", "number", "-10000-1000: early reflections level",
                    &ReverbRecord::reflectionsLevel, -10000, 1000),
        MemberField("reverbLevel", "number", "-10000-2000: late reverberation level", &ReverbRecord::reverbLevel,
                    -10000, 2000),
        MemberField("reverbDelay", "number", "0-0.1: late reverberation delay in seconds", &ReverbRecord::reverbDelay,
                    0, 0.1f),
        MemberField("diffusion", "number", "0-100: echo density in percent", &ReverbRecord::diffusion, 0, 100),
        MemberField("density", "number", "0-100: modal density in percent", &ReverbRecord::density, 0, 100),
        MemberField("hfReference", "number", "20-20000: high-frequency reference in hertz", &ReverbRecord::hfReference,
                    20, 20000),
        MemberField("roomLF", "number", "-10000-0: room effect level at low frequencies", &ReverbRecord::roomLF, -10000,
                    0),
        MemberField("lfReference", "number", "20-10000: low-frequency reference in hertz", &ReverbRecord::lfReference,
                    20, 10000),
        MemberField("reflectionsDelay", "number", "0-0.3: early reflections delay in seconds",
                    &ReverbRecord::reflectionsDelay, 0, 0.3f),
        MemberField("reverbPreset", "integer", "0-27: preset (27: the values given here)", &ReverbRecord::reverbPreset,
                    0, 27),
    });
// maxDistance is checked against minDistance once both are read.
constexpr FieldTable kReverbZoneFields(
    "AudioReverbZone component", "\"type\": \"AudioReverbZone\"",
    {
        OwnField<ReverbZoneRecord>("type", "string", "\"AudioReverbZone\""),
        kFilterEnabled<ReverbZoneRecord>,
        MemberField("minDistance", "number", "radius of full reverb", &ReverbZoneRecord::minDistance, 0, 1e6f),
        MemberField("maxDistance", "number", "radius where the reverb ends (at least minDistance)",
                    &ReverbZoneRecord::maxDistance, 0, 1e6f),
        MemberField("reverbPreset", "integer", "0-27: preset (27: the values given here)",
                    &ReverbZoneRecord::reverbPreset, 0, 27),
        MemberField("room", "integer", "-10000-0: room effect level in millibels", &ReverbZoneRecord::room, -10000, 0),
        MemberField("roomHF", "integer", "-10000-0: room effect level at high frequencies", &ReverbZoneRecord::roomHF,
                    -10000, 0),
        MemberField("decayTime", "number", "0.1-20: reverberation time in seconds", &ReverbZoneRecord::decayTime, 0.1f,
                    20),
        MemberField("decayHFRatio", "number", "0.1-2: high-frequency decay over low-frequency decay",
                    &ReverbZoneRecord::decayHFRatio, 0.1f, 2),
        MemberField("reflections", "integer", "-10000-1000: early reflections level", &ReverbZoneRecord::reflections,
                    -10000, 1000),
        MemberField("reflectionsDelay", "number", "0-0.3: early reflections delay in seconds",
                    &ReverbZoneRecord::reflectionsDelay, 0, 0.3f),
        MemberField("reverb", "integer", "-10000-2000: late reverberation level", &ReverbZoneRecord::reverb, -10000,
                    2000),
        MemberField("reverbDelay", "number", "0-0.1: late reverberation delay in seconds",
                    &ReverbZoneRecord::reverbDelay, 0, 0.1f),
        MemberField("HFReference", "number", "1000-20000: high-frequency reference in hertz",
                    &ReverbZoneRecord::HFReference, 1000, 20000),
        MemberField("roomRolloffFactor", "number", "0-10: room roll-off", &ReverbZoneRecord::roomRolloffFactor, 0, 10),
        MemberField("diffusion", "number", "0-100: echo density in percent", &ReverbZoneRecord::diffusion, 0, 100),
        MemberField("density", "number", "0-100: modal density in percent", &ReverbZoneRecord::density, 0, 100),
        MemberField("LFReference", "number", "20-1000: low-frequency reference in hertz",
                    &ReverbZoneRecord::LFReference, 20, 1000),
        MemberField("roomLF", "integer", "-10000-0: room effect level at low frequencies", &ReverbZoneRecord::roomLF,
                    -10000, 0),
    });
} // namespace

// The seven tables from here on are defined outside the unnamed namespace as members of KeyTables,
// each built from the field table that its reader uses.
const KeyTable KeyTables::kAudioLowPassFilter = kLowPassFields.Keys();
const KeyTable KeyTables::kAudioHighPassFilter = kHighPassFields.Keys();
const KeyTable KeyTables::kAudioEchoFilter = kEchoFields.Keys();
const KeyTable KeyTables::kAudioDistortionFilter = kDistortionFields.Keys();
const KeyTable KeyTables::kAudioChorusFilter = kChorusFields.Keys();
const KeyTable KeyTables::kAudioReverbFilter = kReverbFields.Keys();
const KeyTable KeyTables::kAudioReverbZone = kReverbZoneFields.Keys();

// The type of the record picks the overload, and with it the field table. This one and the five
// after it need nothing more, since their fields are checked one at a time against the table's
// ranges.
void ReadAudioFilterComponent(const json& component, const Place& place, AudioLowPassFilterDescription& filter)
{
    ReadFields(component, place, kLowPassFields, filter);
}

void ReadAudioFilterComponent(const json& component, const Place& place, AudioHighPassFilterDescription& filter)
{
    ReadFields(component, place, kHighPassFields, filter);
}

void ReadAudioFilterComponent(const json& component, const Place& place, AudioEchoFilterDescription& filter)
{
    ReadFields(component, place, kEchoFields, filter);
}

void ReadAudioFilterComponent(const json& component, const Place& place, AudioDistortionFilterDescription& filter)
{
    ReadFields(component, place, kDistortionFields, filter);
}

void ReadAudioFilterComponent(const json& component, const Place& place, AudioChorusFilterDescription& filter)
{
    ReadFields(component, place, kChorusFields, filter);
}

void ReadAudioFilterComponent(const json& component, const Place& place, AudioReverbFilterDescription& filter)
{
    ReadFields(component, place, kReverbFields, filter);
}

// Adds to the table's ranges a check across two fields, made after ReadFields so that the order of
// the keys does not matter. Equal radii pass. A description that gives just a minDistance of 20
// fails, because maxDistance is still at its default of 15.
void ReadAudioFilterComponent(const json& component, const Place& place, AudioReverbZoneDescription& zone)
{
    ReadFields(component, place, kReverbZoneFields, zone);
    // A zone's outer radius below its inner one would be raised silently when the zone wakes.
    if (zone.maxDistance < zone.minDistance)
        place.Fail("field 'maxDistance' must be at least 'minDistance'");
}

// Stores the cut-off twice, as a frequency and as a curve, so a change to one must be made to the
// other.
void WriteAudioFilterComponent(const AudioLowPassFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out)
{
    WriteBehaviourBase(filter.enabled, gameObjectPathID, out);
    out.Float("m_CutoffFrequency", filter.cutoffFrequency);
    out.Float("m_LowpassResonanceQ", filter.resonanceQ);
    // The curve runs against the frequency: 22000 Hz gives 0, 11000 gives 0.5 and the default 5000
    // gives about 0.77. Its single key makes it constant over distance.
    WriteCurve("lowpassLevelCustomCurve", {{0.0f, 1.0f - filter.cutoffFrequency / 22000.0f}}, out);
}

// The layout matches the low-pass filter's up to the resonance, but no curve follows.
void WriteAudioFilterComponent(const AudioHighPassFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out)
{
    WriteBehaviourBase(filter.enabled, gameObjectPathID, out);
    out.Float("m_CutoffFrequency", filter.cutoffFrequency);
    out.Float("m_HighpassResonanceQ", filter.resonanceQ);
}

void WriteAudioFilterComponent(const AudioEchoFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out)
{
    WriteBehaviourBase(filter.enabled, gameObjectPathID, out);
    // Written as an unsigned integer to match the record's member, while the echo's other values
    // are floats.
    out.UInt("m_Delay", filter.delay);
    out.Float("m_DecayRatio", filter.decayRatio);
    out.Float("m_WetMix", filter.wetMix);
    out.Float("m_DryMix", filter.dryMix);
}

void WriteAudioFilterComponent(const AudioDistortionFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out)
{
    WriteBehaviourBase(filter.enabled, gameObjectPathID, out);
    out.Float("m_DistortionLevel", filter.distortionLevel);
}

// The original's share comes first, then the three taps in order, then the modulation values; the
// values are stored in the description's own units.
void WriteAudioFilterComponent(const AudioChorusFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out)
{
    WriteBehaviourBase(filter.enabled, gameObjectPathID, out);
    out.Float("m_DryMix", filter.dryMix);
    out.Float("m_WetMix1", filter.wetMix1);
    out.Float("m_WetMix2", filter.wetMix2);
    out.Float("m_WetMix3", filter.wetMix3);
    out.Float("m_Delay", filter.delay);
    out.Float("m_Rate", filter.rate);
    out.Float("m_Depth", filter.depth);
}

// Stores the separate values whatever the preset is, without replacing them by the preset's. The
// order is that of the stored layout, so the low-frequency room level stands between the two
// reference frequencies and the preset comes last.
void WriteAudioFilterComponent(const AudioReverbFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out)
{
    WriteBehaviourBase(filter.enabled, gameObjectPathID, out);
    out.Float("m_DryLevel", filter.dryLevel);
    out.Float("m_Room", filter.room);
    out.Float("m_RoomHF", filter.roomHF);
    out.Float("m_RoomRolloff", filter.roomRolloff);
    out.Float("m_DecayTime", filter.decayTime);
    out.Float("m_DecayHFRatio", filter.decayHFRatio);
    out.Float("m_ReflectionsLevel", filter.reflectionsLevel);
    out.Float("m_ReverbLevel", filter.reverbLevel);
    out.Float("m_ReverbDelay", filter.reverbDelay);
    out.Float("m_Diffusion", filter.diffusion);
    out.Float("m_Density", filter.density);
    out.Float("m_HFReference", filter.hfReference);
    out.Float("m_RoomLF", filter.roomLF);
    out.Float("m_LFReference", filter.lfReference);
    out.Float("m_ReflectionsDelay", filter.reflectionsDelay);
    out.Int("m_ReverbPreset", filter.reverbPreset);
}

// Not a filter, but stored the same way: the Behaviour part, then its values.
void WriteAudioFilterComponent(const AudioReverbZoneDescription& zone, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // Unlike the reverb filter, the zone stores its preset before the reverb values and its room,
    // reflections and reverb levels as integers. Int and Float must follow the member types, since
    // -1000 has different bytes in each form.
    WriteBehaviourBase(zone.enabled, gameObjectPathID, out);
    out.Float("m_MinDistance", zone.minDistance);
    out.Float("m_MaxDistance", zone.maxDistance);
    out.Int("m_ReverbPreset", zone.reverbPreset);
    out.Int("m_Room", zone.room);
    out.Int("m_RoomHF", zone.roomHF);
    out.Float("m_DecayTime", zone.decayTime);
    out.Float("m_DecayHFRatio", zone.decayHFRatio);
    out.Int("m_Reflections", zone.reflections);
    out.Float("m_ReflectionsDelay", zone.reflectionsDelay);
    out.Int("m_Reverb", zone.reverb);
    out.Float("m_ReverbDelay", zone.reverbDelay);
    out.Float("m_HFReference", zone.HFReference);
    out.Float("m_RoomRolloffFactor", zone.roomRolloffFactor);
    out.Float("m_Diffusion", zone.diffusion);
    out.Float("m_Density", zone.density);
    out.Float("m_LFReference", zone.LFReference);
    out.Int("m_RoomLF", zone.roomLF);
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// Clips are read key by key and not through a field table, so this list is kept by hand. "file"
// and "path" are required by the reader; the other keys have defaults there.
constexpr KeyInfo kAudioClipList[] = {
    {"file", "file", "the sound file, relative to the description"},
    {"path", "resource path", "the name scripts load it by"},
    {"loadType", "one of \"decompressOnLoad\", \"compressedInMemory\", \"streaming\"",
     "how the sound is held in memory"},
    {"preload", "boolean", "load with the scene"},
    {"loadInBackground", "boolean", "load on a background thread"},
    {"3D", "boolean", "a 3D sound"},
};
} // namespace
// ReadAudioClipAssets checks each entry's keys against this table, so a key newly read there needs
// a row in the list as well.
const KeyTable KeyTables::kAudioClip = {"audio clip", "an entry of \"audioClips\"", kAudioClipList,
                                        std::size(kAudioClipList)};

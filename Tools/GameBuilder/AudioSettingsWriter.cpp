/*
 * Turns the description's "audio" object into checked settings and later stores them as the audio
 * manager's fields. The reader changes the caller's record in place and offers the values already
 * there as fallbacks, so the record must hold usable settings beforehand. The writer copies the
 * record without checking it, so ranges are enforced at reading alone. Speaker modes are names in
 * the description but numbers in the record and the stored fields.
 */
#include "Tools/GameBuilder/AudioSettingsWriter.h"
#include <iterator>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
// By the mode's number: index 1 is mono.
const char* const kSpeakerModeNames[] = {"", "mono", "stereo", "quad", "surround", "5.1", "7.1", "matrix"};

int SpeakerModeFromName(const std::string& name, const Place& place)
{
    // Starts at 1 so that an empty name cannot match the placeholder at index 0. "5.1" is found at
    // index 5 and gives mode 5.
    for (size_t mode = 1; mode < std::size(kSpeakerModeNames); ++mode)
        if (name == kSpeakerModeNames[mode])
            return int(mode);
    // Nothing is returned after this call, so the function relies on FailField not coming back.
    place.FailField("speakerMode",
                    "must be \"mono\", \"stereo\", \"quad\", \"surround\", \"5.1\", \"7.1\" or \"matrix\"");
}
} // namespace

void ReadAudioSettings(const json& audio, const Place& place, AudioSettingsDescription& out)
{
    RequireObject(audio, place, "'audio'");
    CheckKeys(audio, place, KeyTables::kAudioSettings);
    out.volume = ReadFloat(audio, "volume", place, out.volume, 0, 1);
    // The fallback goes from number to name and back to number, so out.speakerMode must already be
    // 1 to 7 here: it indexes the name array.
    out.speakerMode =
        SpeakerModeFromName(ReadString(audio, "speakerMode", place, false, kSpeakerModeNames[out.speakerMode]), place);
    out.dspBufferSize = int32_t(ReadInteger(audio, "dspBufferSize", place, out.dspBufferSize, 0, 8192));
    out.sampleRate = int32_t(ReadInteger(audio, "sampleRate", place, out.sampleRate, 0, 96000));
    out.rolloffScale = ReadFloat(audio, "rolloffScale", place, out.rolloffScale, 0, 10);
    out.dopplerFactor = ReadFloat(audio, "dopplerFactor", place, out.dopplerFactor, 0, 10);
    out.virtualVoices = int32_t(ReadInteger(audio, "virtualVoices", place, out.virtualVoices, 1, 4095));
    out.realVoices = int32_t(ReadInteger(audio, "realVoices", place, out.realVoices, 1, 255));
    out.disableAudio = ReadBool(audio, "disableAudio", place, out.disableAudio);
}

void WriteAudioManager(const AudioSettingsDescription& audio, ObjectDataBuilder& out)
{
    out.Float("m_Volume", audio.volume);
    out.Float("Rolloff Scale", audio.rolloffScale);
    out.Float("Doppler Factor", audio.dopplerFactor);
    out.Int("Default Speaker Mode", audio.speakerMode);
    out.Int("m_SampleRate", audio.sampleRate);
    out.Int("m_DSPBufferSize", audio.dspBufferSize);
    out.Int("m_VirtualVoiceCount", audio.virtualVoices);
    out.Int("m_RealVoiceCount", audio.realVoices);
    out.Bool("m_DisableAudio", audio.disableAudio);
    // Pads after the single flag, which ends the object's fields.
    out.Align();
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
constexpr KeyInfo kAudioSettingsList[] = {
    {"volume", "number", "0-1: global volume"},
    {"speakerMode", "string", "\"mono\", \"stereo\", \"quad\", \"surround\", \"5.1\", \"7.1\" or \"matrix\""},
    {"dspBufferSize", "integer", "0-8192: samples per mixing block (0: the kit's)"},
    {"sampleRate", "integer", "0-96000: output rate (0: the device's)"},
    {"rolloffScale", "number", "0-10: distance attenuation scale"},
    {"dopplerFactor", "number", "0-10: Doppler effect scale"},
    {"virtualVoices", "integer", "1-4095: voices tracked"},
    {"realVoices", "integer", "1-255: voices heard"},
    {"disableAudio", "boolean", "no sound at all"},
};
} // namespace
// ReadAudioSettings hands this table to CheckKeys, so a key added to the reader needs a row above
// too.
const KeyTable KeyTables::kAudioSettings = {"audio", "\"audio\" of the game", kAudioSettingsList,
                                            std::size(kAudioSettingsList)};

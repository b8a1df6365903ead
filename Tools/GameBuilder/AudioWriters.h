#pragma once
// Audio in a game's description: clips among the game's resources, and the audio source,
// listener and filter components and reverb zones.
//
//   "audioClips": [{"file": "Sounds/chime.wav", "path": "Sounds/Chime", "loadType": "decompressOnLoad",
//                   "preload": true, "loadInBackground": false, "3D": true}]
//
// The file is WAV, Ogg Vorbis, MP3 or a tracker module (IT, XM, S3M, MOD), read with the audio
// kit when the description is read (a file the kit cannot read is a fault naming the clip); its
// bytes are stored as they are in "audioclips.resource" beside "mainData", and the clip object
// (channels, rate, length, format) among the resources. `loadType` is "decompressOnLoad" (the
// default), "compressedInMemory" or "streaming"; `preload` (true) makes the sound when the clip
// loads; `loadInBackground` opens it without blocking; `3D` marks clips of older data.
//
//   {"type": "AudioSource", "clip": "Sounds/Chime", "playOnAwake": true, "volume": 1, "pitch": 1,
//    "loop": false, "mute": false, "priority": 128, "dopplerLevel": 1, "minDistance": 1,
//    "maxDistance": 500, "pan": 0, "spatialBlend": 0, "spread": 0, "reverbZoneMix": 1,
//    "rolloffMode": "logarithmic", "bypassEffects": false, "bypassListenerEffects": false,
//    "bypassReverbZones": false}
//   {"type": "AudioListener"}
//   {"type": "AudioLowPassFilter", "cutoffFrequency": 5000, "resonanceQ": 1}
//   {"type": "AudioHighPassFilter", "cutoffFrequency": 5000, "resonanceQ": 1}
//   {"type": "AudioEchoFilter", "delay": 500, "decayRatio": 0.5, "wetMix": 1, "dryMix": 1}
//   {"type": "AudioDistortionFilter", "distortionLevel": 0.5}
//   {"type": "AudioChorusFilter", "dryMix": 0.5, "wetMix1": 0.5, "wetMix2": 0.5, "wetMix3": 0.5,
//    "delay": 40, "rate": 0.8, "depth": 0.03}
//   {"type": "AudioReverbFilter", "reverbPreset": 27, "dryLevel": 0, "room": 0, "decayTime": 1, ...}
//   {"type": "AudioReverbZone", "minDistance": 10, "maxDistance": 15, "reverbPreset": 1, "room": -1000, ...}
//    (the zone's fields under their script names; they count with "reverbPreset": 27)
// Every component may give "enabled". Filters need an AudioSource or AudioListener before them.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/AudioRecords.h"

struct GameDescription;
class ObjectDataBuilder;
class SerializedFileWriter;

extern const char* const kAudioClipDataFileName;

void ReadAudioClipAssets(const DescriptionReading::json& given, GameDescription& game);
// Reads each clip's file (relative to the description's folder) and its shape; false with a
// message naming the clip on a failure.
bool ReadAudioClipFiles(const std::string& descriptionPath, GameDescription& game, std::string& error);
void WriteAudioClipAssets(const GameDescription& game, SerializedFileWriter& file);
// The clips' bytes, one after another.
bool WriteAudioClipData(const GameDescription& game, const std::string& path, std::string& error);

void ReadAudioSourceComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              const GameDescription& game, AudioSourceDescription& source);
void WriteAudioSourceComponent(const GameDescription& game, const AudioSourceDescription& source,
                               int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);
// The listener has only its enabled flag.
bool ReadAudioListenerComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place);
void WriteAudioListenerComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out);

// The built-in filters and the reverb zone, one reader and one writer a kind.
void ReadAudioFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              AudioLowPassFilterDescription& filter);
void ReadAudioFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              AudioHighPassFilterDescription& filter);
void ReadAudioFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              AudioEchoFilterDescription& filter);
void ReadAudioFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              AudioDistortionFilterDescription& filter);
void ReadAudioFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              AudioChorusFilterDescription& filter);
void ReadAudioFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              AudioReverbFilterDescription& filter);
void ReadAudioFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              AudioReverbZoneDescription& zone);
void WriteAudioFilterComponent(const AudioLowPassFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);
void WriteAudioFilterComponent(const AudioHighPassFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);
void WriteAudioFilterComponent(const AudioEchoFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);
void WriteAudioFilterComponent(const AudioDistortionFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);
void WriteAudioFilterComponent(const AudioChorusFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);
void WriteAudioFilterComponent(const AudioReverbFilterDescription& filter, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);
void WriteAudioFilterComponent(const AudioReverbZoneDescription& zone, int64_t gameObjectPathID,
                               ObjectDataBuilder& out);

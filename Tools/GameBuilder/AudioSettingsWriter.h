#pragma once
// The game's audio settings: read from the description's "audio" object and written as the
// audio manager's fields in "mainData".
//   "audio": {"volume": 1, "speakerMode": "stereo", "dspBufferSize": 0, "sampleRate": 0,
//             "rolloffScale": 1, "dopplerFactor": 1, "virtualVoices": 512, "realVoices": 32,
//             "disableAudio": false}
// Speaker modes: "mono", "stereo", "quad", "surround", "5.1", "7.1", "matrix"; a DSP buffer size
// or sample rate of 0 leaves the choice to the audio kit.
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

class ObjectDataBuilder;

void ReadAudioSettings(const DescriptionReading::json& audio, const DescriptionReading::Place& place,
                       AudioSettingsDescription& out);
void WriteAudioManager(const AudioSettingsDescription& audio, ObjectDataBuilder& out);

#pragma once
// Audio mixers in a game's description, among the game's resources:
//
//   "audioMixers": [{"path": "Audio/Main", "suspendThreshold": -80, "enableSuspend": true,
//     "groups": [{"name": "Master"},
//                {"name": "Music", "parent": "Master", "volume": -6, "pitch": 1, "mute": false,
//                 "solo": false, "bypassEffects": false,
//                 "effects": [{"kind": "lowPass", "wetLevel": 0, "bypass": false, "parameters": [5000, 1]},
//                             {"kind": "send", "sendTo": "Voices.0", "wetLevel": -10}]},
//                {"name": "Voices", "parent": "Master", "effects": [{"kind": "receive"}]}],
//     "snapshots": [{"name": "Normal"},
//                   {"name": "Quiet", "values": {"Music.volume": -30}, "transitions": {"Music.volume": "smoothStep"}}],
//     "startSnapshot": "Normal",
//     "exposed": [{"name": "MusicVolume", "parameter": "Music.volume"}]}]
//
// The first group is the master group (no parent); every other group names a parent given before
// it. Effect kinds: "fader" (the group's volume at that place of the chain), "send", "receive",
// "duckVolume", "lowPass", "highPass", "echo", "distortion", "chorus", "sfxReverb", "plain", and
// "plugin" with "plugin": "<effect name>" (a native audio plug-in's effect). A send names its
// receiver ("<group>.<effect index>", a receive or duckVolume). Parameters are named
// "<group>.volume", "<group>.pitch", "<group>.<effect>.wet" and "<group>.<effect>.<parameter>";
// the groups' and effects' own fields give every snapshot's values, which a snapshot's "values"
// replace; "transitions" give a value's curve ("linear", "smoothStep", "squared", "squareRoot",
// "jumpAtStart", "jumpAtEnd"). The mixer, its groups and its snapshots are stored after the fonts;
// an AudioSource outputs to a group with "outputAudioMixerGroup": "<mixer path>/<group name>".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/AudioMixerRecords.h"

struct GameDescription;
class SerializedFileWriter;
struct AudioMixerConstant;

void ReadAudioMixerAssets(const DescriptionReading::json& given, GameDescription& game);
void WriteAudioMixerAssets(const GameDescription& game, SerializedFileWriter& file);

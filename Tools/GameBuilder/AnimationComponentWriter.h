#pragma once
// The legacy Animation component of a game object:
//
//   {"type": "Animation", "clips": ["Anim/Spin", "Anim/Wave"], "clip": "Anim/Spin",
//    "playAutomatically": true, "wrapMode": "loop", "animatePhysics": false,
//    "cullingType": "alwaysAnimate", "enabled": true}
//
// "clips" name the game's animation clips by path; "clip" (the default clip, played when the
// component wakes with "playAutomatically") must be one of them. "wrapMode" ("default", "once",
// "loop", "pingPong", "clampForever") is given to the states of clips whose own wrap mode is
// "default"; "cullingType" is "alwaysAnimate" or "basedOnRenderers".
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/AnimationComponentRecords.h"

class ObjectDataBuilder;
struct GameDescription;

void ReadAnimationComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                            const GameDescription& game, AnimationComponentDescription& animation);
void WriteAnimationComponent(const GameDescription& game, const AnimationComponentDescription& animation,
                             int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);

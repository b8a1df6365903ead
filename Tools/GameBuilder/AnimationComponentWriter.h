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

class ObjectDataBuilder;
struct GameDescription;

struct AnimationComponentDescription
{
    bool enabled = true;
    std::string clip;
    std::vector<std::string> clips;
    bool playAutomatically = true;
    int32_t wrapMode = 0;
    bool animatePhysics = false;
    int32_t cullingType = 0;
};

void ReadAnimationComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                            const GameDescription& game, AnimationComponentDescription& animation);
void WriteAnimationComponent(const GameDescription& game, const AnimationComponentDescription& animation,
                             int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);

#pragma once
// The Animator component of a game object:
//
//   {"type": "Animator", "controller": "Anim/Hero", "avatar": "Anim/HeroAvatar", "applyRootMotion": false,
//    "updateMode": "normal", "cullingMode": "alwaysAnimate", "enabled": true}
//
// "controller" names one of the game's "animatorControllers" by path (none: the Animator plays
// nothing until a script gives it one); "updateMode" is "normal", "animatePhysics" or
// "unscaledTime"; "cullingMode" is "alwaysAnimate", "cullUpdateTransforms" or "cullCompletely";
// "avatar" names one of the game's "avatars" by path (none: the hierarchy is animated without).
// "optimizeTransformHierarchy": true (it needs "avatar") keeps the bones only in the avatar's
// skeleton: the scene holds no bone objects below the Animator, but for the exposed transforms
// (direct children named like a bone, placed from the pose), and skinned meshes below it name
// their bones by path ("bonePaths" of the mesh) and give no "bones".
#include <cstdint>
#include "Tools/GameBuilder/AnimationComponentRecords.h"
#include "Tools/GameBuilder/DescriptionReading.h"

class ObjectDataBuilder;
struct GameDescription;

void ReadAnimatorComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                           const GameDescription& game, AnimatorComponentDescription& animator);
void WriteAnimatorComponent(const GameDescription& game, const AnimatorComponentDescription& animator,
                            int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);

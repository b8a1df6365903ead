#pragma once
// Avatars of the description, stored among the game's resources after the animator controllers
// and built by the engine's own avatar builder from the skeleton the description gives (its
// transforms made for the build, then destroyed):
//
//   "avatars": [{"path": "Anim/Hero",
//     "skeleton": [{"name": "Armature"}, {"name": "Hips", "parent": "Armature", "position": [0, 1, 0]},
//                  {"name": "LeftUpLeg", "parent": "Hips", "position": [-0.1, -0.05, 0]}, ...],
//     "human": [{"bone": "Hips", "humanBone": "Hips"},
//               {"bone": "LeftArm", "humanBone": "LeftUpperArm", "min": [-90, -10, -10], "max": [90, 10, 10]}, ...],
//     "armTwist": 0.5, "legStretch": 0.05}]
//
// The skeleton lists the character's transforms below its own object in its reference posture
// (a parent before its children; positions, rotations and scales local). With "human" the avatar
// is a humanoid: every required human bone mapped, the posture a T-posture facing +Z; without, a
// generic avatar, its root motion carried by "rootMotionBone" when given. The builder's checks
// fail the description with its own text, naming the avatar and the field.
#include "Tools/GameBuilder/DescriptionReading.h"

class SerializedFileWriter;
struct GameDescription;

void ReadAvatarAssets(const DescriptionReading::json& given, GameDescription& game);
void WriteAvatarAssets(const GameDescription& game, SerializedFileWriter& file);
// The path ID of the i-th avatar: after the controllers, their behaviours' script objects and the
// override controllers.
int64_t AvatarAssetPathID(const GameDescription& game, size_t index);
// The path ID of the avatar with the path, or 0.
int64_t FindAvatarAssetPathID(const GameDescription& game, const std::string& path);

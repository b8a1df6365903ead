#pragma once
// The avatars of a game's description, as read (AvatarAssets.h) and written.
#include <string>
#include <vector>

struct AvatarSkeletonBoneDescription
{
    std::string name;   // the transform's GameObject name
    std::string parent; // an earlier bone's name; empty: the character's own object
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
};

struct AvatarHumanBoneDescription
{
    std::string bone;      // a skeleton bone's name
    std::string humanBone; // the human bone it plays ("Hips", "Left Thumb Proximal", ...)
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    bool limited = false; // min or max given: they replace the bone's default limits
};

struct AvatarAssetDescription
{
    std::string path;
    std::vector<AvatarSkeletonBoneDescription> skeleton;
    std::vector<AvatarHumanBoneDescription> human; // empty: a generic avatar
    std::string rootMotionBone;                    // a generic avatar's root-motion bone
    float armTwist = 0.5f;
    float foreArmTwist = 0.5f;
    float upperLegTwist = 0.5f;
    float legTwist = 0.5f;
    float armStretch = 0.05f;
    float legStretch = 0.05f;
    float feetSpacing = 0.0f;
};

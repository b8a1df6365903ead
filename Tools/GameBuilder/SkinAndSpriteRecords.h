#pragma once
// The records of sprite and skinned mesh renderer components and the meshes' bone weights: plain
// data the description's reader fills and the writers read (SkinAndSpriteWriters.h: the JSON form,
// the reading and the stored layout). They are part of the game description (GameDescription.h),
// which includes them; the header includes no reader or writer, so the description never reaches
// one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/RendererRecords.h"

struct MeshBoneWeightDescription
{
    float weights[4] = {0, 0, 0, 0};
    int32_t bones[4] = {0, 0, 0, 0};
};

// The sprite and skinned mesh renderers: the renderer base (RendererDescription) with the sorting
// layer given by its unique ID, stored without light probes. A sprite renderer casts and receives
// no shadows.
struct SpriteRendererDescription : RendererDescription
{
    int sprite = -1; // index into the description's sprites, -1 for none
    float color[4] = {1, 1, 1, 1};
};

struct SkinnedMeshRendererDescription : RendererDescription
{
    int mesh = -1; // index into the description's meshes, -1 for none
    std::vector<std::string> boneNames;
    std::string rootBoneName;
    std::vector<int> bones; // object indices in the scene, resolved once the scene is read
    int rootBone = -1;
    int32_t quality = 0;
    bool updateWhenOffscreen = false;
    std::vector<float> blendShapeWeights;
};

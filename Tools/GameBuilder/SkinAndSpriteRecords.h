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
#include "Tools/GameBuilder/MaterialRecords.h"

struct MeshBoneWeightDescription
{
    float weights[4] = {0, 0, 0, 0};
    int32_t bones[4] = {0, 0, 0, 0};
};

// The fields every renderer stores.
struct RendererFieldsDescription
{
    bool enabled = true;
    uint8_t castShadows = 1; // sprite renderers: off
    bool receiveShadows = true;
    int32_t sortingLayerID = 0;
    int16_t sortingOrder = 0;
    std::vector<std::string> materials;             // as named; empty for a null slot
    std::vector<MaterialReference> materialTargets; // resolved against the game's materials
};

struct SpriteRendererDescription
{
    RendererFieldsDescription renderer;
    int sprite = -1; // index into the description's sprites, -1 for none
    float color[4] = {1, 1, 1, 1};
};

struct SkinnedMeshRendererDescription
{
    RendererFieldsDescription renderer;
    int mesh = -1; // index into the description's meshes, -1 for none
    std::vector<std::string> boneNames;
    std::string rootBoneName;
    std::vector<int> bones; // object indices in the scene, resolved once the scene is read
    int rootBone = -1;
    int32_t quality = 0;
    bool updateWhenOffscreen = false;
    std::vector<float> blendShapeWeights;
};

#pragma once
// The records of meshes, their sub-meshes and their blend shapes: plain data the description's
// reader fills and the writers read (MeshAssets.h, MeshBlendShapes.h: the JSON form, the reading
// and the stored layout). They are part of the game description (GameDescription.h), which includes
// them; the header includes no reader or writer, so the description never reaches one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/SkinAndSpriteRecords.h"

struct MeshBlendShapeFrameDescription
{
    float weight = 100.0f;
    std::vector<std::array<float, 3>> vertices, normals, tangents; // one per vertex (deltas)
};

struct MeshBlendShapeDescription
{
    std::string name;
    std::vector<MeshBlendShapeFrameDescription> frames;
};

struct MeshSubMeshDescription
{
    int topology = 0; // GfxPrimitiveType
    std::vector<uint32_t> indices;
};

struct MeshDescription
{
    std::string path;      // the resource path; its last part names the mesh
    std::string primitive; // a primitive's name, or empty for the arrays below
    std::vector<std::array<float, 3>> vertices, normals;
    std::vector<std::array<float, 2>> uv;
    std::vector<std::array<float, 2>> extraUv[3]; // texture coordinate sets 2 to 4 ("uv2" .. "uv4")
    std::vector<std::array<float, 4>> tangents;   // [x, y, z, w]: w the bitangent's sign, 1 or -1
    std::vector<std::array<float, 4>> colors;
    std::vector<MeshBlendShapeDescription> blendShapes;
    std::vector<MeshSubMeshDescription> subMeshes;
    int compression = 0; // 0 off .. 3 high
    // Skinning (SkinAndSpriteWriters.h): one bind pose per bone, row by row; one record per vertex.
    std::vector<std::array<float, 16>> bindPoses;
    std::vector<MeshBoneWeightDescription> boneWeights;
    // The bones' paths below the avatar root, one per bind pose, and the root bone's ("bonePaths",
    // "rootBonePath"): how skinned meshes find their bones in an Animator's skeleton when the
    // bone transforms are not in the scene. Empty: none.
    std::vector<std::string> bonePaths;
    std::string rootBonePath;
};

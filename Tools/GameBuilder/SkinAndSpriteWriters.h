#pragma once
// Sprite renderers and skinned mesh renderers in a game description, the skinning data of meshes,
// and the renderers' stored layouts.
//
//   {"type": "SpriteRenderer", "sprite": "Sprites/Hero", "color": [1, 1, 1, 1],
//    "sortingLayerID": 0, "sortingOrder": 0, "materials": ["Sprites-Default"], "enabled": true}
//
// "sprite" names a sprite of the description's "sprites" by its resource path (letter case
// aside); without it the renderer draws nothing. "sortingOrder" is -32768 to 32767.
// "materials" names the renderer's materials as a mesh renderer's do (built-in by name, the
// game's by resource path, null for an empty slot): a sprite renderer has the built-in
// "Sprites-Default" when not given, a skinned mesh renderer none (it then draws nothing).
//
//   {"type": "SkinnedMeshRenderer", "mesh": "Meshes/Arm", "bones": ["Shoulder", "Elbow"],
//    "rootBone": "Shoulder", "quality": 0, "updateWhenOffscreen": false,
//    "blendShapeWeights": [0, 50], "materials": ["Materials/Skin"], "enabled": true}
//
// "mesh" names a mesh of "meshes" by its resource path; "bones" names one object of the same
// scene per bind pose of the mesh (any order in the scene's list); "rootBone" names one too
// (the renderer's own object when not given); "quality" is 0 (the quality level's bones per
// vertex), 1, 2 or 4. A mesh gives its skinning data beside its vertices:
//
//   "bindPoses": [[16 numbers, row by row], ...],
//   "boneWeights": [{"weights": [0.5, 0.5, 0, 0], "bones": [0, 1, 0, 0]}, ...]
//
// one weight record per vertex, weights 0 to 1, bone indices below the bind-pose count. For an
// Animator whose bones live only in its avatar's skeleton ("optimizeTransformHierarchy"), the
// mesh names its bones by their paths below the avatar root, one per bind pose, and its root
// bone by its path (default: the path from the Animator to the renderer):
//
//   "bonePaths": ["Shoulder", "Shoulder/Elbow"], "rootBonePath": "Shoulder"
//
// a renderer of such a mesh gives no "bones".
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/MaterialRecords.h"
#include "Tools/GameBuilder/SkinAndSpriteRecords.h"

class Mesh;
class ObjectDataBuilder;
struct GameDescription;
struct MeshDescription;
struct SceneDescription;

// The mesh's "bindPoses", "boneWeights", "bonePaths" and "rootBonePath" (with the mesh's other
// arrays already read).
void ReadMeshSkin(const DescriptionReading::json& given, const DescriptionReading::Place& place, MeshDescription& mesh);
// Hands the skinning data to the engine's mesh.
void FillMeshSkin(const MeshDescription& description, Mesh& mesh);

// place names the component ("scene 'Main', object 'Hero', component SpriteRenderer").
void ReadSpriteRendererComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                 const GameDescription& game, SpriteRendererDescription& renderer);
void ReadSkinnedMeshRendererComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                      const GameDescription& game, SkinnedMeshRendererDescription& renderer);
// Resolves the skinned renderers' bone names among the scene's objects; scenePlace names the scene.
void ResolveRendererReferences(const DescriptionReading::Place& scenePlace, SceneDescription& scene);

// The stored layouts. resourcesFileIndex: the file's index of "resources.assets", where sprites
// and meshes are; materialFileIndices: the file's index of each material's file (0 for an empty
// slot); objectPathIDs: the path ID of each object of the scene (its transform is the next one).
void WriteSpriteRenderer(const GameDescription& game, const SpriteRendererDescription& renderer,
                         int64_t gameObjectPathID, int32_t resourcesFileIndex,
                         const std::vector<int32_t>& materialFileIndices, ObjectDataBuilder& out);
void WriteSkinnedMeshRenderer(const GameDescription& game, const SkinnedMeshRendererDescription& renderer,
                              int64_t gameObjectPathID, const std::vector<int64_t>& objectPathIDs,
                              int32_t resourcesFileIndex, const std::vector<int32_t>& materialFileIndices,
                              ObjectDataBuilder& out);

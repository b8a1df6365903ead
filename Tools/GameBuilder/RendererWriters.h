#pragma once
// Mesh filter and mesh renderer components in a game description, and their stored layouts.
//
//   {"type": "MeshFilter", "mesh": "Cube"}
//   {"type": "MeshRenderer", "enabled": true, "castShadows": "on", "receiveShadows": true,
//    "useLightProbes": true, "reflectionProbes": "blend", "sortingLayer": "Default",
//    "sortingOrder": 0, "materials": [], "lightmapIndex": -1, "lightmapScaleOffset": [1, 1, 0, 0]}
//
// A mesh filter's "mesh" names a built-in primitive ("Cube", "Sphere", "Capsule", "Cylinder",
// "Plane", "Quad"), stored as a reference into the engine's built-in resources, or the resource
// path of one of the game's "meshes", stored as a reference into the resources file; without
// "mesh" the filter shows nothing. "castShadows" is "off", "on" (the default), "twoSided" or
// "shadowsOnly"; "reflectionProbes" "off", "blend" (the default), "blendAndSkybox" or "simple";
// "sortingLayer" names a sorting layer ("Default", the only one a description has now) and
// "sortingOrder" is a signed 16-bit order. "materials" lists the renderer's materials in order, one
// a sub-mesh: each a built-in material by name ("Default-Diffuse", "Sprites-Default") or the
// resource path of one of the game's "materials" (letter case aside), or null for an empty slot.
// "lightmapIndex" picks one of the scene's "lightmaps" (-1, the default: none) and
// "lightmapScaleOffset" places the mesh's second UV set in it (scale x, y, then offset x, y).
// At most one filter and one renderer an object; they follow the object's lights among its
// components.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/MaterialRecords.h"
#include "Tools/GameBuilder/RendererRecords.h"

class ObjectDataBuilder;
struct GameDescription;

// place names the component ("scene 'Main', object 'Ball', component MeshFilter").
void ReadMeshFilterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                             MeshFilterDescription& filter);
void ReadMeshRendererComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                               MeshRendererDescription& renderer);
// The filter's mesh against the game's meshes (read before the scenes): a fault names the field
// and the meshes there are.
StoredMeshReference ResolveMeshReference(const GameDescription& game, const MeshFilterDescription& filter,
                                         const DescriptionReading::Place& place);

// The renderer's materials against the game's materials and the built-in ones (the game's
// materials are read before the scenes), and its sorting layer against the game's: a fault
// names the field, the entry and the materials or layers there are.
void ResolveRendererReferences(const GameDescription& game, RendererDescription& renderer,
                               const DescriptionReading::Place& place);
// The same for any renderer: "materials" read into names (an empty name for null), and the names
// resolved into targets.
void ReadMaterialNames(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                       std::vector<std::string>& names);
void ResolveMaterialNames(const GameDescription& game, const std::vector<std::string>& names,
                          std::vector<MaterialReference>& targets, const DescriptionReading::Place& place);
// The file a resolved material lies in, as the scene file names it among its externals.
const char* MaterialFileName(const MaterialReference& material);

// The stored layouts, owned by the game object at gameObjectPathID; meshFileIndex is the scene
// file's index of the file the reference points into; materialFileIndices holds the scene file's
// index of each material's file (0 for an empty slot), one a material.
void WriteMeshFilterComponent(const StoredMeshReference& mesh, int32_t meshFileIndex, int64_t gameObjectPathID,
                              ObjectDataBuilder& out);
// The renderer base's stored fields, from the owner link to the sorting order: every renderer
// component writes them first.
void WriteRendererBaseFields(const RendererDescription& renderer, const std::vector<int32_t>& materialFileIndices,
                             int64_t gameObjectPathID, ObjectDataBuilder& out);
void WriteMeshRendererComponent(const MeshRendererDescription& renderer,
                                const std::vector<int32_t>& materialFileIndices, int64_t gameObjectPathID,
                                ObjectDataBuilder& out);

#pragma once
// Line and trail renderers and level-of-detail groups in a game description, and their stored
// layouts.
//
//   {"type": "LineRenderer", <the renderer fields of a MeshRenderer>,
//    "positions": [[0, 0, 0], [0, 0, 1]], "startWidth": 1, "endWidth": 1,
//    "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 1], "useWorldSpace": true}
//   {"type": "TrailRenderer", <the renderer fields of a MeshRenderer>, "time": 5,
//    "startWidth": 1, "endWidth": 1, "colors": [[1, 1, 1, 1], ... five colours],
//    "minVertexDistance": 0.1, "autodestruct": false}
//   {"type": "LODGroup", "enabled": true, "localReferencePoint": [0, 0, 0], "size": 1,
//    "lods": [{"screenRelativeHeight": 0.6, "fadeMode": "none", "fadeTransitionWidth": 0,
//              "renderers": ["Tree High"]}, ...]}
//
// Every key is optional, with those values by default (a trail's colours are white, the last
// one transparent). Colours are four numbers from 0 to 1. A level's "renderers" name game objects
// of the same scene (listed before or after the group), each with a renderer component (a mesh,
// skinned mesh, sprite, line or trail renderer); "fadeMode" is "none", "percentage" or
// "crossFade"; levels go from the most detailed down, their screen heights from 0 to 1. At most
// one of each an object.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/RendererRecords.h"
#include "Tools/GameBuilder/LineTrailAndLODRecords.h"

class ObjectDataBuilder;
struct GameDescription;
struct SceneDescription;

// place names the component ("file 'game.json', scene 'Main', object 'Ball', component
// LineRenderer"); the renderers' materials are resolved against the game's.
void ReadLineRendererComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                               const GameDescription& game, LineRendererDescription& line);
void ReadTrailRendererComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                const GameDescription& game, TrailRendererDescription& trail);
void ReadLODGroupComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                           LODGroupDescription& group);
// Once the scene's objects are read: every level's renderer names an object of the scene that has
// a renderer; a fault names the field, the entry and the objects that have one.
void CheckLODGroupRenderers(const SceneDescription& scene, const DescriptionReading::Place& scenePlace);
// Whether the object has a renderer component a level may name.
bool HasLODRenderer(const SceneDescription& scene, size_t object);

// The stored layouts, owned by the game object at gameObjectPathID; materialFileIndices as for
// mesh renderers; rendererPathIDs holds, per level, the path IDs of its renderers.
void WriteLineRendererComponent(const LineRendererDescription& line, const std::vector<int32_t>& materialFileIndices,
                                int64_t gameObjectPathID, ObjectDataBuilder& out);
void WriteTrailRendererComponent(const TrailRendererDescription& trail, const std::vector<int32_t>& materialFileIndices,
                                 int64_t gameObjectPathID, ObjectDataBuilder& out);
void WriteLODGroupComponent(const LODGroupDescription& group, const std::vector<std::vector<int64_t>>& rendererPathIDs,
                            int64_t gameObjectPathID, ObjectDataBuilder& out);

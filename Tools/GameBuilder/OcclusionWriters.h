#pragma once
// Occlusion portal components and a scene's occlusion data in a game description, and their
// stored layouts (the portal component and the scene settings, which carry the data).
//
//   {"type": "OcclusionPortal", "open": true, "center": [0, 1, 0], "size": [2, 3, 0.5]}
//
//   "occlusion": {"grid": {"columns": 4, "rows": 4, "cellSize": 10, "height": 8,
//                          "origin": [-20, 0, -20], "reach": 1},
//                 "cells": [{"min": [-5, 0, 20], "max": [5, 8, 30],
//                            "sees": [0, {"cell": 3, "through": ["Door"]}]}],
//                 "portals": [{"object": "Door", "cells": [16, 3]}],
//                 "renderers": [{"cell": 0, "min": [-1, 0, -1], "max": [1, 2, 1], "object": "Crate"}]}
//
// The cells are a hand-made grid (optional; cell (x, z) is number z * columns + x and sees the
// cells at most `reach` columns and rows away) followed by the listed cells, numbered on from
// there. A listed cell sees the cells of `sees`: a number sees that cell openly, {"cell",
// "through"} only while every named portal is open. `portals` lists the doors of the data: an
// object of the scene with an OcclusionPortal component and the two cells it joins; its box is
// the component's centre and size around the object's position. `renderers` are the baked
// renderers, each in one cell with its box and optionally the scene object whose first renderer
// component it is (the renderer the culling hides; without one the entry stands for no renderer).
// Cell indices must name cells, boxes must have min at most max, portal names must be unique and
// name portal objects, renderer objects must have a renderer; a fault names the scene, the field
// and the entry.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/OcclusionRecords.h"

class ObjectDataBuilder;

// place names the component ("scene 'Main', object 'Door', component OcclusionPortal").
void ReadOcclusionPortalComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                  OcclusionPortalDescription& portal);
// place names the scene.
void ReadSceneOcclusion(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                        SceneOcclusionDescription& occlusion);

// One of the scene's objects as the occlusion data sees it.
struct OcclusionSceneObject
{
    std::string name;
    float position[3];
    bool hasPortal;
    OcclusionPortalDescription portal;
    bool hasRenderer;
};
// Checks the portals against the scene's objects (place names the scene) and writes the image.
std::vector<uint8_t> BuildSceneOcclusionData(const SceneOcclusionDescription& occlusion,
                                             const std::vector<OcclusionSceneObject>& objects,
                                             const DescriptionReading::Place& place);

void WriteOcclusionPortal(const OcclusionPortalDescription& portal, int64_t gameObjectPathID, ObjectDataBuilder& out);
// The scene settings: the data, the baked renderers' components and the portal components (path
// IDs in the same file, in the order of the data's renderers and portals; 0 for no renderer).
void WriteSceneSettings(const std::vector<uint8_t>& data, const std::vector<int64_t>& renderers,
                        const std::vector<int64_t>& portals, ObjectDataBuilder& out);

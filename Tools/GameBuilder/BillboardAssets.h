#pragma once
// Billboard assets of a game description, placed among the game's resources after the materials
// ("resources.assets"), and the billboard renderer components that draw them:
//
//   "billboards": [
//     {"path": "Trees/Oak", "width": 2, "bottom": 0, "height": 3,
//      "imageTexCoords": [[0, 0, 0.5, 1], [0.5, 0, 0.5, 1]], "rotated": [false, true],
//      "vertices": [[0, 0], [1, 0], [1, 1], [0, 1]], "indices": [0, 1, 2, 0, 2, 3],
//      "material": "Materials/Leaves"}
//   ]
//   {"type": "BillboardRenderer", "billboard": "Trees/Oak", <the renderer fields of a MeshRenderer>}
//
// A billboard is a camera-facing card: its size ("width" and "height" above 0, "bottom" the
// height of its lower edge above the object's origin), the atlas rectangle of each of its views
// (1 to 32 views, four numbers each), a flag per view for a rotated rectangle ("rotated", all
// false when not given), the card's outline ("vertices", [x, y] in card space, at most 65535:
// indices are 16-bit) and its triangles ("indices", three a triangle, each below the vertex
// count), and the material drawing it: a game's material by resource path or a built-in one by
// name, as a renderer names its materials (none when not given). A fault names the description,
// the billboard ("billboard #2 ('Trees/Oak')") and the field.
//
// A billboard renderer's "billboard" is the resource path of one of the game's billboards
// (letter case aside; none when not given). Its renderer fields default to what a new billboard
// renderer has: "castShadows" "off", "receiveShadows" false, "useLightProbes" false,
// "reflectionProbes" "off". At most one an object.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/MaterialRecords.h"
#include "Tools/GameBuilder/RendererRecords.h"
#include "Tools/GameBuilder/BillboardRecords.h"

struct GameDescription;
class ObjectDataBuilder;
class SerializedFileWriter;

// Reads the "billboards" array (after the materials; resource paths must differ from every other
// resource's).
void ReadBillboardAssets(const nlohmann::ordered_json& billboards, GameDescription& game);
// The billboards at their path IDs; the files of built-in materials are added to the file's
// externals as needed.
void WriteBillboardAssets(const GameDescription& game, SerializedFileWriter& file);

// place names the component ("scene 'Main', object 'Oak', component BillboardRenderer"); the
// billboard and the materials are resolved against the game's.
void ReadBillboardRendererComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                    const GameDescription& game, BillboardRendererDescription& renderer);
// The renderer's stored layout: the renderer base fields, then the billboard (a reference into
// the file resourcesFileIndex names; none without a billboard).
void WriteBillboardRendererComponent(const GameDescription& game, const BillboardRendererDescription& renderer,
                                     const std::vector<int32_t>& materialFileIndices, int32_t resourcesFileIndex,
                                     int64_t gameObjectPathID, ObjectDataBuilder& out);

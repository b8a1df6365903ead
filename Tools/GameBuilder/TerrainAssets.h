#pragma once
// Terrain assets of a game description, placed among the game's resources after the animator
// controllers ("resources.assets"), each followed by its alphamap textures, and the Terrain and
// TerrainCollider components that use them:
//
//   "terrains": [
//     {"path": "Terrains/Hill", "resolution": 33, "size": [64, 10, 64],
//      "heights": [[0, 0.1, ...], ...],            or "heightsFile": "Art/hill.raw",
//      "layers": [{"texture": "Art/Grass", "tileSize": [8, 8], "tileOffset": [0, 0]}, ...],
//      "alphamapResolution": 16, "alphamaps": ["Art/splat.png"], "baseMapResolution": 64}
//   ]
//   {"type": "Terrain", "terrainData": "Terrains/Hill", "pixelError": 5, "basemapDistance": 1000,
//    "materialType": "standard", "castShadows": true, "detailObjectDistance": 80,
//    "detailObjectDensity": 1, "drawTreesAndFoliage": true}
//   {"type": "TerrainCollider", "terrainData": "Terrains/Hill"}
//
// A terrain's heightmap has "resolution" samples a side (33, 65, ..., 4097: 16 x 2^L + 1, L >= 1),
// spread over "size" (x, the height range y, z; each above 0). Its heights come from "heights"
// ("resolution" rows along z, each of "resolution" numbers from 0 to 1 along x) or from
// "heightsFile" (a greyscale PNG of 8 or 16 bits whose bottom row is z = 0, or 16-bit little-endian
// samples, 0 .. 65535 for 0 .. 1, in the same order); without
// either the terrain is flat at 0. "layers" are its splat layers, each a readable texture of the
// game (the base map reads its pixels) tiled every "tileSize" units; "alphamaps" gives their
// weights: one PNG per four layers, "alphamapResolution" (16 .. 2048) square, red the weight of
// layer 4i, green 4i + 1, blue 4i + 2, alpha 4i + 3; without it the first layer covers the
// terrain. "baseMapResolution" (16 .. 2048) is the size of the texture drawn at distance. The
// detail layers (grass) are described in TerrainDetailAssets.h.
// A fault names the description, the terrain ("terrain #1 ('Terrains/Hill')") and the field.
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/TerrainRecords.h"

struct GameDescription;
class ObjectDataBuilder;
class SerializedFileWriter;

// Reads the "terrains" array (after the textures, whose paths the layers name).
void ReadTerrainAssets(const DescriptionReading::json& terrains, GameDescription& game);
// Reads each terrain's "treePrototypes" and "trees" (after "treePrefabs", whose root objects the
// prototypes name):
//   "treePrototypes": [{"prefab": "Pine", "bendFactor": 1}],
//   "trees": [{"position": [0.5, 0, 0.25], "prototype": 0, "widthScale": 1, "heightScale": 1.2,
//              "rotation": 0, "color": [255, 255, 255, 255], "lightmapColor": [255, 255, 255, 255]}]
// A fault names the terrain, the prototype or tree by number, and the field.
void ReadTerrainTrees(const DescriptionReading::json& terrains, GameDescription& game);
// Reads the heights files and decodes the alphamap images; false with the description, the
// terrain, the field and the reason.
bool ReadTerrainAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error);
// The tree prefabs ("treePrefabs") are stored after the terrain assets as the objects of a scene
// (DataFolderWriter): the first path ID, and the path ID of object i's game object.
int64_t TreePrefabsFirstPathID(const GameDescription& game);
int64_t TreePrefabPathID(const GameDescription& game, int objectIndex);
// The terrain assets and their alphamap textures at their path IDs.
void WriteTerrainAssets(const GameDescription& game, SerializedFileWriter& file);
// The path ID of the i-th terrain asset (after the tree winds), each followed by its alphamap
// textures, one per four layers.
int64_t TerrainDataAssetPathID(const GameDescription& game, size_t index);

// place names the component ("scene 'Main', object 'Ground', component Terrain").
void ReadTerrainComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                          const GameDescription& game, TerrainComponentDescription& terrain);
void WriteTerrainComponent(const GameDescription& game, const TerrainComponentDescription& terrain,
                           int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);
void ReadTerrainColliderComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                  const GameDescription& game, TerrainColliderDescription& collider);
void WriteTerrainColliderComponent(const GameDescription& game, const TerrainColliderDescription& collider,
                                   int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);
